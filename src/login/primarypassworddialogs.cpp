#include "login/primarypassworddialogs.h"

#include "credentials/credentialstore.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kErrorStyle = QStringLiteral("QLabel { color : red; }");

QLabel *createErrorLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setStyleSheet(kErrorStyle);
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

// A working text and a busy bar, hidden until a derivation runs.
void addBusyRow(QVBoxLayout *layout)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("workingLabel"));
    label->setVisible(false);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("busyBar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setVisible(false);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(bar);
}

void finishDialog(QDialog *dialog, const QString &title, QVBoxLayout *layout, QHBoxLayout *buttons)
{
    dialog->setWindowTitle(title);
    dialog->resize(400, 200);
    addBusyRow(layout);
    layout->addLayout(buttons);
    dialog->setModal(true);
    dialog->setLayout(layout);
}
} // namespace

PrimaryPasswordDialogs::PrimaryPasswordDialogs(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : m_store(store),
      setDialog(new QDialog(parent, flags)),
      enterDialog(new QDialog(parent, flags)),
      manageDialog(new QDialog(parent, flags))
{
    buildSetDialog();
    buildEnterDialog();
    buildManageDialog();
    callbackReplaced = false;
}

PrimaryPasswordDialogs::~PrimaryPasswordDialogs()
{
    if (QCoreApplication::instance()) {
        delete setDialog.data();
        delete enterDialog.data();
        delete manageDialog.data();
    }
}

void PrimaryPasswordDialogs::buildSetDialog()
{
    setInfoLabel = new QLabel(interfaceText(TextId::SetPrimaryPasswordInfo));
    setInfoLabel->setObjectName(QStringLiteral("setInfoLabel"));
    setErrorLabel = createErrorLabel(QStringLiteral("setErrorLabel"));
    setNewEdit = createPasswordEdit(QStringLiteral("setNewEdit"), interfaceText(TextId::NewPrimaryPassword));
    setConfirmEdit = createPasswordEdit(QStringLiteral("setConfirmEdit"), interfaceText(TextId::ConfirmPrimaryPassword));
    setButton = createButton(QStringLiteral("setButton"), interfaceText(TextId::Set));
    setCancelButton = createButton(QStringLiteral("setCancelButton"), interfaceText(TextId::SetCancel));
    setButton->setDefault(true);

    auto *layout = new QVBoxLayout;
    layout->addWidget(setInfoLabel, 0, Qt::AlignHCenter);
    layout->addWidget(setNewEdit);
    layout->addWidget(setConfirmEdit);
    layout->addWidget(setErrorLabel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(setCancelButton);
    buttons->addWidget(setButton);
    finishDialog(setDialog, interfaceText(TextId::SetPrimaryPasswordTitle), layout, buttons);

    QObject::connect(setButton, &QPushButton::clicked, setDialog, [this] { onSetClicked(); });
    QObject::connect(setCancelButton, &QPushButton::clicked, setDialog, [this] { onSetCancelClicked(); });
}

void PrimaryPasswordDialogs::buildEnterDialog()
{
    enterPromptLabel = new QLabel(interfaceText(TextId::EnterPrimaryPasswordPrompt));
    enterPromptLabel->setObjectName(QStringLiteral("enterPromptLabel"));
    enterErrorLabel = createErrorLabel(QStringLiteral("enterErrorLabel"));
    enterEdit = createPasswordEdit(QStringLiteral("enterEdit"), interfaceText(TextId::EnterPrimaryPassword));
    forgotButton = createButton(QStringLiteral("forgotButton"), interfaceText(TextId::ForgotPrimaryPasswordLink));
    forgotButton->setFlat(true);
    forgotButton->setStyleSheet(QStringLiteral(
        "QPushButton  { color : blue; } QPushButton:hover {  color: blue; text-decoration: underline; }"));
    enterOkButton = createButton(QStringLiteral("enterOkButton"), interfaceText(TextId::Ok));
    enterCancelButton = createButton(QStringLiteral("enterCancelButton"), interfaceText(TextId::Cancel));
    enterOkButton->setDefault(true);

    auto *layout = new QVBoxLayout;
    layout->addWidget(enterPromptLabel, 0, Qt::AlignHCenter);
    layout->addWidget(enterEdit);
    layout->addWidget(forgotButton, 0, Qt::AlignRight);
    layout->addWidget(enterErrorLabel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(enterCancelButton);
    buttons->addWidget(enterOkButton);
    finishDialog(enterDialog, interfaceText(TextId::PasswordRequired), layout, buttons);

    QObject::connect(enterOkButton, &QPushButton::clicked, enterDialog, [this] { onEnterOkClicked(); });
    QObject::connect(enterCancelButton, &QPushButton::clicked, enterDialog, &QDialog::close);
    QObject::connect(forgotButton, &QPushButton::clicked, enterDialog, [this] { onForgotClicked(); });
}

void PrimaryPasswordDialogs::buildManageDialog()
{
    manageCurrentEdit = createPasswordEdit(QStringLiteral("manageCurrentEdit"), interfaceText(TextId::EnterPrimaryPassword));
    manageCurrentErrorLabel = createErrorLabel(QStringLiteral("manageCurrentErrorLabel"));
    manageNewEdit = createPasswordEdit(QStringLiteral("manageNewEdit"), interfaceText(TextId::NewPrimaryPassword));
    manageConfirmEdit = createPasswordEdit(QStringLiteral("manageConfirmEdit"), interfaceText(TextId::ConfirmPrimaryPassword));
    manageNewErrorLabel = createErrorLabel(QStringLiteral("manageNewErrorLabel"));
    for (QLineEdit *edit : {manageCurrentEdit, manageNewEdit, manageConfirmEdit})
        edit->setFixedWidth(400);
    removeButton = createButton(QStringLiteral("removeButton"), interfaceText(TextId::RemovePrimaryPassword));
    changeButton = createButton(QStringLiteral("changeButton"), interfaceText(TextId::ChangePrimaryPassword));
    manageCloseButton = createButton(QStringLiteral("manageCloseButton"), interfaceText(TextId::Close));
    manageCloseButton->setDefault(true);

    auto *layout = new QVBoxLayout;
    layout->addWidget(manageCurrentEdit, 0, Qt::AlignCenter);
    layout->addWidget(manageCurrentErrorLabel, 0, Qt::AlignCenter);
    layout->addWidget(manageNewEdit, 0, Qt::AlignCenter);
    layout->addWidget(manageConfirmEdit, 0, Qt::AlignCenter);
    layout->addWidget(manageNewErrorLabel, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addWidget(removeButton);
    buttons->addWidget(changeButton);
    buttons->addWidget(manageCloseButton);
    finishDialog(manageDialog, interfaceText(TextId::ManagePrimaryPassword), layout, buttons);

    QObject::connect(changeButton, &QPushButton::clicked, manageDialog, [this] { onChangeClicked(); });
    QObject::connect(removeButton, &QPushButton::clicked, manageDialog, [this] { onRemoveClicked(); });
    QObject::connect(manageCloseButton, &QPushButton::clicked, manageDialog, &QDialog::close);
}

void PrimaryPasswordDialogs::reparent(QWidget *parent, Qt::WindowFlags flags)
{
    for (QDialog *dialog : {setDialog.data(), enterDialog.data(), manageDialog.data()}) {
        if (dialog)
            dialog->setParent(parent, flags);
    }
}

void PrimaryPasswordDialogs::runPending(Action &action)
{
    if (!action)
        return;
    callbackReplaced = false;
    const Action current = action;  // the action may store a new one in its own slot
    current();
    if (!callbackReplaced)
        action = Action();
}

int PrimaryPasswordDialogs::runBusy(QDialog *dialog, const QString &workingText, const Start &start)
{
    const QPointer<QDialog> guard(dialog);
    QEventLoop loop;
    int result = -1;
    bool finished = false;
    setBusy(dialog, true, workingText);
    start(&loop, [&](int value) {
        result = value;
        finished = true;
        loop.quit();
    });
    // Input waits, so that nothing is typed or clicked twice while Argon2id runs; painting,
    // timers and the page go on.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!guard)
        return -1;
    setBusy(guard, false);
    return result;
}

void PrimaryPasswordDialogs::setBusy(QDialog *dialog, bool busy, const QString &workingText)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setEnabled(!busy);
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        edit->setEnabled(!busy);
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("workingLabel"))) {
        label->setText(workingText);
        label->setVisible(busy);
    }
    if (auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("busyBar")))
        bar->setVisible(busy);
}

