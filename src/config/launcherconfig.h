#pragma once

#include "config/browserconfigparser.h"
#include "config/gameconfig.h"
#include "config/gameconfigparser.h"

#include <QObject>
#include <QStringList>
#include <QXmlSimpleReader>

// The SAX reader is deprecated in Qt 5.15 but is the configured parser of this launcher.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// The launcher's read-only configuration: GameConfig.xml and BrowserConfig.xml, compiled in as
// Qt resources and loaded once by the first instance() call (before QApplication exists).
class LauncherConfig : public QObject
{
    Q_OBJECT
public:
    explicit LauncherConfig(QObject *parent = nullptr);
    ~LauncherConfig() override;

    // Never null; safe against concurrent first calls.
    static LauncherConfig *instance();

    bool loadBrowserConfig();

private:
    QXmlSimpleReader m_browserReader;
    QXmlSimpleReader m_gameReader;
    GameConfigParser m_gameHandler;

public:
    GameConfig gameConfig;

private:
    BrowserConfigParser m_browserHandler;

public:
    QStringList browserParameters;
};

QT_WARNING_POP
