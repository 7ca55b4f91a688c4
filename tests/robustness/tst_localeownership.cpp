// The translators that the start-up installs belong to the application object, so that they are
// deleted with it instead of leaking (LeakSanitizer reported them in the sanitizer build).
#include "app/localesetup.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

class LocaleOwnershipTest : public QObject
{
    Q_OBJECT

private slots:
    void setupLocaleHandsTheTranslatorsToTheApplication();
};

void LocaleOwnershipTest::setupLocaleHandsTheTranslatorsToTheApplication()
{
    const auto translators = [] {
        return QCoreApplication::instance()->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    };
    const QList<QTranslator *> before = translators();

    setupLocale(*QCoreApplication::instance());

    QList<QTranslator *> added = translators();
    for (QTranslator *old : before)
        added.removeAll(old);
    QCOMPARE(added.size(), 2);
    for (QTranslator *translator : qAsConst(added))
        QCOMPARE(translator->parent(), QCoreApplication::instance());
    qDeleteAll(added);  // a deleted translator also leaves the application's list
    QCOMPARE(translators(), before);
}

QTEST_GUILESS_MAIN(LocaleOwnershipTest)
#include "tst_localeownership.moc"
