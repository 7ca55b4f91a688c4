#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What a tab shows in place of a page whose render process is gone and that the player chose not
// to reload at once: that the game stopped, and a button (or F5) to load it again.
class StoppedPageNote : public QWidget
{
    Q_OBJECT
public:
    explicit StoppedPageNote(QWidget *over);

    // Covers the widget, in front of everything else in it.
    void showOver(QWidget *over);
    QPushButton *reloadButton() const { return m_reload; }

signals:
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_text;
    QPushButton *m_reload;
};
