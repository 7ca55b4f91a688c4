#pragma once

#include <QString>

class QUrl;

// What the launcher knows of the game site's login form, and every script it runs in the site's
// pages for logins: the marker the site looks for, the script that wires the form to the bridge
// (resources/loginform.js), and the scripts that fill the form and set its remember-me box.
class LoginForm
{
public:
    // The form's fields as the site names them (jQuery selectors).
    static const QString UserNameField;
    static const QString PasswordField;
    static const QString RememberMeBox;

    // At the creation of every document: the site calls clientJSHook() to learn that it runs in
    // the launcher.
    static QString markerScript();
    // When a document is ready: wires the form, the remember-me box and external links to the
    // bridge.
    static QString pageScript();
    // Puts a name and password into the form.
    static QString fillScript(const QString &userName, const QString &password);
    static QString rememberMeScript(bool checked);
    // The script, run only while the page's document is still of the address's origin.
    static QString originGuarded(const QUrl &address, const QString &script);
};
