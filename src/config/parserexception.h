#pragma once

#include <QDebug>
#include <QXmlParseException>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// The one log line both configuration parsers write when the reader gives up on a document.
inline void logParserException(const QXmlParseException &exception)
{
    qDebug() << "Parser Exception: Line " << exception.lineNumber() << ", column "
             << exception.columnNumber() << ": " << exception.message() << "\n";
}

QT_WARNING_POP
