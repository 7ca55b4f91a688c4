/*
 * Runs the primary-password prompt. The constructor builds the prompt, field, forgot link and
 * buttons in four steps, and execEmpty() opens it modally with an empty field. OK hands the typed
 * password to DerivationProgress, which blocks input while it is checked. A match closes the
 * dialog and emits passwordAccepted, and a failure leaves it open with the reason. The forgot link
 * only emits forgotRequested for the owner to act on.
 */
#include "login/enterprimarypassworddialog.h"

#include "credentials/credentialstore.h"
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

EnterPrimaryPasswordDialog::EnterPrimaryPasswordDialog(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_store(store)
    , m_progress(this)
{
    // Fields and buttons must exist before createLayout places them and createConnections wires
    // them.
    createFields();
    createButtons();
    createLayout();
    createConnections();
}

void EnterPrimaryPasswordDialog::createFields()
{
    m_promptLabel = new QLabel(interfaceText(TextId::EnterPrimaryPasswordPrompt));
    m_promptLabel->setObjectName(QStringLiteral("enterPromptLabel"));
    m_errorLabel = createErrorLabel(QStringLiteral("enterErrorLabel"));
    m_edit = createPasswordEdit(QStringLiteral("enterEdit"), interfaceText(TextId::EnterPrimaryPassword));
}

void EnterPrimaryPasswordDialog::createButtons()
{
    m_forgotButton = createButton(QStringLiteral("forgotButton"), interfaceText(TextId::ForgotPrimaryPasswordLink));
    m_forgotButton->setFlat(true);
    m_forgotButton->setStyleSheet(QStringLiteral(
        "QPushButton  { color : blue; } QPushButton:hover {  color: blue; text-decoration: underline; }"));
    m_okButton = createButton(QStringLiteral("enterOkButton"), interfaceText(TextId::Ok));
    m_cancelButton = createButton(QStringLiteral("enterCancelButton"), interfaceText(TextId::Cancel));
    m_okButton->setDefault(true);
    // The way to the reset, which deletes every saved login.
    keepOffTheKeyboard(m_forgotButton);
}

void EnterPrimaryPasswordDialog::createLayout()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(m_promptLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_edit);
    layout->addWidget(m_forgotButton, 0, Qt::AlignRight);
    layout->addWidget(m_errorLabel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    finishDialog(this, interfaceText(TextId::PasswordRequired), layout, m_progress, buttons);
}

void EnterPrimaryPasswordDialog::createConnections()
{
    connect(m_okButton, &QPushButton::clicked, this, &EnterPrimaryPasswordDialog::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_forgotButton, &QPushButton::clicked, this, &EnterPrimaryPasswordDialog::forgotRequested);
}

void EnterPrimaryPasswordDialog::execEmpty()
{
    const QPointer<EnterPrimaryPasswordDialog> alive(this);
    m_edit->clear();
    exec();
    // The dialog may be deleted while exec() runs, for example by a slot of its signals, so
    // nothing of it is touched then.
    if (!alive)
        return;
    m_errorLabel->clear();
    // Clears the last error and puts focus back in the field for the next opening.
    m_okButton->setFocus(Qt::OtherFocusReason);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void EnterPrimaryPasswordDialog::okClicked()
{
    const QString password = m_edit->text();
    const int result = m_progress.verifyPrimaryPassword(m_store, password);
    // -1 means the dialog went away during the check, so none of its members may be used.
    if (result < 0)
        return;
    // 0 is a match; a positive code is a failure whose text unlockFailureText picks.
    if (result == 0) {
        close();
        emit passwordAccepted();
    } else {
        m_errorLabel->setText(unlockFailureText(result));
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
    }
    // Counted after every finished check, accepted or not.
    Tracking::instance()->addFunnelEvent(FunnelStep::MasterSelected);
}
