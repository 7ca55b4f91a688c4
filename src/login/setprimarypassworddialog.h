#pragma once

#include "login/derivationprogress.h"

#include <QDialog>

class CredentialStore;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new primary password twice and sets it in the store, which seals every saved login
// again under it.
class SetPrimaryPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    SetPrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags);

    // Empty fields; returns when the dialog has closed.
    void execEmpty();

signals:
    void primaryPasswordSet();
    void cancelled();

private:
    void createFields();
    void createButtons();
    void createLayout();
    void createConnections();
    void setClicked();
    void cancelClicked();

    CredentialStore *m_store;
    DerivationProgress m_progress;
    QLabel *m_infoLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLineEdit *m_newEdit = nullptr;
    QLineEdit *m_confirmEdit = nullptr;
    QPushButton *m_setButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
