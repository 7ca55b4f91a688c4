#pragma once

#include <QString>
#include <QStringList>

// The funnel steps that the launcher reports with Tracking::addFunnelEvent.
namespace FunnelStep {
inline const QString LauncherStarted = QStringLiteral("launcher_started");
inline const QString LauncherClosed = QStringLiteral("launcher_closed");
inline const QString UpdateChecked = QStringLiteral("update_checked");
inline const QString UpdateCompleted = QStringLiteral("update_completed");
inline const QString MasterSelected = QStringLiteral("master_selected");
inline const QString MasterOptout = QStringLiteral("master_optout");
// Every step above, in that order (what the player is told is sent).
inline const QStringList All = {LauncherStarted, LauncherClosed, UpdateChecked,
                                UpdateCompleted, MasterSelected, MasterOptout};
} // namespace FunnelStep
