/*
 * Runs the generator script with python3, writing into a temporary directory, and returns the
 * bytes it produced. The directory and the file are removed when the function returns.
 */
#include "generatedswf.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QByteArray generatedSwf(const QString &kind, const QStringList &options)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("movie.swf"));
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QStringLiteral("python3"),
                    QStringList{QStringLiteral(LAUNCHER_SOURCE_DIR "/scripts/swfgen.py"), kind, out} + options);
    // Gives up after 30 seconds, on a crash, or on a non-zero exit. The script's error output was
    // forwarded, so its reason is already printed.
    if (!generator.waitForFinished(30000) || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0) {
        qWarning().noquote() << "swfgen.py" << kind << options.join(QLatin1Char(' ')) << "failed";
        return QByteArray();
    }
    QFile file(out);
    // A file that cannot be opened also yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
