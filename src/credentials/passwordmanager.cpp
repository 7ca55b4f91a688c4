/*
 * Keeps a per-game table of (user name, password) pairs in memory and in QSettings, enciphering
 * passwords through the key manager on save and deciphering them on load. Changes read first and
 * write second: refreshFromStore reloads the table, the change is made in memory, then
 * saveCredentials rewrites the settings. A login submitted by the page waits as a pending pair
 * until access is granted and storePendingLogin stores it. Page scripts go through runPageScript,
 * which acts only on the attached LauncherWindow's current tab while it is on the game site.
 */
#include "credentials/passwordmanager.h"

#include "config/launcherconfig.h"
#include "credentials/credentialarray.h"
#include "credentials/credentialkeymanager.h"
#include "credentials/credentialsettingskeys.h"
#include "credentials/loginmenuwindow.h"
#include "credentials/passwordhelper.h"
#include "credentials/passwordwindow.h"
#include "credentials/primarypassworddialogs.h"
#include "integration/gamesite.h"
#include "texts/interfacetext.h"
#include "window/launcherwindow.h"
#include "browser/webview.h"

#include <QApplication>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSettings>

using namespace CredentialSettings;

// Static, so one flag serves every store, including stores that tests build.
bool PasswordManager::loginSavePending = false;

namespace {
// Passed on reparenting so the password window and the primary password dialogs stay fixed-size
// dialogs with only a close button.
const Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
                                     | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

// A JavaScript string literal for any text: JSON, plus the characters that JSON leaves raw but
// that end a script element ("<") or a line in older JavaScript engines (U+2028, U+2029).
QString scriptStringLiteral(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
    literal.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}
} // namespace

PasswordManager *PasswordManager::instance()
{
    // Built on first call and destroyed after main returns, which is why the destructor checks for
    // an application object.
    static PasswordManager store;
    return &store;
}

PasswordManager::PasswordManager()
{
    m_pageBridge = new PasswordHelper(this);
    m_keyManager = new CredentialKeyManager(this);
    m_primaryPasswordDialogs = new PrimaryPasswordDialogs(this);
    m_loginMenu = new LoginMenuWindow(this);
    m_passwordWindow = new PasswordWindow(this);
}

PasswordManager::~PasswordManager()
{
    // The launcher's store goes at process exit, after the application object: its widgets are
    // gone with the main window by then and must not be touched.
    if (QCoreApplication::instance()) {
        delete m_loginMenu.data();
        delete m_passwordWindow.data();
        delete m_primaryPasswordDialogs;
    }
    // The key manager is not a widget, so it is deleted whether or not the application object
    // still exists.
    delete m_keyManager;
}

void PasswordManager::attachToWindow(QWidget *window)
{
    m_window = window;
    if (m_loginMenu)
        m_loginMenu->setParent(window);
    // QWidget::setParent without flags resets the window flags, so the password window gets
    // kDialogFlags to stay a dialog.
    if (m_passwordWindow)
        m_passwordWindow->setParent(window, kDialogFlags);
    m_primaryPasswordDialogs->reparent(window, kDialogFlags);

    QSettings settings;
    // Runs on every attach; removing a key that is absent changes nothing.
    for (const QString &key : ObsoleteKeys)
        settings.remove(key);
}

QString PasswordManager::currentGameName() const
{
    return LauncherConfig::instance()->gameConfig.gameName();
}

void PasswordManager::hideLoginMenu()
{
    if (m_loginMenu)
        m_loginMenu->hide();
}

int PasswordManager::loadCredentials(bool decrypt)
{
    // On a decrypt error the early return leaves the table holding only what was read so far;
    // refreshFromStore puts the old table back.
    m_credentials.clear();
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    const QStringList games = settings.childGroups();
    for (const QString &game : games) {
        const int size = credentialArraySize(settings, game);
        settings.beginReadArray(game);
        QList<Credential> &list = m_credentials[game];
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            const QString userName = settings.value(UserNameKey).toString();
            QString password;
            // With decrypt false only user names are read and every password stays empty.
            if (decrypt) {
                password = m_keyManager->decrypt(settings.value(PasswordKey).toString());
                if (const int error = m_keyManager->lastError())
                    return error;
            }
            list.append(Credential(userName, password));
        }
        settings.endArray();
    }
    settings.endGroup();
    return 0;
}

void PasswordManager::saveCredentials(const QString &gameName)
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    // An empty key removes everything under the group before gameName's array is written.
    settings.remove(QString());
    settings.beginWriteArray(gameName);
    const QList<Credential> list = m_credentials.value(gameName);
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(UserNameKey, list.at(i).first);
        settings.setValue(PasswordKey, m_keyManager->encrypt(list.at(i).second));
    }
    settings.endArray();
    settings.endGroup();

    settings.beginGroup(VerifierGroup);
    // The verifier is rewritten under the current key on every save.
    settings.setValue(VerifierKey, m_keyManager->encrypt(VerifierText));
    settings.endGroup();
}

