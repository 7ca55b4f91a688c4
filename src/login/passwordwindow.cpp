/*
 * Lists the saved logins in a modal window, one grid row each with show, edit and remove buttons,
 * followed by the names never to be saved. refreshRows rebuilds the rows from the store on each
 * show, save, toggle and removal. A password appears only for a name in m_shownPasswords and only
 * while m_mayShowPasswords holds. Asking to show one while that is false emits
 * passwordShowRequested, and the caller's showPasswordOf grants it until the window hides. Adding
 * and editing go to a separate PasswordEditWindow.
 */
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
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

PasswordWindow::PasswordWindow(CredentialStore *store, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_store(store),
      editWindow(new PasswordEditWindow(store, parent, Qt::WindowFlags())),
      layout(new QGridLayout),
      scrollArea(new QScrollArea),
      buttonBox(new QGroupBox),
      infoLabel(new QLabel),
      emptyLabel(new QLabel(interfaceText(TextId::NoSavedLogins)))
{
    setWindowTitle(interfaceText(TextId::MyCredentials));
    resize(600, 400);
    buildButtons();

    infoLabel->setText(interfaceText(TextId::SharedComputerHint));
    infoLabel->setAlignment(Qt::AlignCenter);
    scrollArea->setWidgetResizable(true);
    emptyLabel->setObjectName(QStringLiteral("noSavedLoginsLabel"));
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    // Stays hidden until refreshRows decides between it and the list.
    emptyLabel->hide();

    // One of the two shows: the saved logins, or the line that there are none.
    layout->addWidget(scrollArea, 0, 0);
    // Both share cell (0, 0), and refreshRows shows only one of them.
    layout->addWidget(emptyLabel, 0, 0);
    layout->addWidget(infoLabel, 1, 0);
    layout->addWidget(buttonBox, 2, 0);
    layout->setSpacing(20);
    setLayout(layout);
    setModal(true);
    connect(editWindow, &PasswordEditWindow::saved, this, &PasswordWindow::refreshRows);
}

PasswordWindow::~PasswordWindow()
{
    // The QPointer reads null when the editor has already gone with its parent, and deleting null
    // does nothing.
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
    // Close is the default, so Enter closes rather than adding or deleting.
    closeButton->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(addButton, 1, Qt::AlignCenter);
    row->addWidget(setPrimaryButton, 1, Qt::AlignCenter);
    row->addWidget(removeAllButton, 1, Qt::AlignCenter);
    row->addWidget(closeButton, 1, Qt::AlignCenter);
    buttonBox->setLayout(row);

    connect(addButton, &QPushButton::clicked, this, &PasswordWindow::addCredentials);
    // Forwarded as a signal: the window itself does nothing on this button.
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
    // Logins that cannot be read are still saved: only no stored entry at all is "none yet".
    const bool none = m_store->logins().isEmpty() && m_store->storedLoginCount() == 0
                      && m_store->neverSavedNames().isEmpty();
    scrollArea->setVisible(!none);
    emptyLabel->setVisible(none);
}

QWidget *PasswordWindow::buildRows()
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(20);
    const QList<Login> list = m_store->logins();
    int row = 0;
    for (const Login &pair : list) {
        auto *userName = new QLabel(pair.userName);
        userName->setTextFormat(Qt::PlainText);
        userName->setMinimumWidth(160);
        // Both must hold; hideEvent clears both.
        const bool shown = m_mayShowPasswords && m_shownPasswords.contains(pair.userName);
        auto *password = new QLabel(shown ? pair.password : QStringLiteral("********"));
        password->setTextFormat(Qt::PlainText);
        password->setMinimumWidth(120);
        if (shown)
            password->setTextInteractionFlags(Qt::TextSelectableByMouse);

        auto *showButton = new QPushButton(interfaceText(shown ? TextId::HidePassword : TextId::ShowPassword));
        showButton->setObjectName(QStringLiteral("showPasswordButton"));
        auto *editButton = new QPushButton(interfaceText(TextId::Edit));
        auto *removeButton = new QPushButton(interfaceText(TextId::Remove));
        grid->addWidget(userName, row, 0);
        grid->addWidget(password, row, 1);
        grid->addWidget(showButton, row, 2);
        grid->addWidget(editButton, row, 3);
        grid->addWidget(removeButton, row, 4);
        ++row;

        const QString name = pair.userName;
        connect(showButton, &QPushButton::clicked, this, [this, name] { togglePassword(name); });
        connect(editButton, &QPushButton::clicked, this, [this, pair] { editCredential(pair.userName, pair.password); });
        // The label goes to removeLogin rather than the name; the name is read from it after the
        // confirmation, and nothing happens if the label has gone meanwhile.
        connect(removeButton, &QPushButton::clicked, this, [this, userName] { removeLogin(userName); });
    }
    // The names never to be saved, after the logins; removing one lets the launcher offer to save
    // that account's login again, so it needs no confirmation.
    for (const QString &name : m_store->neverSavedNames()) {
        auto *userName = new QLabel(name);
        userName->setTextFormat(Qt::PlainText);
        auto *state = new QLabel(interfaceText(TextId::NeverSavedLogin));
        state->setObjectName(QStringLiteral("neverSavedLabel"));
        auto *removeButton = new QPushButton(interfaceText(TextId::Remove));
        removeButton->setObjectName(QStringLiteral("removeNeverSavedButton"));
        grid->addWidget(userName, row, 0);
        grid->addWidget(state, row, 1);
        grid->addWidget(removeButton, row, 4);
        ++row;
        connect(removeButton, &QPushButton::clicked, this, [this, name] {
            m_store->removeNeverSaved(name);
            refreshRows();
        });
    }
    // Column 1 takes the spare width, and the stretching row after the last one keeps the rows at
    // the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    content->setLayout(grid);
    return content;
}

