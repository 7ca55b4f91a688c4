#include "app/localesetup.h"

#include "texts/interfacetext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

QString chooseLanguageCode(const QString &localeName, const QStringList &arguments)
{
    QString code = localeName;
    code.truncate(code.lastIndexOf(QLatin1Char('_')));
    const QString option = QStringLiteral("-locale:");
    for (const QString &argument : arguments) {
        if (argument.startsWith(option, Qt::CaseSensitive)) {
            code = argument.mid(option.size());
            break;
        }
    }
    return code;
}

InstalledTranslators installTranslators(const QString &code)
{
    InstalledTranslators translators;
    // Qt asks the translator installed last first, so Qt's own file is searched before ours.
    translators.launcher = new QTranslator;
    bool loaded = translators.launcher->load(QStringLiteral("launcher_") + code, QStringLiteral("src/languages"));
    Q_UNUSED(loaded)  // a missing file is not an error: the texts stay as written
    QCoreApplication::installTranslator(translators.launcher);
    translators.qt = new QTranslator;
    loaded = translators.qt->load(QStringLiteral("qt_") + code, QStringLiteral("translations"));
    Q_UNUSED(loaded)
    QCoreApplication::installTranslator(translators.qt);
    return translators;
}

void setupLocale(QCoreApplication &app)
{
    // The translators serve for the rest of the process and go with the application object.
    const InstalledTranslators translators =
        installTranslators(chooseLanguageCode(QLocale::system().name(), QCoreApplication::arguments()));
    translators.launcher->setParent(&app);
    translators.qt->setParent(&app);
    // Pages the launcher makes itself name the language they are written in.
    setInterfaceLanguage(translators.launcher->isEmpty() ? QString()
                                                         : QLocale(translators.launcher->language()).bcp47Name());
}
