#pragma once

#include <QString>

class QWidget;

// The question before anything that would unload a running game: Stay is the default and the
// focused button, so that Esc, Return and Space all keep the game; only Leave (a click, or Tab
// and Space) goes on.
namespace LeaveGameQuestion {

enum class Way { Back, Forward, Reload, Home, OtherPage, CloseTab, Quit };

// Asks, modal to the parent's window; true when the player chose to leave. One question at a
// time: asked again while a question is open, the answer is no.
bool ask(QWidget *parent, Way way);

// The question's text for a way of leaving, translated.
QString text(Way way);

} // namespace LeaveGameQuestion
