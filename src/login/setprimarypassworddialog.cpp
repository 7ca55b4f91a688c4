/*
 * Asks for a new primary password twice and sets it in the store. The fields, buttons and layout
 * are built once in the constructor and reused for every opening. execEmpty runs the dialog
 * modally with empty fields. The set button checks the two entries and has the derivation progress
 * helper set the password. On success it closes, shows a brief notice and emits
 * primaryPasswordSet, which PrimaryPasswordDialogs turns into its granted action.
 */
#include "login/setprimarypassworddialog.h"

#include "credentials/credentialstore.h"
#include "login/briefnotice.h"
#include "login/passworddialogparts.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PasswordDialogParts;

namespace {
void recordFunnelStep(const QString &step)
{
    Tracking::instance()->addFunnelEvent(step);
}
} // namespace

SetPrimaryPasswordDialog::SetPrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_store(store)
    , m_progress(this)
{
    createFields();
    createButtons();
    createLayout();
    createConnections();
}

void SetPrimaryPasswordDialog::createFields()
{
    m_infoLabel = new QLabel(interfaceText(TextId::SetPrimaryPasswordInfo));
    m_infoLabel->setObjectName(QStringLiteral("setInfoLabel"));
    m_errorLabel = createErrorLabel(QStringLiteral("setErrorLabel"));
    m_newEdit = createPasswordEdit(QStringLiteral("setNewEdit"), interfaceText(TextId::NewPrimaryPassword));
    m_confirmEdit = createPasswordEdit(QStringLiteral("setConfirmEdit"), interfaceText(TextId::ConfirmPrimaryPassword));
}

void SetPrimaryPasswordDialog::createButtons()
{
    m_setButton = createButton(QStringLiteral("setButton"), interfaceText(TextId::Set));
    m_cancelButton = createButton(QStringLiteral("setCancelButton"), interfaceText(TextId::SetCancel));
    m_setButton->setDefault(true);
}

void SetPrimaryPasswordDialog::createLayout()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(m_infoLabel, 0, Qt::AlignHCenter);
    addLabelledField(layout, m_newEdit);
    addLabelledField(layout, m_confirmEdit);
    layout->addWidget(m_errorLabel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_setButton);
    finishDialog(this, interfaceText(TextId::SetPrimaryPasswordTitle), layout, m_progress, buttons);
}

void SetPrimaryPasswordDialog::createConnections()
{
    connect(m_setButton, &QPushButton::clicked, this, &SetPrimaryPasswordDialog::setClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SetPrimaryPasswordDialog::cancelClicked);
}

void SetPrimaryPasswordDialog::execEmpty()
{
    // The dialog can be deleted while exec runs its event loop; the guard then keeps the reset
    // below from touching freed widgets.
    const QPointer<SetPrimaryPasswordDialog> alive(this);
    m_newEdit->clear();
    m_confirmEdit->clear();
    exec();
    if (!alive)
        return;
    // Prepare the next opening: no error shown, focus ending on the first field, and nothing
    // selected in the confirm field.
    m_errorLabel->clear();
    m_setButton->setFocus(Qt::OtherFocusReason);
    m_newEdit->setFocus(Qt::OtherFocusReason);
    m_confirmEdit->deselect();
}

void SetPrimaryPasswordDialog::setClicked()
{
    const QString problem = newPasswordProblem(m_newEdit, m_confirmEdit);
    // The label is set even when the problem text is empty, so an error from an earlier attempt
    // disappears.
    m_errorLabel->setText(problem);
    if (!problem.isEmpty())
        return;
    const QString password = m_newEdit->text();
    const int result = m_progress.setPrimaryPassword(m_store, password);
    // A negative result leaves the dialog open with its text unchanged and records no funnel step.
    if (result < 0)
        return;
    if (result == 0) {
        // The dialog is hidden before the signal is emitted, so a granted action that opens
        // another dialog does not open it over this one.
        close();
        BriefNotice::show(parentWidget(), interfaceText(TextId::PrimaryPasswordSetNotice));
        recordFunnelStep(FunnelStep::MasterOptout);
        emit primaryPasswordSet();
    } else {
        // The saved logins could not be read or written, so nothing was sealed again.
        m_errorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
    }
    // This step is recorded for a failed read or write as well as for a success.
    recordFunnelStep(FunnelStep::MasterSelected);
}

void SetPrimaryPasswordDialog::cancelClicked()
{
    close();
    recordFunnelStep(FunnelStep::MasterOptout);
    emit cancelled();
    recordFunnelStep(FunnelStep::MasterOptout);
}
