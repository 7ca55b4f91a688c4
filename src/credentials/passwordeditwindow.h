#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class PasswordManager;
class PasswordWindow;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds one login or edits one: saving replaces the edited entry by a new one at the end.
class PasswordEditWindow : public QDialog
{
    Q_OBJECT
public:
    PasswordEditWindow(PasswordManager *store, QWidget *parent, Qt::WindowFlags flags, PasswordWindow *owner);

    void openFor(const QString &title, const QString &userName, const QString &password, const QString &actionText);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void save();

    PasswordManager *m_store;
    QString originalUsername;
    QString originalPassword;
    QPointer<PasswordWindow> owner;
    QLabel *usernameLabel;
    QLabel *passwordLabel;
    QLineEdit *usernameEdit;
    QLineEdit *passwordEdit;
    QPushButton *actionButton;
    QPushButton *cancelButton;
};
