#pragma once

#include "login/derivationprogress.h"

#include <QDialog>

class CredentialStore;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the primary password and opens the saved logins with it. Cancel only closes it; the
// player who forgot the password may ask to reset the saved logins instead.
class EnterPrimaryPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    EnterPrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags);

    // An empty field; returns when the dialog has closed.
    void execEmpty();

signals:
    void passwordAccepted();
    void forgotRequested();

private:
    void createFields();
    void createButtons();
    void createLayout();
    void createConnections();
    void okClicked();

    CredentialStore *m_store;
    DerivationProgress m_progress;
    QLabel *m_promptLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_forgotButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
