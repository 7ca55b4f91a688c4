/*
 * Builds the saved-names menu afresh at each popup. popupAt empties it and loads the logins from
 * the store. It then adds a disabled title, one action per name and an Edit button as footer
 * before popping up. Choosing a name emits userNameChosen with the name as stored, and the footer
 * emits manageRequested. Navigation keys work the menu; any other key closes it and is passed on
 * to the key target, so typing in the page's field goes on.
 */
#include "login/loginmenuwindow.h"

#include "credentials/credentialstore.h"
#include "texts/interfacetext.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidgetAction>

LoginMenuWindow::LoginMenuWindow(CredentialStore *store, QWidget *parent)
    : QMenu(parent), m_store(store)
{
    setStyleSheet(QStringLiteral(
        "QMenu{border: none;border-radius: 10px;}"
        "QMenu::item{height: 20px;padding: 10px 0px 10px 10px;font-size: 10pt;background-color: white;"
        "border-bottom: 1px solid lightGray;}"
        "QMenu::item:selected{background-color: rgb(52,192,255);color: white;font-size: 12pt;"
        "border-bottom: 1px solid lightGray;}"));
}

QPoint LoginMenuWindow::popupPoint(double left, double top, double width)
{
    // Example: a field at left 100, top 200, width 300 gives (415, 250), 15 right of the field's
    // end and 50 below its top.
    return QPoint(int(float(left + width + 15)), int(float(top + 50)));
}

void LoginMenuWindow::popupAt(const QPoint &globalPos)
{
    clear();
    setMinimumWidth(260);

    // Any non-zero load result, such as unreadable logins, leaves the menu empty and unshown.
    if (m_store->loadLogins(m_store->mayDecrypt()) != 0)
        return;
    const QList<Login> list = m_store->logins();
    if (list.isEmpty())
        return;

    addHeader();
    // Names appear in the order logins() returns them.
    for (const Login &pair : list)
        addEntry(pair.userName);
    addFooter();
    popup(globalPos);
}

void LoginMenuWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QMenu::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Anything else is the player typing a name: the list closes and the key goes on to the field.
    hide();
    if (m_keyTarget) {
        // A copy of the key goes to the target; the QPointer skips a target that has been deleted.
        QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                        ushort(event->count()));
        QCoreApplication::sendEvent(m_keyTarget, &typed);
    }
}

void LoginMenuWindow::addHeader()
{
    auto *label = new QLabel(QStringLiteral("  ") + interfaceText(TextId::MyCredentials));
    label->setStyleSheet(QStringLiteral(
        "QLabel { color: black; background-color: lightGray; font: bold;  font-size: 14px; border-bottom: 3px solid darkGray; "
        "border-radius: 5px; padding-right: 10px; }"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(35);
    auto *header = new QWidgetAction(this);
    header->setDefaultWidget(label);
    // A title, not a choice: the keys pass over it to the first name.
    header->setEnabled(false);
    addAction(header);
}

void LoginMenuWindow::addEntry(const QString &userName)
{
    // "&" in a name is a mnemonic marker to QAction; doubled, the player sees the name as typed.
    auto *entry = new QAction(QString(userName).replace(QLatin1Char('&'), QLatin1String("&&")), this);
    // The name is captured before escaping, so the signal carries the stored name, not the doubled
    // text.
    connect(entry, &QAction::triggered, this, [this, userName] { emit userNameChosen(userName); });
    addAction(entry);
}

void LoginMenuWindow::addFooter()
{
    auto *button = new QPushButton(interfaceText(TextId::Edit));
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background-position: center; background-color: #008cff; border: 2px solid darkGray; "
        "font: bold; color: white; font-size: 14px; border-radius: 10px; } QPushButton:hover { font-size: 16px; }"));
    button->setFixedHeight(25);
    connect(button, &QPushButton::clicked, this, &LoginMenuWindow::manageRequested);
    auto *footer = new QWidgetAction(this);
    footer->setDefaultWidget(button);
    addAction(footer);
}
