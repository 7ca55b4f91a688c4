/*
 * A label over its parent whose single-shot timer starts an opacity fade that hides it when done;
 * showing again resets both, and a filter on the parent re-places it on resize.
 */
#include "window/overlaynote.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

OverlayNote::OverlayNote(QWidget *over)
    : QLabel(over)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("overlayNote"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Clicks go to the game underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(20, 20, 20, 200); color: white;"
                                 " border-radius: 6px; padding: 10px 18px; font-size: 14pt; }"));
    setGraphicsEffect(m_opacity);
    hide();

    m_fade.setTargetObject(m_opacity);
    m_fade.setPropertyName("opacity");
    m_fade.setDuration(FadeMs);
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);

    m_visibleTimer.setSingleShot(true);
    connect(&m_visibleTimer, &QTimer::timeout, &m_fade, [this] { m_fade.start(); });

    over->installEventFilter(this);
}

void OverlayNote::showNote(const QString &text, int visibleMs)
{
    // Stopping the fade and restoring full opacity brings back a note caught mid-fade.
    m_fade.stop();
    m_opacity->setOpacity(1.0);
    setText(text);
    // Sized to the new text first, since place() centers it by its width.
    adjustSize();
    place();
    show();
    raise();
    m_visibleTimer.start(visibleMs);
}

void OverlayNote::dismiss()
{
    m_visibleTimer.stop();
    m_fade.stop();
    hide();
}

void OverlayNote::place()
{
    if (QWidget *over = parentWidget())
        move((over->width() - width()) / 2, qMin(48, over->height() / 10));
}

bool OverlayNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is not consumed; the parent still handles it.
    return QLabel::eventFilter(watched, event);
}
