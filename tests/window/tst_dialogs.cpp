/*
 * Checks that three launcher dialogs are real dialog windows: the message after clearing the
 * cache, the notice after a render process is killed with SIGSEGV, and the credentials prompt for
 * an HTTP Basic challenge. Each data row goes to openDialog, which triggers its dialog while a
 * ModalAnswerer waits for it. The answerer's callback runs inspect on the open dialog, rejects it,
 * and leaves a Seen record behind. The test function then compares that record. The dialog must
 * have window type Qt::Dialog, no minimize or maximize hints, the launcher window as transient
 * parent, and a non-empty title that fits its width. When xprop finds an X window manager, the
 * window manager's allowed actions must include close and neither maximize action.
 */
#include "browser/webview.h"
#include "config/launcherconfig.h"
#include "siterules/urlinterceptor.h"
#include "texts/interfacetext.h"
#include "tracking/tracking.h"
#include "window/launcherwindow.h"

#include "loopbackhttpserver.h"
#include "modalanswerer.h"
#include "pageinput.h"
#include "testsettings.h"
#include "toplevelwidgets.h"
#include "webenginetestmain.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <csignal>
#include <memory>

// The launcher's dialogs and message boxes as a window manager shows them: dialogs of the
// launcher's window, without minimize and maximize, with a title that is not cut.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dialogsAreDialogs_data();
    void dialogsAreDialogs();

private:
    // Everything is captured while the dialog is still open, because the checks run only after it
    // has been rejected. answered stays false if the callback never ran, which fails the test at
    // once.
    struct Seen
    {
        bool answered = false;
        Qt::WindowType type = Qt::Widget;
        Qt::WindowFlags flags;
        QString title;
        int width = 0;
        int titleWidth = 0;
        QWidget *transientParent = nullptr;
        // Empty without a window manager; otherwise the _NET_WM_ACTION_* it allows.
        QStringList allowedActions;
        // Set only when xprop finds a supporting window manager on the root window. allowedActions
        // is read only in that case, and the window-manager checks are skipped otherwise.
        bool windowManager = false;
    };
    Seen inspect(QWidget *dialog);
    void openDialog(const QString &which, const std::function<void(QWidget *)> &answer);

    std::unique_ptr<TestSettings> m_settings;
    // Serves every page the dialogs need on the loopback interface. Its handler is set once in
    // initTestCase and answers every request of every row.
    LoopbackHttpServer m_server;
    // Given to the interceptor's install call and lives as long as the test object, so the
    // interceptor stays in place for every test function.
    QObject m_interceptorOwner;
    // Built and shown by init for each row and destroyed by cleanup, so no dialog or state carries
    // over between rows.
    std::unique_ptr<LauncherWindow> m_window;
};

// The organization and application names are set first, because QSettings objects made afterwards
// take their storage location from them.
void TestDialogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VeltrixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("DialogsTest"));
    m_settings = std::make_unique<TestSettings>();
    QVERIFY(m_server.listen());
    // Only /private without an Authorization header gets 401 with a Basic challenge, which is what
    // makes the engine ask for credentials. Every other path, /crash included, gets a small page
    // titled "page".
    m_server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path == QLatin1String("/private") && request.header("authorization").isEmpty()) {
            auto response = LoopbackHttpServer::Response::html("<html><body>denied</body></html>", 401);
            response.headers << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"cellar\""));
            return response;
        }
        return LoopbackHttpServer::Response::html("<html><head><title>page</title></head><body>x</body></html>");
    });
    LauncherConfig::instance()->gameConfig.setDdnaUrl(QString());
    URLInterceptor::VXRequestInterceptor::install(&m_interceptorOwner);
}

// Each row gets a fresh window, shown at 900x600 and exposed, so the dialog has a mapped window to
// be transient for.
void TestDialogs::init()
{
    m_window = std::make_unique<LauncherWindow>();
    QVERIFY(showExposed(m_window.get(), QSize(900, 600)));
}

void TestDialogs::cleanup()
{
    m_window.reset();
}

void TestDialogs::cleanupTestCase()
{
    Tracking::instance()->shutdown();
}

