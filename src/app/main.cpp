// PLACEHOLDER: only here so that the launcher links while the start-up sequence is being written.
#include "config/launcherconfig.h"
#include <QApplication>
int main(int argc, char **argv)
{
    LauncherConfig::instance();
    QApplication app(argc, argv);
    return app.exec();
}