int PasswordManager::refreshFromStore()
{
    // Example: the first game deciphers, the second fails; loadCredentials returns with only the
    // first loaded, and the copy taken here replaces that partial table.
    const auto previous = m_credentials;
    const int error = loadCredentials(true);
    if (error != 0) {
        m_credentials = previous;
        qWarning("Stored credentials could not be read; they are left unchanged.");
    }
    return error;
}

QList<Credential> PasswordManager::credentials() const
{
    return m_credentials.value(currentGameName());
}

bool PasswordManager::findCredential(const QString &gameName, Credential &pair) const
{
    // pair is in and out: its first field is the name sought; the first entry with that name
    // replaces it, and with no match it is left untouched.
    const QList<Credential> list = m_credentials.value(gameName);
    for (const Credential &entry : list) {
        if (entry.first == pair.first) {
            pair = entry;
            return true;
        }
    }
    return false;
}

Credential PasswordManager::credentialFor(const QString &gameName, const QString &userName)
{
    hideLoginMenu();
    Credential pair(userName, QString());
    if (userName.isEmpty())
        return pair;
    // Nothing loads the stored logins at start, so a name typed on a fresh run would otherwise
    // get an empty password. Without the primary password the passwords cannot be read yet.
    if (!hasPrimaryPassword() || isUnlocked())
        refreshFromStore();
    findCredential(gameName, pair);
    return pair;
}

int PasswordManager::addCredential(const QString &userName, const QString &password)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    // Appended at the end even when the name is already listed; findCredential then still returns
    // the earlier entry.
    m_credentials[game].append(Credential(userName, password));
    saveCredentials(game);
    return 0;
}

int PasswordManager::removeCredential(const QString &userName)
{
    if (const int error = refreshFromStore())
        return error;
    const QString game = currentGameName();
    QList<Credential> list = m_credentials.value(game);
    // Only the first entry with that name goes; with no match the list is saved back unchanged.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == userName) {
            list.removeAt(i);
            break;
        }
    }
    // This empties the table and the pending pair too, so the edited list is put back before
    // saving.
    clearAllCredentials();
    m_credentials.insert(game, list);
    saveCredentials(game);
    return 0;
}

void PasswordManager::clearAllCredentials()
{
    QSettings settings;
    settings.beginGroup(CredentialsGroup);
    settings.remove(QString());
    settings.endGroup();
    settings.beginGroup(VerifierGroup);
    settings.remove(QString());
    settings.endGroup();
    m_pendingUsername.clear();
    m_pendingPassword.clear();
    m_credentials.clear();
}

void PasswordManager::submitLogin(const QString &userName, const QString &password)
{
    m_pendingUsername = userName;
    m_pendingPassword = password;
    // Nothing goes forward unless both fields are filled, the page has reported its remember check
    // box and remembering is on.
    if (userName.isEmpty() || password.isEmpty() || !m_rememberCheckBoxSeen || !rememberCredentials())
        return;
    const QUrl submittedFrom = currentPageUrl();
    // skipFirstUsePrompt is false, so without a primary password the offer to set one comes first;
    // cancelling does nothing.
    requestAccess(
        [this, submittedFrom] {
            loginSavePending = true;
            // While the first-use prompt or the primary password dialog was open the site has
            // usually moved on to its internal page already, and that URL change found nothing
            // pending: save now instead of waiting for a second internal page.
            const QUrl now = currentPageUrl();
            // Example: submitted on the login page and now on an address containing internal, it
            // is saved at once; still on the same address, only the flag is set.
            if (now != submittedFrom && now.toDisplayString().contains(QLatin1String("internal"))) {
                loginSavePending = false;
                storePendingLogin(currentGameName());
            }
        },
        [] {}, false);
}

WebView *PasswordManager::currentView() const
{
    auto *launcherWindow = qobject_cast<LauncherWindow *>(m_window.data());
    // Null unless the attached window is a LauncherWindow, and null once that window is destroyed.
    return launcherWindow ? launcherWindow->currentTab() : nullptr;
}

QUrl PasswordManager::currentPageUrl() const
{
    WebView *view = currentView();
    return view ? view->url() : QUrl();
}

int PasswordManager::storePendingLogin(const QString &gameName)
{
    // The pending pair may have been cleared since the submit (the credentials editor does that);
    // a login without a user name is never stored.
    if (m_pendingUsername.isEmpty()) {
        m_pendingPassword.clear();
        return 0;
    }
    int error = refreshFromStore();
    if (error == 0) {
        const QList<Credential> list = m_credentials.value(gameName);
        // A name already stored for gameName is not stored again, so a new password for it does
        // not replace the saved one.
        const bool known = std::any_of(list.cbegin(), list.cend(), [this](const Credential &entry) {
            return entry.first == m_pendingUsername;
        });
        if (!known) {
            const QString game = currentGameName();
            m_credentials[game].append(Credential(m_pendingUsername, m_pendingPassword));
            saveCredentials(game);
        }
    }
    // Cleared on a read error too, so a failed store is not retried with the same pair.
    m_pendingUsername.clear();
    m_pendingPassword.clear();
    return error;
}

