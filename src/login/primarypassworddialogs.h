#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class CredentialStore;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;

// The set, enter and manage dialogs of the primary password, built once and reused, and the
// message boxes around them. Holds the actions that the store hands over when it needs the
// primary password; they run once the password has been entered or set.
class PrimaryPasswordDialogs
{
public:
    using Action = std::function<void()>;

    explicit PrimaryPasswordDialogs(CredentialStore *store, QWidget *parent = nullptr,
                                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~PrimaryPasswordDialogs();
    PrimaryPasswordDialogs(const PrimaryPasswordDialogs &) = delete;
    PrimaryPasswordDialogs &operator=(const PrimaryPasswordDialogs &) = delete;

    void askPrimaryPassword(const Action &onGrantedAction, const Action &onCancelAction);
    void showSet(const Action &onDone, const Action &onCancelAction);
    void showManage();
    void offerPrimaryPassword(const Action &onGrantedAction);

    // Set, enter and manage dialog, in that order, go to the new parent with these flags.
    void reparent(QWidget *parent, Qt::WindowFlags flags);

    QDialog *setPasswordDialog() const { return setDialog; }
    QDialog *enterPasswordDialog() const { return enterDialog; }
    QDialog *managePasswordDialog() const { return manageDialog; }

private:
    void buildSetDialog();
    void buildEnterDialog();
    void buildManageDialog();
    void runPending(Action &action);
    using Start = std::function<void(QObject *context, const std::function<void(int)> &done)>;
    // Runs a primary-password derivation off the GUI thread; meanwhile the dialog shows that it
    // works and takes no input, and the event loop keeps turning. The result, or -1 when the
    // dialog went away.
    int runBusy(QDialog *dialog, const QString &workingText, const Start &start);
    static void setBusy(QDialog *dialog, bool busy, const QString &workingText = QString());
    static QString unlockFailureText(int result);
    void onSetClicked();
    void onSetCancelClicked();
    void onEnterOkClicked();
    void onForgotClicked();
    // The current password of the manage dialog; its error line shows why when it is refused.
    int verifyInManageDialog();
    void onChangeClicked();
    void onRemoveClicked();
    static void recordFunnelStep(const QString &step);

    CredentialStore *m_store;
    // The dialogs die with the main window once re-parented to it.
    QPointer<QDialog> setDialog;
    QPointer<QDialog> enterDialog;
    QPointer<QDialog> manageDialog;
    QLabel *setInfoLabel = nullptr;
    QLabel *setErrorLabel = nullptr;
    QLineEdit *setNewEdit = nullptr;
    QLineEdit *setConfirmEdit = nullptr;
    QPushButton *setButton = nullptr;
    QPushButton *setCancelButton = nullptr;
    QLabel *enterPromptLabel = nullptr;
    QLabel *enterErrorLabel = nullptr;
    QLineEdit *enterEdit = nullptr;
    QPushButton *forgotButton = nullptr;
    QPushButton *enterOkButton = nullptr;
    QPushButton *enterCancelButton = nullptr;
    QLineEdit *manageCurrentEdit = nullptr;
    QLabel *manageCurrentErrorLabel = nullptr;
    QLineEdit *manageNewEdit = nullptr;
    QLineEdit *manageConfirmEdit = nullptr;
    QLabel *manageNewErrorLabel = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *changeButton = nullptr;
    QPushButton *manageCloseButton = nullptr;
    Action onGranted;
    Action onCancel;
    bool callbackReplaced = false;
};
