// Fuzz target: BrowserConfigParser fed arbitrary bytes as BrowserConfig.xml through QXmlSimpleReader, the way
// LauncherConfig reads the compiled-in file (a QIODevice behind a QXmlInputSource).
#include "config/browserconfigparser.h"

#include <QBuffer>
#include <QByteArray>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

#include <cstdint>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(quietMessages), true);
    Q_UNUSED(quiet)

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    BrowserConfigParser handler;
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    QXmlInputSource source(&buffer);
    reader.parse(&source);
    // Reading the result copies every field the parser filled.
    const auto result = handler.parameters();
    Q_UNUSED(result)
    return 0;
}

QT_WARNING_POP
