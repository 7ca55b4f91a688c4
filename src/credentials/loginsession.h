#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class CredentialStore;

// The login flow between the site's login form and the saved logins: the login the page
// submitted, whether it has been cleared for saving, whether the page has shown its remember-me
// box, and when the primary password must be asked for. The window tells it where the page is;
// it decides when the submitted login is saved. The widgets only ask the player and report.
class LoginSession : public QObject
{
    Q_OBJECT
public:
    enum class Access {
        Granted,              // go on without asking
        AskPrimaryPassword,   // the primary password guards the logins and has not been entered
        OfferPrimaryPassword, // no primary password yet: offer to set one first
    };
    // Whether an address is one of the site's internal pages, where it goes after a login it
    // accepted. Until one is set, no address is.
    using PageRule = std::function<bool(const QUrl &)>;

    explicit LoginSession(CredentialStore *store, QObject *parent = nullptr);

    void setInternalPageRule(PageRule rule) { m_isInternalPage = std::move(rule); }

    // A login the page submitted; it waits here until the site has taken it.
    void setPendingLogin(const QString &userName, const QString &password);
    bool hasPendingLogin() const { return !m_pendingUserName.isEmpty(); }
    // Whether the submitted login is to be saved: both fields filled, the page showed its
    // remember-me box, and the player keeps remembering.
    bool submittedLoginWantsSaving() const;
    // Stores the pending login and clears it, except when the system's credential store does not
    // answer (CredentialStore::SystemStoreUnavailable): then it stays pending and nothing is written.
    Q_REQUIRED_RESULT int storePendingLogin(const QString &gameName);

    // The submitted login has been cleared for saving: it is saved at the next internal page.
    bool isLoginSavePending() const { return m_loginSavePending; }
    void setLoginSavePending(bool value) { m_loginSavePending = value; }
    // Access to save was granted while the page moved from submittedFrom to pageNow. True when the
    // login is due now: the page reached an internal page while the player was asked, and that
    // address change found nothing cleared yet. Otherwise it waits for the next internal page.
    bool saveGranted(const QUrl &submittedFrom, const QUrl &pageNow);
    // The page moved: true when the pending login is due for saving now. What was cleared for
    // saving is used up either way.
    bool pageAddressChanged(const QUrl &url);

    // What it takes to use the saved logins now; skipFirstUsePrompt for uses that need no offer.
    Access access(bool skipFirstUsePrompt) const;

    bool rememberCheckBoxSeen() const { return m_rememberCheckBoxSeen; }
    void setRememberCheckBoxSeen(bool value) { m_rememberCheckBoxSeen = value; }

private:
    bool isInternalPage(const QUrl &url) const { return m_isInternalPage && m_isInternalPage(url); }
    void clearPendingLogin();

    CredentialStore *m_store;
    PageRule m_isInternalPage;
    QString m_pendingUserName;
    QString m_pendingPassword;
    bool m_loginSavePending = false;
    bool m_rememberCheckBoxSeen = false;
};
