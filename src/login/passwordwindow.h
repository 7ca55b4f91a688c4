#pragma once

#include "login/passwordeditwindow.h"

#include <QDialog>
#include <QPointer>

class CredentialStore;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// "My Credentials": the saved logins of the current game, one row each, with edit and remove.
class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordWindow(CredentialStore *store, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    ~PasswordWindow() override;

    void refreshRows();
    void hidePrimaryPasswordHint();
    PasswordEditWindow *editor() const { return editWindow; }

signals:
    // The player asked to set a primary password from here.
    void primaryPasswordRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildButtons();
    QWidget *buildRows();
    void addCredentials();
    void editCredential(const QString &userName, const QString &password);
    void removeLogin(QLabel *userNameLabel);
    void removeAllCredentials();

    CredentialStore *m_store;
    QPointer<PasswordEditWindow> editWindow;  // top-level: not a child of this window
    QGridLayout *layout;
    QScrollArea *scrollArea;
    QGroupBox *buttonBox;
    QLabel *infoLabel;
    QPushButton *addButton;
    QPushButton *setPrimaryButton;
    QPushButton *removeAllButton;
    QPushButton *closeButton;
};
