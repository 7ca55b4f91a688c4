#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Keeps a top-level window maximized or full screen across a new native window. Qt 6 makes the
// window anew (an OpenGL surface instead of a raster one) when the first web view in it starts
// drawing, and the new one comes up without the state the old one had: a launcher started
// maximized would show its first page in a normal window.
class WindowStateKeeper : public QObject
{
    Q_OBJECT
public:
    explicit WindowStateKeeper(QWidget *window);

    // How long after the new native window its reported state still counts as its first.
    static constexpr int FirstReportMs = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Qt::WindowStates m_kept;
    QElapsedTimer m_since;
};
