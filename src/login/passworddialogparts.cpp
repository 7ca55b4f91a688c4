/*
 * Builds the widgets that the primary-password dialogs share and the texts they show when a
 * password is refused. The create functions make parentless widgets under object names the caller
 * picks, by which findChild can reach them. addLabelledField and finishDialog then place them, and
 * finishDialog must come last: its setLayout is what moves every widget made here under the
 * dialog. unlockFailureText turns a CredentialStore result code into one of three player texts
 * through PrimaryPassword's error kinds, and newPasswordProblem checks the two new-password
 * fields.
 */
#include "login/passworddialogparts.h"

#include "credentials/credentialstore.h"
#include "login/derivationprogress.h"
#include "texts/interfacetext.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace PasswordDialogParts {

QLabel *createErrorLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel { color : red; }"));
    return label;
}

QLineEdit *createPasswordEdit(const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *createButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

void keepOffTheKeyboard(QPushButton *button)
{
    // Both flags go off: an auto-default button becomes the default while it has focus, so Enter
    // could still press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    // NoFocus keeps Tab from landing on it; a mouse click still works.
    button->setFocusPolicy(Qt::NoFocus);
}

void addLabelledField(QVBoxLayout *layout, QLineEdit *edit, Qt::Alignment alignment)
{
    // The label repeats the placeholder, so the placeholder must be set before this call.
    auto *label = new QLabel(edit->placeholderText());
    label->setObjectName(edit->objectName() + QStringLiteral("Label"));
    label->setBuddy(edit);
    // Only a field whose width is capped narrows its label to match; an unbounded field
    // (QWIDGETSIZE_MAX) leaves the label free.
    if (edit->maximumWidth() < QWIDGETSIZE_MAX)
        label->setFixedWidth(edit->maximumWidth());
    layout->addWidget(label, 0, alignment);
    layout->addWidget(edit, 0, alignment);
}

void finishDialog(QDialog *dialog, const QString &title, QVBoxLayout *layout, DerivationProgress &progress,
                  QHBoxLayout *buttons)
{
    dialog->setWindowTitle(title);
    dialog->resize(400, 200);
    // Added before the buttons, so the progress row sits between the fields and them.
    progress.addTo(layout);
    layout->addLayout(buttons);
    dialog->setModal(true);
    // The widgets join the dialog here, in layout order, which is also their tab order.
    dialog->setLayout(layout);
}

QString unlockFailureText(int result)
{
    const PrimaryPassword::UnlockError error = PrimaryPassword::unlockError(result);
    // Logged for diagnosis; the player sees only the text returned below.
    qInfo().noquote() << "Saved logins: the primary password did not open them:"
                      << PrimaryPassword::unlockErrorString(error);
    switch (error) {
    case PrimaryPassword::UnlockError::WrongPassword:
        return interfaceText(TextId::IncorrectPrimaryPassword);
    case PrimaryPassword::UnlockError::Damaged:
        // Not "incorrect": that would send the player to the reset, which deletes every login.
        return interfaceText(TextId::SavedLoginsDamaged);
    // Any other kind of failure gets the general loading error.
    default:
        return interfaceText(TextId::ErrorLoadingCredentials);
    }
}

QString newPasswordProblem(const QLineEdit *newEdit, const QLineEdit *confirmEdit)
{
    // An empty new password is refused even when the confirmation is empty too and so matches.
    if (newEdit->text().isEmpty())
        return interfaceText(TextId::NoPrimaryPasswordEntered);
    if (newEdit->text() != confirmEdit->text())
        return interfaceText(TextId::PrimaryPasswordsDoNotMatch);
    // An empty string means the new password can be taken.
    return QString();
}

} // namespace PasswordDialogParts
