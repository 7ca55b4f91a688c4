/*
 * Shows a read-only, two-column table of keys and what they do, built once in the constructor.
 * Each action with at least one shortcut gives one row: its keys in the platform's own notation,
 * joined by commas, beside its tool tip. The extra rows follow, in the order given and unfiltered.
 */
#include "window/keyboardshortcutsdialog.h"

#include "browser/dialogs.h"
#include "texts/interfacetext.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString keysText(const QList<QKeySequence> &shortcuts)
{
    QStringList keys;
    for (const QKeySequence &shortcut : shortcuts)
        keys << shortcut.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}
} // namespace

KeyboardShortcutsDialog::KeyboardShortcutsDialog(const QList<QAction *> &actions, const QList<ExtraRow> &extraRows,
                                                 QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createTable(actions, extraRows));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    prepareDialog(this, interfaceText(TextId::KeyboardShortcuts));
}

QTableWidget *KeyboardShortcutsDialog::createTable(const QList<QAction *> &actions, const QList<ExtraRow> &extraRows)
{
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("shortcutTable"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    QSet<QAction *> listed;
    for (QAction *action : actions) {
        // Skips null actions, actions without keys and repeats of an action already listed. An
        // action that sits in a menu and also on the window is shown once, at its first place.
        if (!action || action->shortcuts().isEmpty() || listed.contains(action))
            continue;
        listed.insert(action);
        // An action's tool tip is its text without the mnemonic unless it has one of its own.
        addRow(keysText(action->shortcuts()), action->toolTip());
    }
    for (const ExtraRow &row : extraRows)
        addRow(row.keys, row.what);

    // Sizing runs after all rows are in. Together with AdjustToContents, this lets the table's
    // size hint follow its contents when the dialog opens.
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
    return m_table;
}

void KeyboardShortcutsDialog::addRow(const QString &keys, const QString &what)
{
    // Always appends at the end, so the rows keep the order of the calls.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto *keysItem = new QTableWidgetItem(keys);
    QFont bold = keysItem->font();
    bold.setBold(true);
    keysItem->setFont(bold);
    m_table->setItem(row, 0, keysItem);
    m_table->setItem(row, 1, new QTableWidgetItem(what));
}
