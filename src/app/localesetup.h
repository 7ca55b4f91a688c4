#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// The two translators of the interface language, installed for the rest of the process.
struct InstalledTranslators
{
    QTranslator *launcher = nullptr;
    QTranslator *qt = nullptr;
};

// The language part of the locale name (de for de_DE; empty without an underscore), unless an
// argument "-locale:<code>" overrides it; the first such argument wins.
QString chooseLanguageCode(const QString &localeName, const QStringList &arguments);

// Loads src/languages/launcher_<code> and translations/qt_<code> relative to the working
// directory and installs them in that order; a file that is missing just translates nothing.
InstalledTranslators installTranslators(const QString &code);

// The start-up step: system locale and command line decide, then the translators are installed.
void setupLocale(QCoreApplication &app);
