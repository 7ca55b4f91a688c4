/*
 * Turns each error code into the sentence shown to the player; a code outside the enumeration
 * matches no case and falls through the switch.
 */
#include "credentials/credentialerror.h"

QString CredentialError::toString(Code code)
{
    switch (code) {
    case NoError:
        return QStringLiteral("no error");
    case NoKeySet:
        return QStringLiteral("no key to read or write the saved logins with");
    case UnknownVersion:
        return QStringLiteral("a stored value of an unknown format, or damaged");
    case IntegrityFailed:
        return QStringLiteral("a stored value that another key or another login sealed, or that was changed");
    case StoreUnavailable:
        return QStringLiteral("the system's credential store did not answer");
    }
    // A number that no case matches, such as 7, reads "error 7".
    return QStringLiteral("error %1").arg(int(code));
}
