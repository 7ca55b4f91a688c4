#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class CredentialStore;

// The login flow between the site's login form and the saved logins: the login the page
// submitted, whether the site has taken it, whether the page has shown its remember-me box, and
// when the primary password must be asked for. The window tells it where the page is; it decides
// when a submitted login may be saved. The widgets only ask the player and report.
//
// A submitted login waits for the site's answer. The site takes it by going on to one of its
// internal pages, in the page the login came from, within AnswerTimeoutMs. Anything else is no
// answer or a refusal (the login form again, an error page, another page, the page closed, no
// answer in time): the login is dropped and never saved.
class LoginSession : public QObject
{
    Q_OBJECT
public:
    enum class Access {
        Granted,              // go on without asking
        AskPrimaryPassword,   // the primary password guards the logins and has not been entered
        OfferPrimaryPassword, // no primary password yet: offer to set one first
    };
    // A login the site has taken, held against the saved ones.
    enum class Match {
        NotSaved,      // its name is not saved yet
        SamePassword,  // saved as it is: nothing to ask or write
        OtherPassword, // its name is saved with another password: the player decides
        Unreadable,    // the saved logins cannot be read now
    };
    // Whether an address is one of the site's internal pages, where it goes after a login it
    // accepted. Until one is set, no address is.
    using PageRule = std::function<bool(const QUrl &)>;

    static constexpr int DefaultAnswerTimeoutMs = 60000;

    explicit LoginSession(CredentialStore *store, QObject *parent = nullptr);

    void setInternalPageRule(PageRule rule) { m_isInternalPage = std::move(rule); }
    // How long a submitted login waits for the site's answer (tests shorten it).
    void setAnswerTimeoutMs(int timeoutMs) { m_answerTimeoutMs = timeoutMs; }

    // A login that the page (any object standing for it; null where there is none) submitted
    // from the address submittedFrom. It waits for the site's answer when it wants saving (true
    // then); otherwise it is only kept, and no page saves it.
    bool submitLogin(const QString &userName, const QString &password, const QUrl &submittedFrom, QObject *page);
    // The login waiting to be saved, as it was submitted.
    void setPendingLogin(const QString &userName, const QString &password);
    bool hasPendingLogin() const { return !m_pendingUserName.isEmpty(); }
    QString pendingUserName() const { return m_pendingUserName; }
    void dropPendingLogin();
    // Whether the player asked never to save the pending login's name.
    bool pendingLoginIsNeverSaved() const;
    // "Never for this account": the pending login's name is remembered as never to be saved, and
    // the login is dropped.
    void neverSavePendingLogin();
    // Whether the submitted login is to be saved: both fields filled, the page showed its
    // remember-me box, and the player keeps remembering.
    bool submittedLoginWantsSaving() const;
    // A submitted login waits for the site's answer.
    bool isLoginSavePending() const { return m_awaitingAnswer; }

    // The page moved. True when this is the site taking the waiting login: an internal page other
    // than the one it was submitted from, in the same page, in time. Any other move drops it.
    bool pageAddressChanged(const QUrl &url, const QObject *page);

    // The pending login against the saved ones; reads the passwords, so they must be readable.
    Match pendingLoginMatch();
    // Stores the pending login and clears it (a saved name keeps its saved password), except when
    // the system's credential store does not answer (CredentialStore::SystemStoreUnavailable):
    // then it stays pending and nothing is written.
    Q_REQUIRED_RESULT int storePendingLogin(const QString &gameName);
    // The same, but the pending login's password replaces the one saved for its name.
    Q_REQUIRED_RESULT int updatePendingLogin(const QString &gameName);

    // What it takes to use the saved logins now; skipFirstUsePrompt for uses that need no offer.
    Access access(bool skipFirstUsePrompt) const;

    // What it takes to show a saved password in the clear: where a primary password guards the
    // logins it is asked for again first, even when it has been entered, since whoever sits at
    // an open launcher is not necessarily the one who entered it.
    Access passwordShowingAccess() const;

    bool rememberCheckBoxSeen() const { return m_rememberCheckBoxSeen; }
    void setRememberCheckBoxSeen(bool value) { m_rememberCheckBoxSeen = value; }

private:
    bool isInternalPage(const QUrl &url) const { return m_isInternalPage && m_isInternalPage(url); }
    int finishStoring(int error);

    CredentialStore *m_store;
    PageRule m_isInternalPage;
    QString m_pendingUserName;
    QString m_pendingPassword;
    bool m_awaitingAnswer = false;
    QUrl m_submittedFrom;
    QPointer<QObject> m_submittingPage;
    bool m_hadPage = false;
    QElapsedTimer m_submittedAt;
    int m_answerTimeoutMs = DefaultAnswerTimeoutMs;
    bool m_rememberCheckBoxSeen = false;
};
