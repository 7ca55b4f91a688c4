// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "credentials/passwordmanager.h"
bool PasswordManager::loginSavePending = false;
PasswordManager::PasswordManager() {}
PasswordManager::~PasswordManager() = default;
PasswordManager *PasswordManager::instance() { static PasswordManager m; return &m; }
void PasswordManager::attachToWindow(QWidget *) {}
int PasswordManager::loadCredentials(bool) { return 0; }
void PasswordManager::saveCredentials(const QString &) {}
QList<Credential> PasswordManager::credentials() const { return {}; }
bool PasswordManager::findCredential(const QString &, Credential &) const { return false; }
Credential PasswordManager::credentialFor(const QString &, const QString &) { return {}; }
void PasswordManager::addCredential(const QString &, const QString &) {}
void PasswordManager::removeCredential(const QString &) {}
void PasswordManager::clearAllCredentials() {}
void PasswordManager::submitLogin(const QString &, const QString &) {}
void PasswordManager::storePendingLogin(const QString &) {}
void PasswordManager::requestAccess(const Action &, const Action &, bool) {}
void PasswordManager::showPasswordWindow() {}
void PasswordManager::openPasswordWindow() {}
void PasswordManager::showPrimaryPasswordSettings() {}
void PasswordManager::removePrimaryPassword() {}
bool PasswordManager::hasPrimaryPassword() const { return false; }
void PasswordManager::setHasPrimaryPassword(bool) {}
bool PasswordManager::rememberCredentials() const { return true; }
void PasswordManager::setRememberCredentials(bool) {}
void PasswordManager::showLoginMenu(double, double, double) {}
void PasswordManager::fillLoginForm(const QString &, const QString &) {}
void PasswordManager::setPageRememberCheckBox(bool) {}
LoginMenuWindow *PasswordManager::loginMenu() const { return nullptr; }
PasswordWindow *PasswordManager::passwordWindow() const { return nullptr; }
void PasswordManager::visualStudioIsAwesome() {}