QString PrimaryPasswordDialogs::unlockFailureText(int result)
{
    const CredentialStore::UnlockError error = CredentialStore::unlockError(result);
    qInfo().noquote() << "Saved logins: the primary password did not open them:"
                      << CredentialStore::unlockErrorString(error);
    switch (error) {
    case CredentialStore::UnlockError::WrongPassword:
        return interfaceText(TextId::IncorrectPrimaryPassword);
    case CredentialStore::UnlockError::Damaged:
        // Not "incorrect": that would send the player to the reset, which deletes every login.
        return interfaceText(TextId::SavedLoginsDamaged);
    default:
        return interfaceText(TextId::ErrorLoadingCredentials);
    }
}

void PrimaryPasswordDialogs::recordFunnelStep(const QString &step)
{
    Tracking::instance()->addFunnelEvent(step);
}

void PrimaryPasswordDialogs::askPrimaryPassword(const Action &onGrantedAction, const Action &onCancelAction)
{
    if (!enterDialog)
        return;
    onGranted = onGrantedAction;
    onCancel = onCancelAction;
    callbackReplaced = true;
    enterEdit->clear();
    enterDialog->exec();
    if (!enterDialog)
        return;
    enterErrorLabel->clear();
    enterOkButton->setFocus(Qt::OtherFocusReason);
    enterEdit->setFocus(Qt::OtherFocusReason);
}

