#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A Flash movie written by the project's own generator (scripts/swfgen.py): its kind and options
// as on the generator's command line. Empty when the generator fails (its error is printed).
QByteArray generatedSwf(const QString &kind, const QStringList &options = QStringList());
