#include "siterules/loginform.h"

#include "siterules/gamesite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// A JavaScript string literal for any text: JSON, plus the characters that JSON leaves raw but
// that end a script element ("<") or a line in older JavaScript engines (U+2028, U+2029).
QString scriptStringLiteral(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
    literal.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

} // namespace

const QString LoginForm::UserNameField = QStringLiteral("#vxgcl_login_form_username");
const QString LoginForm::PasswordField = QStringLiteral("#vxgcl_login_form_password");
const QString LoginForm::RememberMeBox = QStringLiteral(".vxgcl_remember_me_checkbox");

QString LoginForm::markerScript()
{
    return QStringLiteral("function clientJSHook() {     console.warn('Luke I am your launcher!');     return true; };");
}

QString LoginForm::pageScript()
{
    QFile file(QStringLiteral(":/launcher/loginform.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString LoginForm::fillScript(const QString &userName, const QString &password)
{
    return QStringLiteral("$('%1').val(%2); $('%3').val(%4);")
        .arg(UserNameField, scriptStringLiteral(userName), PasswordField, scriptStringLiteral(password));
}

QString LoginForm::rememberMeScript(bool checked)
{
    return QStringLiteral("$('%1').attr('checked', %2);")
        .arg(RememberMeBox, checked ? QStringLiteral("true") : QStringLiteral("false"));
}

QString LoginForm::originGuarded(const QUrl &address, const QString &script)
{
    // The script reaches the page a moment later; by then another document may have taken its
    // place. The page cannot change what its location says, so the script checks it itself.
    return QStringLiteral("if (window.location.origin === %1) { %2 }").arg(scriptStringLiteral(webOrigin(address)), script);
}
