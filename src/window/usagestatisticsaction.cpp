#include "window/usagestatisticsaction.h"

#include "texts/interfacetext.h"
#include "tracking/tracking.h"

UsageStatisticsAction::UsageStatisticsAction(Tracking *tracking, QObject *parent)
    : QAction(interfaceText(TextId::SendUsageStatistics), parent)
{
    setCheckable(true);
    setChecked(tracking->isEnabled());
    // Set from here, the GUI thread: the service itself lives on its worker thread.
    connect(this, &QAction::toggled, this, [tracking](bool on) { tracking->setEnabled(on); });
    connect(tracking, &Tracking::enabledChanged, this, &QAction::setChecked);
}
