#pragma once

#include "login/derivationprogress.h"

#include <QDialog>

class CredentialStore;
class QLabel;
class QLineEdit;
class QPushButton;

// Changes or removes the primary password, each only after the current one has been entered.
// Shown without waiting; Close only closes it.
class ManagePrimaryPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    ManagePrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags);

    // Empty fields and no errors; returns at once.
    void showEmpty();
    // Once the player has confirmed removeRequested: removes the primary password in the store,
    // and closes or tells why it could not.
    void removePrimaryPassword();

signals:
    // The current password was right; the removal waits for the player's confirmation.
    void removeRequested();

private:
    void createFields();
    void createButtons();
    void createLayout();
    void createConnections();
    // The current password; its error line shows why when it is refused.
    int verifyCurrentPassword();
    void changeClicked();
    void removeClicked();

    CredentialStore *m_store;
    DerivationProgress m_progress;
    QLineEdit *m_currentEdit = nullptr;
    QLabel *m_currentErrorLabel = nullptr;
    QLineEdit *m_newEdit = nullptr;
    QLineEdit *m_confirmEdit = nullptr;
    QLabel *m_newErrorLabel = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
