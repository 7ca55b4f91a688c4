#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QWidget;

// Answers the next modal dialog or message box from the test, so that no test ever waits on a
// person. Arm it before the call that opens the dialog; a timer polls for the active modal widget
// (or any visible modal top-level) and runs the action on it once.
//
//     ModalAnswerer answer([](QWidget *box) { ModalAnswerer::clickButton(box, "Yes"); });
//     store.removeSomething();            // blocks in exec() until the answer clicks
//     QVERIFY(answer.answered());
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalAnswerer(Action action, int timeoutMs = 10000, QObject *parent = nullptr);
    ~ModalAnswerer() override;

    bool answered() const { return m_answered; }
    // Text and title of the dialog that was answered (for QMessageBox: its text()).
    QString seenText() const { return m_text; }
    QString seenTitle() const { return m_title; }
    QPointer<QWidget> seenWidget() const { return m_widget; }

    // Finds a button by its visible text (ampersands ignored) and clicks it. Returns false when
    // the widget holds no such button.
    static bool clickButton(QWidget *dialog, const QString &text);
    static QAbstractButton *findButton(QWidget *dialog, const QString &text);
    // Closes the dialog as the title bar's close button would (reject for QDialog).
    static void rejectDialog(QWidget *dialog);
    // The modal widget currently shown, if any.
    static QWidget *currentModal();

private:
    void poll();

    Action m_action;
    QTimer m_timer;
    int m_remainingPolls;
    bool m_answered = false;
    QString m_text;
    QString m_title;
    QPointer<QWidget> m_widget;
};
