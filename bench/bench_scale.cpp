// How the credential store and the tracking service cope with size:
//   - the store with 10, 100, 1,000 and 10,000 saved logins: load (with deciphering), save, and
//     the login-name menu's pop-up (which reloads and lists every login);
//   - the tracking service fed 10, 100 and 1,000 events within one second, posting to a sink on
//     its own thread that answers at once.
// Run with private XDG folders (scripts/bench.sh does): it writes the settings store.
#include "config/launcherconfig.h"
#include "credentials/credentialkeymanager.h"
#include "config/settingskeys.h"
#include "login/loginmenuwindow.h"
#include "credentials/credentialstore.h"
#include "login/passwordmanager.h"
#include "loopbackhttpserver.h"
#include "tracking/tracking.h"

#include <QApplication>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <QSemaphore>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Sorts a copy. An even number of samples averages the two middle ones.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Removes the whole credentials group, then writes count logins under this game's array, with
// passwords encrypted by the version-3 keys. User names are zero-padded to five digits, so i = 42
// gives captain_00042.
void writeLogins(PasswordManager &store, const QString &game, int count)
{
    QSettings settings;
    settings.beginGroup(CredentialSettings::CredentialsGroup);
    settings.remove(QString());
    settings.beginWriteArray(game);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(CredentialSettings::UserNameKey, QStringLiteral("captain_%1").arg(i, 5, 10, QLatin1Char('0')));
        settings.setValue(CredentialSettings::PasswordKey,
                          store.store()->version3().keys().encrypt(QStringLiteral("s3cret-%1-harbour").arg(i)));
    }
    settings.endArray();
}

void credentialScale(QTextStream &out)
{
    const QString game = LauncherConfig::instance()->gameConfig.gameName();
    out << "\ncredential store (median of the repetitions, ms)\n";
    out << QString::asprintf("%8s %5s %10s %10s %10s %12s\n", "logins", "reps", "load", "save", "pop-up",
                             "pop-up/login");
    // As in the launcher, the store is attached to a shown window before the menu pops up.
    PasswordManager store;
    // As in the launcher: the menu is a child of the shown main window.
    QWidget window;
    window.resize(1024, 768);
    window.show();
    store.attachToWindow(&window);
    // Each size starts from freshly written logins. Every repetition after the first loads what
    // saveLogins wrote in the one before.
    for (const int count : {10, 100, 1000, 10000}) {
        writeLogins(store, game, count);
        // Five repetitions at 10,000 logins, eleven otherwise. Both counts are odd, so the median
        // is an actual sample.
        const int reps = count >= 10000 ? 5 : 11;
        QVector<double> load, save, popup;
        for (int r = 0; r < reps; ++r) {
            int result = 0;
            // A result other than 0, or a different number of logins, stops the table early with a
            // message.
            load.append(timeMs([&] { result = store.store()->loadLogins(true); }));
            if (result != 0 || store.store()->logins().size() != count) {
                out << "loaded " << store.store()->logins().size() << " logins, expected " << count << '\n';
                return;
            }
            save.append(timeMs([&] { result = store.store()->saveLogins(game); }));
            if (result != 0) {
                out << "saving " << count << " logins failed: " << result << '\n';
                return;
            }
            popup.append(timeMs([&] {
                // processEvents lets the menu be shown and laid out within the timed span.
                store.loginMenu()->popupAt(LoginMenuWindow::popupPoint(100, 100, 300));
                QCoreApplication::processEvents();
            }));
            // The check asks for at least count actions, so entries beyond the logins are allowed.
            if (!store.loginMenu()->isVisible() || store.loginMenu()->actions().size() < count) {
                out << "the login menu did not list all logins\n";
                return;
            }
            // Hiding the menu and processing events means the next repetition's pop-up starts from
            // a hidden menu.
            store.loginMenu()->hide();
            QCoreApplication::processEvents();
        }
        const double p = median(popup);
        // The last column is the pop-up time per login: 50 ms over 10000 logins gives 0.0050.
        out << QString::asprintf("%8d %5d %10.2f %10.2f %10.2f %12.4f\n", count, reps, median(load), median(save), p,
                                 p / count);
    }
}

// Version 3 against version 4 at 10,000 logins: loading through the store (version 3 read with the
// primary-password flag set, so that it is not rewritten on the way) and saving (version 3 as the
// earlier store wrote it: the cipher and the same settings layout).
void formatComparison(QTextStream &out)
{
    const QString game = LauncherConfig::instance()->gameConfig.gameName();
    const int count = 10000;
    const int reps = 5;
    PasswordManager store;
    CredentialStore *data = store.store();
    QVector<double> load3, save3, load4, save4;
    for (int r = 0; r < reps; ++r) {
        // Rewritten every repetition so that load3 reads version-3 data each time.
        writeLogins(store, game, count);
        // The flag is set for the version-3 load and cleared again before the version-4 save and
        // load.
        data->primaryPassword().setIsSet(true);
        int result = 0;
        load3.append(timeMs([&] { result = data->loadLogins(true); }));
        // A copy of the loaded logins is both the data for the hand-written version-3 save and the
        // reference for the final check.
        const QList<Login> logins = data->logins();
        save3.append(timeMs([&] {
            QSettings settings;
            settings.beginGroup(CredentialSettings::CredentialsGroup);
            settings.remove(QString());
            settings.beginWriteArray(game);
            for (int i = 0; i < logins.size(); ++i) {
                settings.setArrayIndex(i);
                settings.setValue(CredentialSettings::UserNameKey, logins.at(i).userName);
                settings.setValue(CredentialSettings::PasswordKey, data->version3().keys().encrypt(logins.at(i).password));
            }
            settings.endArray();
        }));
        data->primaryPassword().setIsSet(false);
        // |= collects the results, so a nonzero return from either the save or the load fails the
        // check.
        save4.append(timeMs([&] { result |= data->saveLogins(game); }));
        load4.append(timeMs([&] { result |= data->loadLogins(true); }));
        if (result != 0 || data->logins() != logins) {
            out << "version 4 did not read back what version 3 held\n";
            return;
        }
    }
    out << "\nstored format at 10,000 logins (median, ms)\n";
    out << QString::asprintf("%10s %10s %10s %8s\n", "", "version 3", "version 4", "ratio");
    out << QString::asprintf("%10s %10.1f %10.1f %8.2f\n", "load", median(load3), median(load4), median(load4) / median(load3));
    out << QString::asprintf("%10s %10.1f %10.1f %8.2f\n", "save", median(save3), median(save4), median(save4) / median(save3));
}