void PrimaryPasswordDialogs::showSet(const Action &onDone, const Action &onCancelAction)
{
    if (!setDialog)
        return;
    onGranted = onDone;
    onCancel = onCancelAction;
    callbackReplaced = true;
    setNewEdit->clear();
    setConfirmEdit->clear();
    setDialog->exec();
    if (!setDialog)
        return;
    setErrorLabel->clear();
    setButton->setFocus(Qt::OtherFocusReason);
    setNewEdit->setFocus(Qt::OtherFocusReason);
    setConfirmEdit->deselect();
}

void PrimaryPasswordDialogs::showManage()
{
    if (!manageDialog)
        return;
    manageCurrentEdit->clear();
    manageNewEdit->clear();
    manageConfirmEdit->clear();
    manageCurrentErrorLabel->clear();
    manageNewErrorLabel->clear();
    manageCloseButton->setFocus(Qt::OtherFocusReason);
    manageNewEdit->deselect();
    manageConfirmEdit->deselect();
    manageCurrentEdit->setFocus(Qt::OtherFocusReason);
    manageDialog->show();
}

void PrimaryPasswordDialogs::offerPrimaryPassword(const Action &onGrantedAction)
{
    if (!setDialog)
        return;  // the main window is gone

    if (m_store->storedLoginCount() > 0) {
        onGrantedAction();
        return;
    }

    QMessageBox box;
    box.setFixedSize(400, 200);
    box.setWindowTitle(interfaceText(TextId::RememberMyCredentials));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p align='center'>") + interfaceText(TextId::SaveLoginsInfo) + QStringLiteral("<br>")
                + QStringLiteral("<p align='center'>") + interfaceText(TextId::SharedComputerAdvice) + QStringLiteral("<br>"));
    QPushButton *continueButton = box.addButton(interfaceText(TextId::ContinueWithoutPrimaryPassword), QMessageBox::NoRole);
    QPushButton *setPrimaryButton = box.addButton(interfaceText(TextId::SetPrimaryPasswordButton), QMessageBox::ApplyRole);
    box.setDefaultButton(setPrimaryButton);
    box.exec();

    if (box.clickedButton() == setPrimaryButton) {
        showSet(onGrantedAction, Action());
    } else if (box.clickedButton() == continueButton) {
        box.close();
        onGrantedAction();
    }
}

void PrimaryPasswordDialogs::onSetClicked()
{
    if (setNewEdit->text().isEmpty()) {
        setErrorLabel->setText(interfaceText(TextId::NoPrimaryPasswordEntered));
        return;
    }
    if (setNewEdit->text() != setConfirmEdit->text()) {
        setErrorLabel->setText(interfaceText(TextId::PrimaryPasswordsDoNotMatch));
        return;
    }
    setErrorLabel->clear();
    const QString password = setNewEdit->text();
    const int result = runBusy(setDialog, interfaceText(TextId::ProtectingSavedLogins),
                               [this, password](QObject *context, const CredentialStore::Completion &done) {
                                   m_store->setPrimaryPasswordAsync(password, context, done);
                               });
    if (result < 0)
        return;
    if (result == 0) {
        setDialog->close();
        recordFunnelStep(FunnelStep::MasterOptout);
        runPending(onGranted);
    } else {
        // The saved logins could not be read or written, so nothing was sealed again.
        setErrorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
    }
    recordFunnelStep(FunnelStep::MasterSelected);
}

void PrimaryPasswordDialogs::onSetCancelClicked()
{
    setDialog->close();
    recordFunnelStep(FunnelStep::MasterOptout);
    runPending(onCancel);
    recordFunnelStep(FunnelStep::MasterOptout);
}

