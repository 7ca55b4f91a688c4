#pragma once

#include <QMenu>
#include <QPoint>

class PasswordManager;

// The drop-down of saved user names beside the site's user-name field.
class LoginMenuWindow : public QMenu
{
public:
    explicit LoginMenuWindow(PasswordManager *store, QWidget *parent = nullptr);

    // Rebuilds the menu from the store and pops it up beside the field; shows nothing when there
    // is no saved login or the logins cannot be read.
    void popupAt(double left, double top, double width);

    // Where the menu opens for a field at (left, top) of the given width, in page coordinates.
    static QPoint popupPoint(double left, double top, double width);

private:
    void addHeader();
    void addEntry(const QString &userName);
    void addFooter();
    void chooseUserName(const QString &userName);
    void fillForm(const QString &userName);

    PasswordManager *m_store;
};
