#pragma once

#include "login/passwordeditwindow.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

class CredentialStore;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// "My Credentials": the saved logins of the current game, one row each, with show, edit and
// remove, in aligned columns, then the names never to be saved, each with remove; a line that says
// so where nothing is saved yet. A password is shown
// in the clear only on the player's request, once the coordinator has allowed it
// (showPasswordOf); that lasts until the window is hidden.
class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordWindow(CredentialStore *store, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~PasswordWindow() override;

    void refreshRows();
    void hidePrimaryPasswordHint();
    // Shows the saved password of that name in the clear, and any other asked for until hidden.
    void showPasswordOf(const QString &userName);
    PasswordEditWindow *editor() const { return editWindow; }

signals:
    // The player asked to set a primary password from here.
    void primaryPasswordRequested();
    // The player asked to see the saved password of this name.
    void passwordShowRequested(const QString &userName);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildButtons();
    QWidget *buildRows();
    void addCredentials();
    void editCredential(const QString &userName, const QString &password);
    void removeLogin(QLabel *userNameLabel);
    void removeAllCredentials();
    void togglePassword(const QString &userName);

    CredentialStore *m_store;
    QPointer<PasswordEditWindow> editWindow;  // top-level: not a child of this window
    QGridLayout *layout;
    QScrollArea *scrollArea;
    QGroupBox *buttonBox;
    QLabel *infoLabel;
    QLabel *emptyLabel;
    QPushButton *addButton;
    QPushButton *setPrimaryButton;
    QPushButton *removeAllButton;
    QPushButton *closeButton;
    bool m_mayShowPasswords = false;
    QSet<QString> m_shownPasswords;
};
