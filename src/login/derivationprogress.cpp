/*
 * Puts a primary-password dialog into a busy state while a key derivation runs elsewhere. addTo
 * adds a hidden label and an endless bar to the dialog's layout. run() disables the dialog's
 * buttons and line edits, starts the work, and spins a local event loop until the done callback
 * stores the result and quits it.
 */
#include "login/derivationprogress.h"

#include "credentials/credentialstore.h"
#include "texts/interfacetext.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DerivationProgress::DerivationProgress(QWidget *dialog)
    : m_dialog(dialog)
{
}

void DerivationProgress::addTo(QVBoxLayout *layout)
{
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("workingLabel"));
    m_label->setVisible(false);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("busyBar"));
    // A 0..0 range makes the bar a moving busy indicator, since the derivation's length is not
    // known.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setVisible(false);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addWidget(m_bar);
}

int DerivationProgress::run(const QString &workingText, const Start &start)
{
    // This object goes with its dialog: once the dialog is gone, nothing here may be touched.
    const QPointer<QWidget> guard(m_dialog);
    QEventLoop loop;
    int result = -1;
    // finished covers a start that calls done at once: exec() is then skipped, because quit()
    // before a loop runs would not end it.
    bool finished = false;
    setBusy(true, workingText);
    start(&loop, [&](int value) {
        result = value;
        finished = true;
        loop.quit();
    });
    // Input waits, so that nothing is typed or clicked twice while Argon2id runs; painting,
    // timers and the page go on.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The dialog was deleted while the loop ran, so setBusy is skipped and -1 returned.
    if (!guard)
        return -1;
    setBusy(false);
    return result;
}

void DerivationProgress::setBusy(bool busy, const QString &workingText)
{
    // Every QPushButton and QLineEdit under the dialog is toggled, whoever added it.
    for (QPushButton *button : m_dialog->findChildren<QPushButton *>())
        button->setEnabled(!busy);
    for (QLineEdit *edit : m_dialog->findChildren<QLineEdit *>())
        edit->setEnabled(!busy);
    // addTo may not have been called, so the label and bar can be null.
    if (m_label) {
        m_label->setText(workingText);
        m_label->setVisible(busy);
    }
    if (m_bar)
        m_bar->setVisible(busy);
}

int DerivationProgress::verifyPrimaryPassword(CredentialStore *store, const QString &password)
{
    return run(interfaceText(TextId::CheckingPrimaryPassword), [store, password](QObject *context, const Done &done) {
        store->primaryPassword().verifyAsync(password, context, done);
    });
}

int DerivationProgress::setPrimaryPassword(CredentialStore *store, const QString &password)
{
    return run(interfaceText(TextId::ProtectingSavedLogins), [store, password](QObject *context, const Done &done) {
        store->primaryPassword().setAsync(password, context, done);
    });
}
