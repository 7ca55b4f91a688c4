#pragma once

#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

class QGraphicsOpacityEffect;

// A short note over the top of the given widget that tells the player how full screen ends; it
// fades out by itself, so it never stays in front of the game.
class FullScreenHint : public QLabel
{
    Q_OBJECT
public:
    explicit FullScreenHint(QWidget *over);

    void showHint(const QString &text);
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
