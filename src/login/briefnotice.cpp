/*
 * Shows a short label over a window: show() takes the top-level window of the given widget, places
 * the label there, shows it and deletes it after ShownMs, so callers never free it.
 */
#include "login/briefnotice.h"

#include <QTimer>

BriefNotice::BriefNotice(QWidget *window, const QString &text)
    : QLabel(text, window, window ? Qt::WindowFlags() : Qt::ToolTip)
{
    setObjectName(QStringLiteral("briefNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMargin(10);
    setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 190); color: white; border-radius: 6px; }"));
    adjustSize();
}

BriefNotice *BriefNotice::show(QWidget *over, const QString &text)
{
    QWidget *window = over ? over->window() : nullptr;
    auto *notice = new BriefNotice(window, text);
    // Centred across the window: an 800-wide window and a 200-wide label give x = 300.
    if (window)
        notice->move((window->width() - notice->width()) / 2, 40);
    notice->QLabel::show();
    notice->raise();
    QTimer::singleShot(ShownMs, notice, &QObject::deleteLater);
    return notice;
}
