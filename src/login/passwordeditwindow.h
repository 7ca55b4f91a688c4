#pragma once

#include <QDialog>
#include <QString>

class CredentialStore;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds one login or edits one: saving replaces the edited entry by a new one at the end.
class PasswordEditWindow : public QDialog
{
    Q_OBJECT
public:
    PasswordEditWindow(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags);

    void openFor(const QString &title, const QString &userName, const QString &password, const QString &actionText);

signals:
    // The login was stored and the dialog closed.
    void saved();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void save();

    CredentialStore *m_store;
    QString originalUsername;
    QString originalPassword;
    QLabel *usernameLabel;
    QLabel *passwordLabel;
    QLineEdit *usernameEdit;
    QLineEdit *passwordEdit;
    QPushButton *actionButton;
    QPushButton *cancelButton;
};
