#pragma once

#include <QAction>

class Tracking;

// Settings > Send Usage Statistics: a checkable entry that shows and sets whether the tracking
// service sends its events (kept in the settings by the service).
class UsageStatisticsAction : public QAction
{
    Q_OBJECT
public:
    UsageStatisticsAction(Tracking *tracking, QObject *parent);
};
