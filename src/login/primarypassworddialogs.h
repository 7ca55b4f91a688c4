#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class CredentialStore;
class EnterPrimaryPasswordDialog;
class ManagePrimaryPasswordDialog;
class QDialog;
class QWidget;
class SetPrimaryPasswordDialog;

// What PasswordManager asks of the primary password: the set, enter and manage dialogs, built
// together and reused, and the message boxes around them. Holds the actions that the store hands
// over when it needs the primary password; they run once the password has been entered or set.
class PrimaryPasswordDialogs : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit PrimaryPasswordDialogs(CredentialStore *store, QWidget *parent = nullptr,
                                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~PrimaryPasswordDialogs() override;

    void askPrimaryPassword(const Action &onGrantedAction, const Action &onCancelAction);
    void showSet(const Action &onDone, const Action &onCancelAction);
    void showManage();
    // Before the first login (of userName, where it has one) is saved: save it without a primary
    // password, set one first, or do not save (onDeclinedAction; also when the set dialog is
    // cancelled), or never save that name (onNeverAction, offered only when given).
    void offerPrimaryPassword(const Action &onGrantedAction, const Action &onDeclinedAction,
                              const QString &userName = QString(), const Action &onNeverAction = Action());

    // Set, enter and manage dialog, in that order, go to the new parent with these flags.
    void reparent(QWidget *parent, Qt::WindowFlags flags);

    QDialog *setPasswordDialog() const;
    QDialog *enterPasswordDialog() const;
    QDialog *managePasswordDialog() const;

private:
    void runPending(Action &action);
    void runGranted();
    void runCancel();
    void resetForgottenPassword();
    void confirmRemoval();

    CredentialStore *m_store;
    // The dialogs die with the main window once re-parented to it.
    QPointer<SetPrimaryPasswordDialog> m_setDialog;
    QPointer<EnterPrimaryPasswordDialog> m_enterDialog;
    QPointer<ManagePrimaryPasswordDialog> m_manageDialog;
    Action m_onGranted;
    Action m_onCancel;
    bool m_callbackReplaced = false;
};
