#pragma once

#include "credentials/credentialstore.h"
#include "credentials/loginsession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class LoginMenuWindow;
class PasswordWindow;
class PrimaryPasswordDialogs;
class QWebEnginePage;

// The player's side of the saved logins: the login name menu, the credentials window and the
// primary-password dialogs, the access rule that decides when to ask for the primary password,
// and the scripts that fill the site's login form. The data lives in its CredentialStore.
//
// The widgets are built on first use, so that they carry the texts of the installed translators
// and cost nothing on a start that never shows them. Once attached to the main window they become
// its children and go with it; after that, calls that would show one of them do nothing.
class PasswordManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using CurrentPage = std::function<QWebEnginePage *()>;

    // The launcher's store. Tests build their own with the public constructor.
    static PasswordManager *instance();
    PasswordManager();
    ~PasswordManager() override;

    CredentialStore *store() { return &m_store; }
    LoginSession *session() { return &m_session; }

    // The main window, and how to find the page that login-form scripts run in: its current one.
    void attachToWindow(QWidget *window, CurrentPage currentPage = CurrentPage());

    // A login the page submitted: it waits for the site's answer.
    void submitLogin(const QString &userName, const QString &password);
    // The current page moved: when the site has taken the waiting login, the player is asked what
    // the session's rules leave open (first save, another password for a saved name) and it is
    // saved or dropped; the menu closes.
    void pageAddressChanged(const QUrl &url);
    // What the saved logins need before onGranted: the primary password entered, or, before the
    // first save, the offer of one (for the login of userName, with "Never for this account"
    // when onNever is given).
    void requestAccess(const Action &onGranted, const Action &onCancel, bool skipFirstUsePrompt,
                       const QString &userName = QString(), const Action &onNever = Action());
    Login loginFor(const QString &gameName, const QString &userName);
    // The password for the page's name field. While the primary password guards the saved logins
    // and has not been entered, the answer is empty and the player is asked for it (once, after
    // the page has its answer); the form is then filled as choosing the name in the menu does.
    QString passwordForField(const QString &gameName, const QString &userName);
    // The name a game-site login page fills as it opens: the one saved login's, none with none or
    // several saved. Read without the primary password; its password waits for passwordForField.
    QString userNameToFillOnLoad();
    // Stores the pending login; when the saved logins cannot be read the player is told so. When
    // the system's credential store does not answer, the login stays pending and the player may
    // try again at once.
    int savePendingLogin(const QString &gameName);
    // The same, replacing the password saved for the pending login's name.
    int updatePendingLogin(const QString &gameName);

    void showPasswordWindow();
    void openPasswordWindow();
    void showPrimaryPasswordSettings();
    void showLoginMenu(double left, double top, double width);
    void hideLoginMenu();
    void fillLoginForm(const QString &userName, const QString &password);
    void setPageRememberCheckBox(bool checked);

    // Built on first use; null once the main window they belonged to is gone.
    LoginMenuWindow *loginMenu();
    PrimaryPasswordDialogs *primaryPasswordDialogs();
    PasswordWindow *passwordWindow();
    QWidget *window() const { return m_window; }

protected:
    // Runs a script in the current page when the document it shows is of the game's own site.
    virtual void runPageScript(const QString &script);
    // The current page's address that decides trust (see pageTrustAddress).
    QUrl currentPageUrl() const;

private:
    // Whether widgets may be built: not after the main window they belonged to has gone.
    bool widgetsAllowed() const { return !m_windowAttached || m_window; }
    void chooseUserName(const QString &userName);
    bool isSavedUserName(const QString &userName);
    QWebEnginePage *currentPage() const;
    // The site has taken the pending login: what access it needs, then settleTakenLogin.
    void offerToSaveTakenLogin();
    // noteNow: the note on an unprotected key may follow at once; not right after the offer that
    // has just spoken of protecting the logins.
    void settleTakenLogin(bool noteNow);
    int saveWithRetry(int (LoginSession::*save)(const QString &), const QString &gameName);
    // Once, when the key of the saved logins has landed in the settings file in the clear.
    void showUnprotectedKeyNote();
    // The set-primary-password dialog; once set, the credentials window drops its hint.
    void offerPrimaryPassword();
    void showPasswordOnRequest(const QString &userName);
    // Once, after logins under a primary password were moved from the earlier format, and only
    // when no other dialog is up.
    void showEarlierLauncherNote();

    CredentialStore m_store;
    LoginSession m_session;
    CurrentPage m_currentPage;
    QPointer<QWidget> m_window;
    bool m_windowAttached = false;
    bool m_askingForField = false;
    QPointer<LoginMenuWindow> m_loginMenu;
    std::unique_ptr<PrimaryPasswordDialogs> m_primaryPasswordDialogs;
    QPointer<PasswordWindow> m_passwordWindow;
};
