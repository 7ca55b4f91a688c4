#pragma once

#include <QLabel>

// A short note that what the player asked for has been done: shown at the top of the given
// window (or on its own where there is none) for a few seconds, without taking the focus or
// waiting for an answer.
class BriefNotice : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 3000;

    static BriefNotice *show(QWidget *over, const QString &text);

private:
    BriefNotice(QWidget *window, const QString &text);
};