void PrimaryPasswordDialogs::onEnterOkClicked()
{
    const QString password = enterEdit->text();
    const int result = runBusy(enterDialog, interfaceText(TextId::CheckingPrimaryPassword),
                               [this, password](QObject *context, const CredentialStore::Completion &done) {
                                   m_store->verifyPrimaryPasswordAsync(password, context, done);
                               });
    if (result < 0)
        return;
    if (result == 0) {
        enterDialog->close();
        runPending(onGranted);
    } else {
        enterErrorLabel->setText(unlockFailureText(result));
        enterEdit->setFocus(Qt::OtherFocusReason);
    }
    recordFunnelStep(FunnelStep::MasterSelected);
}

void PrimaryPasswordDialogs::onForgotClicked()
{
    QMessageBox box;
    box.setWindowTitle(interfaceText(TextId::ForgotPrimaryPasswordTitle));
    box.setFixedWidth(500);
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p align='center'>") + interfaceText(TextId::ResetPrimaryPasswordInfo) + QStringLiteral("<br>")
                + QStringLiteral("<p align='center'> <font color='red'>") + interfaceText(TextId::ResetRemovesLogins)
                + QStringLiteral("</font> <br>") + QStringLiteral("<p align='center'>") + interfaceText(TextId::ProceedQuestion)
                + QStringLiteral("<br>"));
    box.addButton(interfaceText(TextId::No), QMessageBox::NoRole);
    QPushButton *resetButton = box.addButton(interfaceText(TextId::YesReset), QMessageBox::ApplyRole);
    box.setDefaultButton(resetButton);
    box.exec();

    if (box.clickedButton() == resetButton) {
        m_store->resetSavedLogins();
        if (enterDialog)
            enterDialog->close();
    }
    box.close();
}

int PrimaryPasswordDialogs::verifyInManageDialog()
{
    const QString password = manageCurrentEdit->text();
    const int result = runBusy(manageDialog, interfaceText(TextId::CheckingPrimaryPassword),
                               [this, password](QObject *context, const CredentialStore::Completion &done) {
                                   m_store->verifyPrimaryPasswordAsync(password, context, done);
                               });
    if (result > 0)
        manageCurrentErrorLabel->setText(unlockFailureText(result));
    return result;
}

void PrimaryPasswordDialogs::onChangeClicked()
{
    if (verifyInManageDialog() != 0)
        return;
    manageCurrentErrorLabel->clear();
    manageNewErrorLabel->clear();
    if (manageNewEdit->text().isEmpty()) {
        manageNewErrorLabel->setText(interfaceText(TextId::NoPrimaryPasswordEntered));
        return;
    }
    if (manageNewEdit->text() != manageConfirmEdit->text()) {
        manageNewErrorLabel->setText(interfaceText(TextId::PrimaryPasswordsDoNotMatch));
        return;
    }
    manageNewErrorLabel->clear();
    const QString password = manageNewEdit->text();
    const int result = runBusy(manageDialog, interfaceText(TextId::ProtectingSavedLogins),
                               [this, password](QObject *context, const CredentialStore::Completion &done) {
                                   m_store->setPrimaryPasswordAsync(password, context, done);
                               });
    if (result == 0) {
        manageDialog->close();
    } else if (result > 0) {
        manageNewErrorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
    }
}

void PrimaryPasswordDialogs::onRemoveClicked()
{
    if (verifyInManageDialog() != 0)
        return;
    manageCurrentErrorLabel->clear();

    QMessageBox box;
    box.setWindowTitle(interfaceText(TextId::RemovePrimaryPassword));
    box.setText(interfaceText(TextId::RemovePrimaryPasswordWarning));
    box.setFixedWidth(400);
    box.addButton(interfaceText(TextId::Cancel), QMessageBox::NoRole);
    QPushButton *removeIt = box.addButton(interfaceText(TextId::YesRemoveIt), QMessageBox::ApplyRole);
    box.setDefaultButton(removeIt);
    box.exec();

    if (box.clickedButton() == removeIt && manageDialog) {
        const int result = m_store->removePrimaryPassword();
        if (result == 0)
            manageDialog->close();
        else if (result == CredentialStore::SystemStoreUnavailable)
            manageCurrentErrorLabel->setText(interfaceText(TextId::CredentialStoreNotAnswering));
        else
            manageCurrentErrorLabel->setText(interfaceText(TextId::ErrorLoadingCredentials));
    }
    box.close();
}
