#include "login/passwordwindow.h"

#include "login/credentialmessages.h"
#include "credentials/credentialstore.h"
#include "login/passwordeditwindow.h"
#include "login/passworddialogparts.h"
#include "texts/interfacetext.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

PasswordWindow::PasswordWindow(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_store(store),
      editWindow(new PasswordEditWindow(store, parent, Qt::WindowFlags())),
      layout(new QGridLayout),
      scrollArea(new QScrollArea),
      buttonBox(new QGroupBox),
      infoLabel(new QLabel)
{
    setWindowTitle(interfaceText(TextId::MyCredentials));
    resize(600, 400);
    buildButtons();

    infoLabel->setText(interfaceText(TextId::SharedComputerHint));
    infoLabel->setAlignment(Qt::AlignCenter);
    scrollArea->setWidgetResizable(true);

    layout->addWidget(scrollArea, 0, 0);
    layout->addWidget(infoLabel, 1, 0);
    layout->addWidget(buttonBox, 2, 0);
    layout->setSpacing(20);
    setLayout(layout);
    setModal(true);
    connect(editWindow, &PasswordEditWindow::saved, this, &PasswordWindow::refreshRows);
}

PasswordWindow::~PasswordWindow()
{
    delete editWindow.data();
}

void PasswordWindow::buildButtons()
{
    addButton = new QPushButton(interfaceText(TextId::AddCredentials));
    setPrimaryButton = new QPushButton(interfaceText(TextId::SetPrimaryPasswordAction));
    // Also the way to start over when the saved logins cannot be read any more.
    removeAllButton = new QPushButton(interfaceText(TextId::DeleteSavedPasswords));
    removeAllButton->setObjectName(QStringLiteral("removeAllButton"));
    PasswordDialogParts::keepOffTheKeyboard(removeAllButton);
    closeButton = new QPushButton(interfaceText(TextId::Close));
    closeButton->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(addButton, 1, Qt::AlignCenter);
    row->addWidget(setPrimaryButton, 1, Qt::AlignCenter);
    row->addWidget(removeAllButton, 1, Qt::AlignCenter);
    row->addWidget(closeButton, 1, Qt::AlignCenter);
    buttonBox->setLayout(row);

    connect(addButton, &QPushButton::clicked, this, &PasswordWindow::addCredentials);
    connect(setPrimaryButton, &QPushButton::clicked, this, &PasswordWindow::primaryPasswordRequested);
    connect(removeAllButton, &QPushButton::clicked, this, &PasswordWindow::removeAllCredentials);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void PasswordWindow::refreshRows()
{
    // Rows are rebuilt from inside their own buttons' clicked signals: the old content must
    // outlive the emission, so it is taken out and deleted later.
    if (QWidget *old = scrollArea->takeWidget())
        old->deleteLater();
    scrollArea->setWidget(buildRows());
}

QWidget *PasswordWindow::buildRows()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    const QList<Login> list = m_store->logins();
    for (const Login &pair : list) {
        auto *userName = new QLabel(pair.userName);
        userName->setTextFormat(Qt::PlainText);
        userName->setMinimumSize(220, 20);
        userName->setMaximumSize(220, 20);
        auto *row = new QHBoxLayout;
        row->addWidget(userName);
        row->addWidget(new QLabel(QStringLiteral("********")));

        auto *editButton = new QPushButton(interfaceText(TextId::Edit));
        auto *removeButton = new QPushButton(interfaceText(TextId::Remove));
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addWidget(editButton);
        buttons->addWidget(removeButton);
        row->addLayout(buttons);
        row->setSpacing(60);
        column->addLayout(row);

        connect(editButton, &QPushButton::clicked, this, [this, pair] { editCredential(pair.userName, pair.password); });
        connect(removeButton, &QPushButton::clicked, this, [this, userName] { removeLogin(userName); });
    }
    content->setLayout(column);
    return content;
}

void PasswordWindow::hidePrimaryPasswordHint()
{
    infoLabel->hide();
    setPrimaryButton->hide();
}

void PasswordWindow::showEvent(QShowEvent *event)
{
    refreshRows();
    const bool hasPrimary = m_store->hasPrimaryPassword();
    infoLabel->setVisible(!hasPrimary);
    setPrimaryButton->setVisible(!hasPrimary);
    closeButton->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void PasswordWindow::closeEvent(QCloseEvent *event)
{
    hide();
    event->accept();
}

void PasswordWindow::addCredentials()
{
    if (editWindow)
        editWindow->openFor(interfaceText(TextId::AddCredentials), QString(), QString(), QString());
}

void PasswordWindow::editCredential(const QString &userName, const QString &password)
{
    if (editWindow)
        editWindow->openFor(interfaceText(TextId::EditTitle), userName, password, interfaceText(TextId::Save));
}

void PasswordWindow::removeLogin(QLabel *userNameLabel)
{
    const QPointer<QLabel> label(userNameLabel);
    if (!CredentialMessages::confirmRemoval(this, interfaceText(TextId::Confirm), interfaceText(TextId::AreYouSure))
        || !label)
        return;
    if (const int result = m_store->removeLogin(label->text()))
        CredentialMessages::showSaveFailed(this, result);
    refreshRows();
}

void PasswordWindow::removeAllCredentials()
{
    if (!CredentialMessages::confirmRemoval(this, interfaceText(TextId::DeleteSavedPasswords),
                                            interfaceText(TextId::DeleteAllConfirm)))
        return;
    m_store->clearAllLogins();
    refreshRows();
}
