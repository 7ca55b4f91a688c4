#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class CredentialStore;
class QLabel;
class QObject;
class QProgressBar;
class QVBoxLayout;
class QWidget;

// The busy state of a primary-password dialog while Argon2id derives a key on a worker thread:
// a working text and a busy bar, hidden until a derivation runs, and no input meanwhile.
class DerivationProgress
{
public:
    using Done = std::function<void(int result)>;
    using Start = std::function<void(QObject *context, const Done &done)>;

    explicit DerivationProgress(QWidget *dialog);
    Q_DISABLE_COPY(DerivationProgress)

    void addTo(QVBoxLayout *layout);
    // Runs start's derivation and waits for it while the event loop keeps turning. The result,
    // or -1 when the dialog went away meanwhile.
    int run(const QString &workingText, const Start &start);
    // The two derivations the dialogs run, each with its working text.
    int verifyPrimaryPassword(CredentialStore *store, const QString &password);
    int setPrimaryPassword(CredentialStore *store, const QString &password);

private:
    void setBusy(bool busy, const QString &workingText = QString());

    QWidget *m_dialog;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
};
