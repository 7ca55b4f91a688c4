/*
 * Adds or edits one login in a modal dialog. openFor fills the fields and remembers the login
 * being edited. save writes to the CredentialStore by removing the remembered name and then adding
 * what the fields hold. The remembered name and password last only while the dialog is open, since
 * closeEvent clears them. saved is emitted only after a successful store and close.
 */
#include "login/passwordeditwindow.h"

#include "login/credentialmessages.h"
#include "credentials/credentialstore.h"
#include "texts/interfacetext.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordEditWindow::PasswordEditWindow(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_store(store),
      usernameLabel(new QLabel(interfaceText(TextId::Username))),
      passwordLabel(new QLabel(interfaceText(TextId::Password))),
      usernameEdit(new QLineEdit),
      passwordEdit(new QLineEdit),
      actionButton(new QPushButton(interfaceText(TextId::Add))),
      cancelButton(new QPushButton(interfaceText(TextId::Cancel)))
{
    setWindowTitle(interfaceText(TextId::EditTitle));
    resize(350, 150);
    // This replaces the flags given to the constructor.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint);

    usernameEdit->setObjectName(QStringLiteral("usernameEdit"));
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    // Default, so Enter in either field saves.
    actionButton->setDefault(true);

    // Labels in one column, aligned as the platform aligns form labels, whatever their length in
    // the player's language.
    auto *fields = new QFormLayout;
    fields->addRow(usernameLabel, usernameEdit);
    fields->addRow(passwordLabel, passwordEdit);
    usernameLabel->setBuddy(usernameEdit);
    passwordLabel->setBuddy(passwordEdit);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(actionButton);
    auto *column = new QVBoxLayout;
    column->addLayout(fields);
    column->addLayout(buttonRow);

    connect(actionButton, &QPushButton::clicked, this, &PasswordEditWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    setLayout(column);
    setModal(true);
}

void PasswordEditWindow::openFor(const QString &title, const QString &userName, const QString &password,
                                 const QString &actionText)
{
    setWindowTitle(title);
    // Kept so that save knows which entry to replace even after the name is changed in its field.
    originalUsername = userName;
    originalPassword = password;
    usernameEdit->setText(userName);
    passwordEdit->setText(password);
    // An empty action text falls back to Add, as for a new login.
    actionButton->setText(actionText.isEmpty() ? interfaceText(TextId::Add) : actionText);
    actionButton->setFocus(Qt::OtherFocusReason);
    // With no name, as when adding, the name field takes focus; otherwise the button keeps it, so
    // Enter saves at once.
    if (userName.isEmpty()) {
        usernameEdit->setFocus(Qt::OtherFocusReason);
        passwordEdit->deselect();
    } else {
        usernameEdit->deselect();
        passwordEdit->deselect();
    }
    show();
}

void PasswordEditWindow::closeEvent(QCloseEvent *event)
{
    // Runs on every close, whether by Cancel, the window's close button or a successful save.
    originalUsername.clear();
    originalPassword.clear();
    QDialog::closeEvent(event);
}

void PasswordEditWindow::save()
{
    // An empty name or password saves nothing and leaves the dialog open, without a message.
    if (usernameEdit->text().isEmpty() || passwordEdit->text().isEmpty())
        return;
    // A store that cannot read its saved logins refuses both steps; the dialog then stays open.
    int result = m_store->removeLogin(originalUsername);
    // The add runs only when the removal returned 0.
    if (result == 0)
        result = m_store->addLogin(usernameEdit->text(), passwordEdit->text());
    if (result != 0) {
        CredentialMessages::showSaveFailed(this, result);
        return;
    }
    // Closed before saved is emitted, so closeEvent has already cleared the remembered login when
    // listeners run.
    close();
    emit saved();
}
