#pragma once

#include <Qt>

class DerivationProgress;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QVBoxLayout;

// The pieces that the set, enter and manage dialogs of the primary password share, so that they
// look alike.
namespace PasswordDialogParts {

QLabel *createErrorLabel(const QString &name);
QLineEdit *createPasswordEdit(const QString &name, const QString &placeholder);
QPushButton *createButton(const QString &name, const QString &text);
// A button that deletes or removes: never the default, never reached with Tab, so that Enter and
// Tab can never set it off by accident; it takes a click.
void keepOffTheKeyboard(QPushButton *button);
// Adds the field to the layout under a label that names it: the placeholder alone goes as soon as
// the player types.
void addLabelledField(QVBoxLayout *layout, QLineEdit *edit, Qt::Alignment alignment = Qt::Alignment());
// Title, size and modality; the busy row goes between the fields and the buttons.
void finishDialog(QDialog *dialog, const QString &title, QVBoxLayout *layout, DerivationProgress &progress,
                  QHBoxLayout *buttons);
// Why the primary password did not open the saved logins (a CredentialStore result code).
QString unlockFailureText(int result);
// Why a new primary password, typed in both fields, cannot be taken; empty when it can.
QString newPasswordProblem(const QLineEdit *newEdit, const QLineEdit *confirmEdit);

} // namespace PasswordDialogParts
