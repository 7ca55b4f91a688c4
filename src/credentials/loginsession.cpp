/*
 * Keeps one pending login and the state of the wait for the site's answer. submitLogin records the
 * login and starts the timer, pageAddressChanged either accepts it or drops it, and
 * storePendingLogin or updatePendingLogin hands it to CredentialStore. The access decisions read
 * only the primary password's state.
 */
#include "credentials/loginsession.h"

#include "credentials/credentialstore.h"

LoginSession::LoginSession(CredentialStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Logins deleted on the player's word take a submitted one with them.
    connect(store, &CredentialStore::allLoginsCleared, this, &LoginSession::dropPendingLogin);
}

bool LoginSession::submitLogin(const QString &userName, const QString &password, const QUrl &submittedFrom, QObject *page)
{
    // Any earlier submission is dropped first, so only the latest login and its wait state remain.
    dropPendingLogin();
    setPendingLogin(userName, password);
    // A login that does not want saving stays pending but starts no wait, so pageAddressChanged
    // ignores it.
    if (!submittedLoginWantsSaving())
        return false;
    m_awaitingAnswer = true;
    m_submittedFrom = submittedFrom;
    m_submittingPage = page;
    // m_hadPage records whether a page was given. This tells a page that has since gone away (the
    // QPointer turned null) apart from a submission that never had a page.
    m_hadPage = page != nullptr;
    m_submittedAt.start();
    return true;
}

void LoginSession::setPendingLogin(const QString &userName, const QString &password)
{
    m_pendingUserName = userName;
    m_pendingPassword = password;
}

void LoginSession::dropPendingLogin()
{
    m_pendingUserName.clear();
    m_pendingPassword.clear();
    m_awaitingAnswer = false;
    m_submittedFrom.clear();
    m_submittingPage.clear();
    m_hadPage = false;
}

bool LoginSession::pendingLoginIsNeverSaved() const
{
    return m_store->isNeverSaved(m_pendingUserName);
}

void LoginSession::neverSavePendingLogin()
{
    m_store->addNeverSaved(m_pendingUserName);
    dropPendingLogin();
}

bool LoginSession::submittedLoginWantsSaving() const
{
    return !m_pendingUserName.isEmpty() && !m_pendingPassword.isEmpty() && m_rememberCheckBoxSeen
        && m_store->rememberCredentials();
}

bool LoginSession::pageAddressChanged(const QUrl &url, const QObject *page)
{
    if (!m_awaitingAnswer)
        return false;
    // A page that has gone (null now) never answers; neither does another one.
    const bool samePage = m_hadPage ? (m_submittingPage && m_submittingPage.data() == page) : page == nullptr;
    // With the default of 60000 ms, a move 61 s after submitting counts as no answer and drops the
    // login.
    const bool inTime = m_submittedAt.isValid() && m_submittedAt.elapsed() <= m_answerTimeoutMs;
    const bool taken = samePage && inTime && url != m_submittedFrom && isInternalPage(url);
    if (!taken) {
        dropPendingLogin();
        return false;
    }
    // Taken: what happens next is the player's choice; later moves change nothing.
    m_awaitingAnswer = false;
    return true;
}

LoginSession::Match LoginSession::pendingLoginMatch()
{
    // Reloading with decryption makes the comparison use what is stored now rather than an earlier
    // table. Any non-zero result counts as Unreadable.
    if (m_store->refreshFromStore() != 0)
        return Match::Unreadable;
    for (const Login &login : m_store->logins()) {
        if (login.userName == m_pendingUserName)
            return login.password == m_pendingPassword ? Match::SamePassword : Match::OtherPassword;
    }
    return Match::NotSaved;
}

int LoginSession::finishStoring(int error)
{
    // On SystemStoreUnavailable the login stays pending so it can be stored later. Every other
    // result, success or error, clears it.
    if (error != CredentialStore::SystemStoreUnavailable)
        dropPendingLogin();
    return error;
}

int LoginSession::storePendingLogin(const QString &gameName)
{
    // A login without a user name is never stored.
    if (m_pendingUserName.isEmpty()) {
        dropPendingLogin();
        return 0;
    }
    return finishStoring(m_store->storeLogin(gameName, m_pendingUserName, m_pendingPassword));
}

int LoginSession::updatePendingLogin(const QString &gameName)
{
    if (m_pendingUserName.isEmpty()) {
        dropPendingLogin();
        return 0;
    }
    return finishStoring(m_store->updateLogin(gameName, m_pendingUserName, m_pendingPassword));
}

LoginSession::Access LoginSession::access(bool skipFirstUsePrompt) const
{
    // Once a primary password is set, skipFirstUsePrompt has no effect.
    if (m_store->primaryPassword().isSet())
        return m_store->primaryPassword().isUnlocked() ? Access::Granted : Access::AskPrimaryPassword;
    return skipFirstUsePrompt ? Access::Granted : Access::OfferPrimaryPassword;
}

LoginSession::Access LoginSession::passwordShowingAccess() const
{
    return m_store->primaryPassword().isSet() ? Access::AskPrimaryPassword : Access::Granted;
}