// Runs inside the answerer's callback while the dialog is modal. It waits for exposure and then
// half a second more before reading anything, so the window manager's decoration and sizing are
// already in place.
TestDialogs::Seen TestDialogs::inspect(QWidget *dialog)
{
    Seen seen;
    seen.answered = true;
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("the dialog was not exposed");
    // The window manager decorates and sizes a new window in steps.
    QTest::qWait(500);
    seen.type = dialog->windowType();
    seen.flags = dialog->windowFlags();
    seen.title = dialog->windowTitle();
    seen.width = dialog->width();
    seen.titleWidth = dialog->fontMetrics().horizontalAdvance(seen.title);
    // The transient parent is a QWindow, so QWidget::find maps its native id back to a widget that
    // can be compared with the launcher window. The result is null when the dialog has no native
    // handle or no transient parent.
    seen.transientParent = dialog->windowHandle() && dialog->windowHandle()->transientParent()
        ? QWidget::find(dialog->windowHandle()->transientParent()->winId())
        : nullptr;

    QProcess xprop;
    // xprop prints a window id for this root property only when a window manager has set it. With
    // no window manager, or no xprop at all, the output lacks that text, and every window-manager
    // check stays off.
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(5000);
    seen.windowManager = xprop.readAllStandardOutput().contains("window id");
    if (seen.windowManager) {
        // The output has the form "NAME(ATOM) = A, B". Everything after the first '=' is split on
        // commas and trimmed, so " = _NET_WM_ACTION_MOVE, _NET_WM_ACTION_CLOSE" gives two entries.
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(dialog->winId()),
                                              QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        xprop.waitForFinished(5000);
        const QString output = QString::fromLatin1(xprop.readAllStandardOutput());
        const int equals = output.indexOf(QLatin1Char('='));
        for (const QString &action : output.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            seen.allowedActions << action.trimmed();
    }
    return seen;
}

// Opens the dialog named by which while a ModalAnswerer runs answer on it. Each branch checks that
// the answer came. A name matching no branch does nothing, so seen.answered stays false and the
// test fails.
void TestDialogs::openDialog(const QString &which, const std::function<void(QWidget *)> &answer)
{
    WebView *view = m_window->currentTab();
    if (which == QLatin1String("cache cleared")) {
        // Searches every top-level menu for the entry with the Clear Cache text. The check right
        // after trigger requires the dialog to have been answered before trigger returns.
        for (QAction *menu : m_window->menuBar()->actions()) {
            for (QAction *action : menu->menu()->actions()) {
                if (action->text() == interfaceText(TextId::ClearCache)) {
                    ModalAnswerer answerer(answer);
                    action->trigger();
                    QVERIFY(answerer.answered());
                    return;
                }
            }
        }
        QFAIL("no Clear Cache entry");
    } else if (which == QLatin1String("render process ended")) {
        // A page is loaded first so the view has a render process to kill. kill returns 0 on
        // success, and the crash notice then comes asynchronously, hence the 15 s wait.
        QVERIFY(PageInput::load(view->page(), m_server.url(QStringLiteral("/crash"))));
        ModalAnswerer answerer(answer);
        QCOMPARE(::kill(pid_t(view->page()->renderProcessPid()), SIGSEGV), 0);
        QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 15000);
    } else if (which == QLatin1String("authentication")) {
        ModalAnswerer answerer(answer);
        // The 401 with a Basic challenge makes the engine request credentials, and the launcher
        // answers that request with its own dialog.
        view->setUrl(m_server.url(QStringLiteral("/private")));
        QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 15000);
    }
}

void TestDialogs::dialogsAreDialogs_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("cache cleared") << "cache cleared";
    QTest::newRow("render process ended") << "render process ended";
    QTest::newRow("authentication") << "authentication";
}

// The callback records the dialog and then rejects it. Rejecting ends the modal loop, so
// openDialog can return and the recorded values can be checked.
void TestDialogs::dialogsAreDialogs()
{
    QFETCH(QString, which);
    Seen seen;
    openDialog(which, [this, &seen](QWidget *dialog) {
        seen = inspect(dialog);
        ModalAnswerer::rejectDialog(dialog);
    });
    QVERIFY(seen.answered);
    // The window type is what the platform passes on to the window manager as the dialog hint, so
    // it is checked before the flags.
    QCOMPARE(seen.type, Qt::Dialog);
    QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(seen.transientParent, static_cast<QWidget *>(m_window.get()));
    QVERIFY(!seen.title.isEmpty());
    // Room for the title beside the close button and the frame's margins.
    QVERIFY2(seen.width >= seen.titleWidth + 96,
             qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(seen.width).arg(seen.titleWidth)));
    // openbox offers minimize on every dialog whatever the window asks for (it never lets a window
    // take that button away), so only maximize is up to the launcher there.
    if (seen.windowManager) {
        // An empty list would mean the xprop parse found nothing, so it fails first rather than
        // letting the contains checks pass vacuously.
        QVERIFY2(!seen.allowedActions.isEmpty(), "the window manager lists no allowed actions");
        QVERIFY2(seen.allowedActions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(seen.allowedActions.join(' ')));
        QVERIFY2(!seen.allowedActions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_HORZ")), qPrintable(seen.allowedActions.join(' ')));
        QVERIFY2(!seen.allowedActions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_VERT")), qPrintable(seen.allowedActions.join(' ')));
    }
}

LAUNCHER_WEBENGINE_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
