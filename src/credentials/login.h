#pragma once

#include <QMetaType>
#include <QString>

// A saved login: the user name the site knows the player by, and the password for it.
struct Login
{
    QString userName;
    QString password;

    Login() = default;
    Login(QString name, QString secret)
        : userName(std::move(name))
        , password(std::move(secret))
    {
    }

    friend bool operator==(const Login &a, const Login &b)
    {
        return a.userName == b.userName && a.password == b.password;
    }
    friend bool operator!=(const Login &a, const Login &b) { return !(a == b); }
};

Q_DECLARE_TYPEINFO(Login, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(Login)
