#pragma once

#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

class QGraphicsOpacityEffect;

// A short note over the top of the given widget (how full screen ends, the zoom level just set);
// it fades out by itself, so it never stays in front of the game. A new note replaces the one shown.
class OverlayNote : public QLabel
{
    Q_OBJECT
public:
    explicit OverlayNote(QWidget *over);

    void showNote(const QString &text, int visibleMs = VisibleMs);
    void dismiss();

    static constexpr int VisibleMs = 3000;
    static constexpr int FadeMs = 600;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation m_fade;
    QTimer m_visibleTimer;
};
