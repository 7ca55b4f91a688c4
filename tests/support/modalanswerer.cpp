/*
 * Polls every 20 ms for a modal widget, either the application's active modal widget or any
 * visible modal top-level. The first one found is recorded and handed once to the action, after
 * which polling stops. If none appears before the poll budget runs out, a warning is logged
 * instead. Static helpers find and press buttons by their text, or reject a dialog.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

ModalAnswerer::ModalAnswerer(Action action, int timeoutMs, QObject *parent)
    : QObject(parent), m_action(std::move(action)), m_remainingPolls(timeoutMs / 20)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

QWidget *ModalAnswerer::currentModal()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        // Fallback for a modal top-level that is not the active modal widget.
        if (w->isVisible() && w->isModal())
            return w;
    }
    return nullptr;
}

void ModalAnswerer::poll()
{
    if (m_answered)
        return;
    QWidget *modal = currentModal();
    if (!modal) {
        if (--m_remainingPolls <= 0) {
            m_timer.stop();
            qWarning("ModalAnswerer: no modal dialog appeared");
        }
        return;
    }
    // Marked answered and stopped before the action runs, so the dialog is answered only once,
    // even if the action spins an event loop.
    m_answered = true;
    m_timer.stop();
    m_widget = modal;
    m_title = modal->windowTitle();
    // Only message boxes contribute text; other dialogs leave it empty.
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        m_text = box->text();
    if (m_action)
        m_action(modal);
}

QAbstractButton *ModalAnswerer::findButton(QWidget *dialog, const QString &text)
{
    if (!dialog)
        return nullptr;
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // Ampersands are removed on both sides, so "&Yes" matches "Yes". The first matching button
        // in child order wins.
        if (b->text().remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&')))
            return b;
    }
    return nullptr;
}

bool ModalAnswerer::clickButton(QWidget *dialog, const QString &text)
{
    QAbstractButton *button = findButton(dialog, text);
    if (!button)
        return false;
    button->click();
    return true;
}

void ModalAnswerer::rejectDialog(QWidget *dialog)
{
    // A plain QWidget has no reject(), so it is closed instead; a null widget is ignored.
    if (auto *d = qobject_cast<QDialog *>(dialog))
        d->reject();
    else if (dialog)
        dialog->close();
}
