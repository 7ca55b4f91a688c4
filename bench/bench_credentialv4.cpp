// Saved logins, version 4: what an unlock costs the player and a password guess costs an attacker
// (Argon2id at the default cost), and sealing/opening many values against the version-3 cipher.
//
//   bench_credentialv4 [pairs, default 10] [values, default 10000]
//
// Unlock and guess are alternated A B A B (right, then wrong password); sealing and opening
// likewise (version 4, then version 3). Figures are medians over the pairs.
#include "credentials/credentialcipher.h"
#include "credentials/credentialsealv4.h"
#include "credentials/datakey.h"
#include "credentials/wrappeddatakey.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
// Takes the samples by value, so sorting leaves the caller's vector in recorded order. An even
// count averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 =
// 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak resident memory of this process so far, in KiB (Linux).
qint64 peakResidentKiB()
{
    // VmHWM is the kernel's high-water mark of resident memory. Its line reads like "VmHWM:
    // 12345 kB", so the first space-separated token after the six-character tag is the KiB figure.
    // The result is -1 when the file can't be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Takes a std::function so that each lambda below can capture its loop state by reference.
// nsecsElapsed / 1e9 turns the time into seconds.
double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // toInt yields 0 for text that is not a number.
    const int pairs = args.size() > 1 ? args.at(1).toInt() : 10;
    const int count = args.size() > 2 ? args.at(2).toInt() : 10000;
    QTextStream out(stdout);

    const WrappedDataKey::Cost cost = WrappedDataKey::defaultCost();
    const DataKey key = DataKey::generate();
    const QString password = QStringLiteral("Correct Horse 7");
    // Sampling the peak just before and after the first wrap shows how far the derivation at the
    // default memory cost raised it. VmHWM never falls, so the unwraps that follow cannot lower
    // the second figure.
    const qint64 peakBefore = peakResidentKiB();
    const QString wrapped = WrappedDataKey::wrap(key, password, cost);
    const qint64 peakAfterWrap = peakResidentKiB();

    std::vector<double> unlock, guess;
    for (int i = 0; i < pairs; ++i) {
        // Each pair times an unwrap with the right password and then one with a wrong password.
        // qFatal aborts the run if either answer is wrong, so figures are printed only for a
        // correct round trip.
        unlock.push_back(secondsOf([&] {
            if (WrappedDataKey::unwrap(wrapped, password) != key)
                qFatal("unlock failed");
        }));
        guess.push_back(secondsOf([&] {
            // A wrong password must give a null key. The guess differs from the right password
            // only in its last character.
            if (!WrappedDataKey::unwrap(wrapped, QStringLiteral("Correct Horse 8")).isNull())
                qFatal("a wrong password opened the key");
        }));
    }
    out << QString::asprintf("Argon2id default cost: opslimit %u, memlimit %u KiB (%.0f MiB), %d pairs\n",
                             cost.opsLimit, cost.memLimitKiB, cost.memLimitKiB / 1024.0, pairs);
    out << QString::asprintf("  unlock (right password): median %.3f s, min %.3f s, max %.3f s\n", median(unlock),
                             *std::min_element(unlock.begin(), unlock.end()),
                             *std::max_element(unlock.begin(), unlock.end()));
    out << QString::asprintf("  guess (wrong password):  median %.3f s, min %.3f s, max %.3f s\n", median(guess),
                             *std::min_element(guess.begin(), guess.end()),
                             *std::max_element(guess.begin(), guess.end()));
    out << QString::asprintf("  peak resident memory: %.1f MiB before the first derivation, %.1f MiB after\n",
                             peakBefore / 1024.0, peakAfterWrap / 1024.0);

    // Values as the store writes them: one per login, each with its own user name.
    QStringList passwords, users;
    for (int i = 0; i < count; ++i) {
        // i % 17 pads each password with 0 to 16 'x' characters so that lengths vary. For example,
        // i = 20 gives "password-20-xxx".
        passwords << QStringLiteral("password-%1-%2").arg(i).arg(QString(i % 17, QLatin1Char('x')));
        users << QStringLiteral("player%1@example.org").arg(i);
    }
    const QString game = QStringLiteral("Veltrix");
    CredentialCipher v3;
    // The same cipher object and key serve both encryptToString and decryptToString below, so the
    // round-trip check compares against the plain values.
    v3.setKey(0x5A17C0DE9E3B4F21ULL);
    std::vector<double> seal4, open4, seal3, open3;
    QStringList stored4, stored3;
    // Both stored lists are cleared each pair so that index i lines up with passwords and users.
    // Sealing runs before opening because the opens read what this same pair stored.
    for (int p = 0; p < pairs; ++p) {
        stored4.clear();
        stored3.clear();
        seal4.push_back(secondsOf([&] {
            for (int i = 0; i < count; ++i)
                stored4 << CredentialSealV4::seal(key, passwords.at(i), game, users.at(i));
        }));
        seal3.push_back(secondsOf([&] {
            for (int i = 0; i < count; ++i)
                stored3 << v3.encryptToString(passwords.at(i));
        }));
        open4.push_back(secondsOf([&] {
            for (int i = 0; i < count; ++i) {
                if (CredentialSealV4::open(key, stored4.at(i), game, users.at(i)) != passwords.at(i))
                    qFatal("version 4 round trip failed");
            }
        }));
        open3.push_back(secondsOf([&] {
            for (int i = 0; i < count; ++i) {
                if (v3.decryptToString(stored3.at(i)) != passwords.at(i))
                    qFatal("version 3 round trip failed");
            }
        }));
    }
    out << QString::asprintf("%d values, %d pairs (median total ms, per value us)\n", count, pairs);
    // Per-value microseconds are the median seconds × 1e6 / count. For example, 0.05 s over 10000
    // values gives 5.00 us. A ratio above 1 means version 4 took longer.
    out << QString::asprintf("  seal: version 4 %.1f ms (%.2f us), version 3 %.1f ms (%.2f us), ratio %.2f\n",
                             median(seal4) * 1e3, median(seal4) * 1e6 / count, median(seal3) * 1e3,
                             median(seal3) * 1e6 / count, median(seal4) / median(seal3));
    out << QString::asprintf("  open: version 4 %.1f ms (%.2f us), version 3 %.1f ms (%.2f us), ratio %.2f\n",
                             median(open4) * 1e3, median(open4) * 1e6 / count, median(open3) * 1e3,
                             median(open3) * 1e6 / count, median(open4) / median(open3));
    // value(0) gives an empty string when count is 0, so this prints 0 rather than failing.
    out << QString::asprintf("  stored text per value: version 4 %d chars, version 3 %d chars (first value)\n",
                             int(stored4.value(0).size()), int(stored3.value(0).size()));
    return 0;
}
