#pragma once

#include <QString>

// The launcher's short interface texts by catalogue id (1 to 77), translated at the moment they are
// asked for (context "QObject"). Any other id gives the untranslated "unknown".
QString interfaceText(int id);

// Number of entries in the catalogue.
constexpr int interfaceTextCount = 77;
