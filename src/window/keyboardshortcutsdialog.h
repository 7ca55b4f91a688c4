#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QTableWidget;

// The launcher's keys in a small list. It reads them from the actions when it opens, so it says
// what the keys do now: each action that has keys, named as its menu entry (or tool tip) names it.
class KeyboardShortcutsDialog : public QDialog
{
    Q_OBJECT
public:
    // Input that no action holds, such as a mouse gesture, and what it does.
    struct ExtraRow
    {
        QString keys;
        QString what;
    };

    // The actions in their order, each once; those without keys are left out.
    KeyboardShortcutsDialog(const QList<QAction *> &actions, const QList<ExtraRow> &extraRows,
                            QWidget *parent = nullptr);

private:
    QTableWidget *createTable(const QList<QAction *> &actions, const QList<ExtraRow> &extraRows);
    void addRow(const QString &keys, const QString &what);

    QTableWidget *m_table = nullptr;
};
