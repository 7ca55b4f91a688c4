#pragma once

#include <QString>

// The program to start for the installer framework's maintenance tool, which lives in the
// application directory. Empty when there is no tool to start.
QString maintenanceToolProgram();
