#pragma once

#include <QString>

// Why the saved logins could not be read or written. The numbers are the result codes of the
// store's operations, 0 being success; every reader and writer of stored values reports in these.
struct CredentialError
{
    enum Code : int {
        NoError = 0,
        NoKeySet = 1,         // no key to read or write with (or it could not be had)
        UnknownVersion = 2,   // not a value of the expected format, or damaged
        IntegrityFailed = 3,  // another key, another login, or changed bytes
        StoreUnavailable = 4, // the system's credential store failed, refused or did not answer
    };

    static QString toString(Code code);

    // For the readers' optional out-parameter.
    static void set(Code *error, Code value)
    {
        if (error)
            *error = value;
    }
};
