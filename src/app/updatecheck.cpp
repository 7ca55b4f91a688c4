// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "app/updatecheck.h"
bool runUpdateCheck(QSettings &, QProcess *&process, const UpdateCheckOptions &) { process = nullptr; return false; }
