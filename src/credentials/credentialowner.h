#pragma once

#include <QString>
#include <functional>

// Whose saved logins a store holds: the organisation and game that name the system credential
// store's entry, and the game whose logins the settings hold. The store's creator hands them in
// as a function, read whenever the store needs them.
struct CredentialOwner
{
    QString organization;
    QString game;
};

using CredentialOwnerSource = std::function<CredentialOwner()>;