void PasswordManager::requestAccess(const Action &onGranted, const Action &onCancel, bool skipFirstUsePrompt)
{
    // With a primary password: granted at once when unlocked, else after the password dialog.
    // Without one: at once when skipFirstUsePrompt is set, else after the offer to set one, which
    // gets no cancel action.
    if (hasPrimaryPassword()) {
        if (m_unlocked)
            onGranted();
        else
            m_primaryPasswordDialogs->askPrimaryPassword(onGranted, onCancel);
    } else if (skipFirstUsePrompt) {
        onGranted();
    } else {
        m_primaryPasswordDialogs->offerPrimaryPassword(onGranted);
    }
}

void PasswordManager::showPasswordWindow()
{
    hideLoginMenu();
    // Unlocked skips requestAccess; otherwise, without a primary password, the window opens with
    // no offer to set one.
    if (m_unlocked)
        openPasswordWindow();
    else
        requestAccess([this] { openPasswordWindow(); }, Action(), true);
}

void PasswordManager::openPasswordWindow()
{
    if (!m_passwordWindow)
        return;
    // On failure the window is still shown, holding what was read before the error.
    if (loadCredentials(true) != 0) {
        QMessageBox::critical(nullptr, interfaceText(67), interfaceText(68));
        // The modal message box runs an event loop in which the main window, and with it this
        // window, may be destroyed.
        if (!m_passwordWindow)
            return;
    }
    m_passwordWindow->show();
}

void PasswordManager::showPrimaryPasswordSettings()
{
    hideLoginMenu();
    if (hasPrimaryPassword())
        m_primaryPasswordDialogs->showManage();
    else
        m_primaryPasswordDialogs->showSet([] {}, Action());
}

int PasswordManager::removePrimaryPassword()
{
    // The flag follows the key: if the logins cannot be re-enciphered, the primary password stays.
    const int error = m_keyManager->restoreDefaultKey();
    if (error == 0)
        setHasPrimaryPassword(false);
    return error;
}

bool PasswordManager::hasPrimaryPassword() const
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    // An absent key reads as false: no primary password until one is set.
    const bool value = settings.value(PrimaryPasswordKey, false).toBool();
    settings.endGroup();
    return value;
}

void PasswordManager::setHasPrimaryPassword(bool value)
{
    QSettings settings;
    settings.beginGroup(PrimaryPasswordGroup);
    settings.setValue(PrimaryPasswordKey, value);
    settings.endGroup();
}

bool PasswordManager::rememberCredentials() const
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    // An absent key reads as true: remembering is on until switched off.
    const bool value = settings.value(RememberKey, true).toBool();
    settings.endGroup();
    return value;
}

void PasswordManager::setRememberCredentials(bool value)
{
    QSettings settings;
    settings.beginGroup(RememberGroup);
    settings.setValue(RememberKey, value);
    settings.endGroup();
}

void PasswordManager::showLoginMenu(double left, double top, double width)
{
    if (m_loginMenu)
        m_loginMenu->popupAt(left, top, width);
}

QString PasswordManager::loginFormScript(const QString &userName, const QString &password)
{
    // Both values go through scriptStringLiteral, so quotes, backslashes and < in them cannot end
    // the string or the script element.
    return QStringLiteral("$('#vxgcl_login_form_username').val(%1); $('#vxgcl_login_form_password').val(%2);")
        .arg(scriptStringLiteral(userName), scriptStringLiteral(password));
}

QString PasswordManager::rememberCheckBoxScript(bool checked)
{
    return checked ? QStringLiteral("$('.vxgcl_remember_me_checkbox').attr('checked', true);")
                   : QStringLiteral("$('.vxgcl_remember_me_checkbox').attr('checked', false);");
}

void PasswordManager::fillLoginForm(const QString &userName, const QString &password)
{
    runPageScript(loginFormScript(userName, password));
}

void PasswordManager::setPageRememberCheckBox(bool checked)
{
    runPageScript(rememberCheckBoxScript(checked));
}

void PasswordManager::runPageScript(const QString &script)
{
    WebView *view = currentView();
    // Without a view or page the script is dropped without a warning.
    if (!view || !view->page())
        return;
    // The address is checked when the script runs, not when it was built, so a tab that has left
    // the game site gets nothing.
    if (!isGameSiteUrl(view->page()->url())) {
        qWarning("Login form script refused: the current page is not on the game site.");
        return;
    }
    // World id 0 is the page's main world, where the page's own scripts and globals are visible.
    view->page()->runJavaScript(script, 0);
}

LoginMenuWindow *PasswordManager::loginMenu() const
{
    // Null once the main window has destroyed the menu.
    return m_loginMenu;
}

PasswordWindow *PasswordManager::passwordWindow() const
{
    return m_passwordWindow;
}

// Calling this slot has no effect.
void PasswordManager::visualStudioIsAwesome()
{
}
