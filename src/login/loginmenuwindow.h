#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>

class CredentialStore;

// The drop-down of saved user names beside the site's user-name field.
class LoginMenuWindow : public QMenu
{
    Q_OBJECT
public:
    explicit LoginMenuWindow(CredentialStore *store, QWidget *parent = nullptr);

    // Rebuilds the menu from the store and pops it up at a point on the screen; shows nothing
    // when there is no saved login or the logins cannot be read.
    void popupAt(const QPoint &globalPos);

    // Where the menu opens for a field at (left, top) of the given width, in page coordinates.
    static QPoint popupPoint(double left, double top, double width);

    // Where typing goes while the list is open: the page with the name field.
    void setKeyTarget(QWidget *target) { m_keyTarget = target; }

signals:
    void userNameChosen(const QString &userName);
    // The footer's button: the player wants to manage the saved logins.
    void manageRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addHeader();
    void addEntry(const QString &userName);
    void addFooter();

    CredentialStore *m_store;
    QPointer<QWidget> m_keyTarget;
};
