/*
 * A child overlay that stays hidden until showOver() spreads it across a widget. It follows its
 * parent's resizes through an event filter and passes Reload clicks on as reloadRequested().
 */
#include "browser/stoppedpagenote.h"

#include "texts/interfacetext.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StoppedPageNote::StoppedPageNote(QWidget *over)
    : QWidget(over)
    , m_text(new QLabel(interfaceText(TextId::GameStopped), this))
    , m_reload(new QPushButton(interfaceText(TextId::Reload), this))
{
    setObjectName(QStringLiteral("stoppedPageNote"));
    // Paints its own background, so the page underneath does not show through.
    setAutoFillBackground(true);
    m_text->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addWidget(m_reload, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_reload, &QPushButton::clicked, this, &StoppedPageNote::reloadRequested);
    over->installEventFilter(this);
    hide();
}

void StoppedPageNote::showOver(QWidget *over)
{
    setGeometry(over->rect());
    raise();
    show();
}

bool StoppedPageNote::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the parent matter; the event still goes on, since the base filter returns
    // false.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
