#include "credentials/loginsession.h"

#include "credentials/credentialstore.h"

LoginSession::LoginSession(CredentialStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // Logins deleted on the player's word take a submitted one with them.
    connect(store, &CredentialStore::allLoginsCleared, this, &LoginSession::clearPendingLogin);
}

void LoginSession::setPendingLogin(const QString &userName, const QString &password)
{
    m_pendingUserName = userName;
    m_pendingPassword = password;
}

void LoginSession::clearPendingLogin()
{
    m_pendingUserName.clear();
    m_pendingPassword.clear();
}

bool LoginSession::submittedLoginWantsSaving() const
{
    return !m_pendingUserName.isEmpty() && !m_pendingPassword.isEmpty() && m_rememberCheckBoxSeen
        && m_store->rememberCredentials();
}

int LoginSession::storePendingLogin(const QString &gameName)
{
    // A login without a user name is never stored.
    if (m_pendingUserName.isEmpty()) {
        clearPendingLogin();
        return 0;
    }
    const int error = m_store->storeLogin(gameName, m_pendingUserName, m_pendingPassword);
    if (error != CredentialStore::SystemStoreUnavailable)
        clearPendingLogin();
    return error;
}

bool LoginSession::saveGranted(const QUrl &submittedFrom, const QUrl &pageNow)
{
    if (pageNow != submittedFrom && isInternalPage(pageNow)) {
        m_loginSavePending = false;
        return true;
    }
    m_loginSavePending = true;
    return false;
}

bool LoginSession::pageAddressChanged(const QUrl &url)
{
    const bool due = m_loginSavePending && isInternalPage(url);
    m_loginSavePending = false;
    return due;
}

LoginSession::Access LoginSession::access(bool skipFirstUsePrompt) const
{
    if (m_store->hasPrimaryPassword())
        return m_store->isUnlocked() ? Access::Granted : Access::AskPrimaryPassword;
    return skipFirstUsePrompt ? Access::Granted : Access::OfferPrimaryPassword;
}