// The collect sink, on a thread of its own so that it answers while the GUI thread is busy.
class SinkThread : public QThread
{
public:
    // Written on the sink thread and read on the GUI thread, hence the atomics with release stores
    // and acquire loads.
    QAtomicInt received;
    quint16 port = 0;
    QAtomicInteger<qint64> lastReceivedNs;
    // Started by the main thread before start(). lastReceivedNs and the benchmark's lastAddNs are
    // read from this same clock, so they share one time base.
    QElapsedTimer clock;

protected:
    void run() override
    {
        // The server is created inside run, so it belongs to the sink thread. port is set before
        // ready is released, so the thread that acquires ready reads a valid port.
        LoopbackHttpServer server;
        server.setHandler([](const LoopbackHttpServer::Request &) {
            // Every request gets an empty 204 reply.
            return LoopbackHttpServer::Response::text(QByteArray(), "text/plain", 204);
        });
        QObject::connect(&server, &LoopbackHttpServer::requestReceived, &server,
                         [this](const LoopbackHttpServer::Request &) {
                             received.fetchAndAddOrdered(1);
                             lastReceivedNs.storeRelease(clock.nsecsElapsed());
                         });
        if (!server.listen())
            return;
        port = server.port();
        ready.release();
        exec();
    }

public:
    QSemaphore ready;
};

void trackingScale(QTextStream &out)
{
    out << "\ntracking service: N events spread over one second, one POST each, sink answers at once\n";
    out << QString::asprintf("%7s %14s %14s %18s %12s %10s\n", "events", "add (us, med)", "add total ms",
                             "last add->sunk ms", "shutdown ms", "received");
    // Fixed userId and instance values are written to settings before any Tracking object is
    // created.
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("4711"));
    QSettings().setValue(QStringLiteral("instance"), QStringLiteral("7"));
    for (const int count : {10, 100, 1000}) {
        SinkThread sink;
        sink.clock.start();
        sink.start();
        sink.ready.acquire();
        // Points the tracking service at this round's sink port.
        LauncherConfig::instance()->gameConfig.setDdnaUrl(QStringLiteral("http://127.0.0.1:%1").arg(sink.port));

        QVector<double> addUs;
        qint64 lastAddNs = 0;
        {
            Tracking tracking;
            QElapsedTimer span;
            QTimer feeder;
            feeder.setTimerType(Qt::PreciseTimer);
            feeder.setInterval(0);
            int sent = 0;
            QEventLoop loop;
            span.start();
            QObject::connect(&feeder, &QTimer::timeout, &loop, [&] {
                // Evenly over one second: event i is due at i/count s.
                while (sent < count && span.nsecsElapsed() >= qint64(sent) * 1000000000 / count) {
                    QElapsedTimer one;
                    one.start();
                    tracking.addFunnelEvent(QStringLiteral("bench_event"));
                    addUs.append(one.nsecsElapsed() / 1e3);
                    ++sent;
                }
                // lastAddNs is read from the sink's clock so that it can be subtracted from
                // lastReceivedNs.
                if (sent == count) {
                    lastAddNs = sink.clock.nsecsElapsed();
                    feeder.stop();
                    loop.quit();
                }
            });
            feeder.start();
            loop.exec();
            // Until the sink has every event (the service batches one second after the first).
            QElapsedTimer wait;
            wait.start();
            // Polls for up to 15 s. If some events never arrive, the received column shows the
            // shortfall.
            while (sink.received.loadAcquire() < count && wait.elapsed() < 15000)
                QThread::msleep(1);
            // Shutdown is timed only after the sink has the events, or after the wait gives up.
            const double shutdownMs = timeMs([&] { tracking.shutdown(); });
            double total = 0;
            for (double us : addUs)
                total += us;
            out << QString::asprintf("%7d %14.1f %14.2f %18.1f %12.1f %10d\n", count, median(addUs), total / 1e3,
                                     (sink.lastReceivedNs.loadAcquire() - lastAddNs) / 1e6, shutdownMs,
                                     sink.received.loadAcquire());
        }
        // The sink thread is stopped only after the Tracking object has been destroyed at the end
        // of the block above.
        sink.quit();
        sink.wait();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // One debug line per event would drown the tables.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    LauncherConfig *config = LauncherConfig::instance();
    QCoreApplication::setOrganizationName(config->gameConfig.organizationName());
    QCoreApplication::setApplicationName(config->gameConfig.gameName());
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    // --tracking-only skips the credential tables, and --credentials-only skips the tracking
    // table.
    if (!args.contains(QStringLiteral("--tracking-only"))) {
        credentialScale(out);
        formatComparison(out);
    }
    if (!args.contains(QStringLiteral("--credentials-only")))
        trackingScale(out);
    return 0;
}