void PasswordWindow::togglePassword(const QString &userName)
{
    // A shown password is hidden again without any check.
    if (m_shownPasswords.contains(userName)) {
        m_shownPasswords.remove(userName);
        refreshRows();
    } else if (m_mayShowPasswords) {
        showPasswordOf(userName);
    } else {
        // Not allowed yet: whoever handles the signal decides, and calls showPasswordOf once
        // access is granted.
        emit passwordShowRequested(userName);
    }
}

void PasswordWindow::showPasswordOf(const QString &userName)
{
    // One grant lets every password be shown until the window hides.
    m_mayShowPasswords = true;
    m_shownPasswords.insert(userName);
    refreshRows();
}

void PasswordWindow::hidePrimaryPasswordHint()
{
    infoLabel->hide();
    setPrimaryButton->hide();
}

void PasswordWindow::showEvent(QShowEvent *event)
{
    refreshRows();
    const bool hasPrimary = m_store->primaryPassword().isSet();
    // The hint and the set button show only while no primary password is set.
    infoLabel->setVisible(!hasPrimary);
    setPrimaryButton->setVisible(!hasPrimary);
    // Focus starts on Close, not on a row's button.
    closeButton->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void PasswordWindow::closeEvent(QCloseEvent *event)
{
    // Only hides; hideEvent then drops the permission to show passwords.
    hide();
    event->accept();
}

void PasswordWindow::hideEvent(QHideEvent *event)
{
    // Whoever opens the window next asks again.
    m_mayShowPasswords = false;
    m_shownPasswords.clear();
    QDialog::hideEvent(event);
}

void PasswordWindow::addCredentials()
{
    // The editor may already be gone with its parent.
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
    // The label is checked after the confirmation, because it may have gone while the question was
    // open.
    if (!CredentialMessages::confirmRemoval(this, interfaceText(TextId::Confirm), interfaceText(TextId::AreYouSure))
        || !label)
        return;
    // A failure is reported, and the rows are rebuilt either way.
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
    // The rows then show whatever the store holds afterwards.
    refreshRows();
}
