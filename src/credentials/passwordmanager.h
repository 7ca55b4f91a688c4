#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class CredentialKeyManager;
class LoginMenuWindow;
class PasswordHelper;
class PasswordWindow;
class PrimaryPasswordDialogs;
class WebView;

using Credential = QPair<QString, QString>;  // (user name, password)

// The process-wide credential store: saved logins per game, enciphered in the settings store,
// under the built-in key or a key derived from the primary password.
//
// The operations that rewrite the stored logins (storePendingLogin, addCredential,
// removeCredential and the key manager's setPrimaryPassword and restoreDefaultKey) first read
// everything stored back under the key in use; when that fails they write nothing and return the
// cipher's error code, so logins that could not be read are never overwritten.
class PasswordManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // The launcher's store. Tests build their own stores with the public constructor.
    static PasswordManager *instance();
    PasswordManager();
    ~PasswordManager() override;

    void attachToWindow(QWidget *window);

    int loadCredentials(bool decrypt);
    void saveCredentials(const QString &gameName);
    // Reloads the table from the settings with decryption; on failure the table stays as it was.
    int refreshFromStore();
    QList<Credential> credentials() const;
    bool findCredential(const QString &gameName, Credential &pair) const;
    Credential credentialFor(const QString &gameName, const QString &userName);
    int addCredential(const QString &userName, const QString &password);
    int removeCredential(const QString &userName);
    void clearAllCredentials();
    void submitLogin(const QString &userName, const QString &password);
    int storePendingLogin(const QString &gameName);
    void requestAccess(const Action &onGranted, const Action &onCancel, bool skipFirstUsePrompt);
    void showPasswordWindow();
    void openPasswordWindow();
    void showPrimaryPasswordSettings();
    int removePrimaryPassword();
    bool hasPrimaryPassword() const;
    void setHasPrimaryPassword(bool value);
    bool rememberCredentials() const;
    void setRememberCredentials(bool value);
    void showLoginMenu(double left, double top, double width);
    void fillLoginForm(const QString &userName, const QString &password);
    void setPageRememberCheckBox(bool checked);

    // The scripts that fillLoginForm and setPageRememberCheckBox run in the page.
    static QString loginFormScript(const QString &userName, const QString &password);
    static QString rememberCheckBoxScript(bool checked);

    PasswordHelper *pageBridge() const { return m_pageBridge; }
    CredentialKeyManager *keyManager() const { return m_keyManager; }
    LoginMenuWindow *loginMenu() const;
    PrimaryPasswordDialogs *primaryPasswordDialogs() const { return m_primaryPasswordDialogs; }
    PasswordWindow *passwordWindow() const;
    QWidget *window() const { return m_window; }

    bool isUnlocked() const { return m_unlocked; }
    void setUnlocked(bool value) { m_unlocked = value; }
    bool rememberCheckBoxSeen() const { return m_rememberCheckBoxSeen; }
    void setRememberCheckBoxSeen(bool value) { m_rememberCheckBoxSeen = value; }

    // Set when a submitted login has been cleared for saving; consumed by the main window's
    // URL-change handler.
    static bool loginSavePending;

public slots:
    void visualStudioIsAwesome();

protected:
    // Runs a script in the main window's current page when that page is on the game's own site.
    virtual void runPageScript(const QString &script);
    // The main window's current view and its address (null / empty without a window or tab).
    WebView *currentView() const;
    QUrl currentPageUrl() const;

private:
    QString currentGameName() const;
    void hideLoginMenu();

    QString m_pendingUsername;
    QString m_pendingPassword;
    QHash<QString, QList<Credential>> m_credentials;
    PasswordHelper *m_pageBridge = nullptr;
    CredentialKeyManager *m_keyManager = nullptr;
    QPointer<QWidget> m_window;
    // These die with the main window after attachToWindow.
    QPointer<LoginMenuWindow> m_loginMenu;
    PrimaryPasswordDialogs *m_primaryPasswordDialogs = nullptr;
    QPointer<PasswordWindow> m_passwordWindow;
    bool m_unlocked = false;
    bool m_rememberCheckBoxSeen = false;
};
