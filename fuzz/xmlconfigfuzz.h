#pragma once

// Shared body of the two configuration fuzz targets: the handler fed arbitrary bytes through
// QXmlSimpleReader, the way LauncherConfig reads the compiled-in files (a QIODevice behind a
// QXmlInputSource).
#include <QBuffer>
#include <QByteArray>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <cstddef>
#include <cstdint>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace XmlConfigFuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// readResult copies what the handler filled, so every field is touched.
template <typename Handler, typename ReadResult>
int parse(const uint8_t *data, size_t size, ReadResult readResult)
{
    static const bool quiet = (qInstallMessageHandler(quietMessages), true);
    Q_UNUSED(quiet)

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    Handler handler;
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    QXmlInputSource source(&buffer);
    reader.parse(&source);
    readResult(handler);
    return 0;
}

} // namespace XmlConfigFuzz

QT_WARNING_POP
