#include "window/navigationshortcuts.h"

#include <QtTest>

using KeyList = QList<QKeySequence>;

// Data-driven tests: each _data method builds rows pairing a platform binding list with the list
// expected back, and the matching test fetches both by column name.
class TestNavigationShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void backDropsOnlyBareBackspace_data();
    void backDropsOnlyBareBackspace();
    void forwardDropsBackspaceWithAnyModifier_data();
    void forwardDropsBackspaceWithAnyModifier();
};

void TestNavigationShortcuts::backDropsOnlyBareBackspace_data()
{
    QTest::addColumn<KeyList>("platform");
    QTest::addColumn<KeyList>("expected");

    const QKeySequence altLeft(Qt::ALT | Qt::Key_Left);
    const QKeySequence back(Qt::Key_Back);
    // Only the unmodified Backspace is removed, and the surviving bindings keep their order with
    // Qt::Key_Back appended last, so {Alt+Left, Backspace} becomes {Alt+Left, Back}.
    QTest::newRow("windows bindings") << KeyList{altLeft, QKeySequence(Qt::Key_Backspace)} << KeyList{altLeft, back};
    QTest::newRow("shift+backspace stays") << KeyList{QKeySequence(Qt::SHIFT | Qt::Key_Backspace)}
                                           << KeyList{QKeySequence(Qt::SHIFT | Qt::Key_Backspace), back};
    QTest::newRow("x11 bindings") << KeyList{altLeft} << KeyList{altLeft, back};
    // An empty platform list still yields the Back key alone.
    QTest::newRow("no bindings") << KeyList{} << KeyList{back};
}

void TestNavigationShortcuts::backDropsOnlyBareBackspace()
{
    QFETCH(KeyList, platform);
    QFETCH(KeyList, expected);
    QCOMPARE(backShortcuts(platform), expected);
}

void TestNavigationShortcuts::forwardDropsBackspaceWithAnyModifier_data()
{
    QTest::addColumn<KeyList>("platform");
    QTest::addColumn<KeyList>("expected");

    const QKeySequence altRight(Qt::ALT | Qt::Key_Right);
    const QKeySequence forward(Qt::Key_Forward);
    // Here Backspace is dropped with or without modifiers, unlike the back case, and Key_Forward
    // goes last.
    QTest::newRow("windows bindings") << KeyList{QKeySequence(Qt::SHIFT | Qt::Key_Backspace), altRight}
                                      << KeyList{altRight, forward};
    QTest::newRow("bare backspace") << KeyList{QKeySequence(Qt::Key_Backspace), altRight} << KeyList{altRight, forward};
    // With every entry removed, only Forward remains.
    QTest::newRow("ctrl+alt+backspace") << KeyList{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Backspace)}
                                        << KeyList{forward};
    QTest::newRow("x11 bindings") << KeyList{altRight} << KeyList{altRight, forward};
}

void TestNavigationShortcuts::forwardDropsBackspaceWithAnyModifier()
{
    QFETCH(KeyList, platform);
    QFETCH(KeyList, expected);
    QCOMPARE(forwardShortcuts(platform), expected);
}

// Runs without a GUI application object, since the tests only compare key sequences.
QTEST_GUILESS_MAIN(TestNavigationShortcuts)
#include "tst_navigationshortcuts.moc"
