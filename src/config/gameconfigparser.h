#pragma once

#include "config/gameconfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlDefaultHandler>

// The SAX reader is deprecated in Qt 5.15 but is the configured parser of this launcher.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// SAX handler that fills a GameConfig from GameConfig.xml.
class GameConfigParser : public QXmlDefaultHandler
{
public:
    GameConfigParser();
    ~GameConfigParser() override;

    bool startDocument() override;
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &text) override;
    bool fatalError(const QXmlParseException &exception) override;

    GameConfig gameConfig() const;

private:
    bool m_inGameConfig = false;
    bool m_inScreenResolution = false;
    bool m_inAdminUrls = false;
    bool m_inBetaUrls = false;
    bool m_inTestInstanceId = false;
    ScreenResolution m_pendingResolution;
    GameConfig m_config;
    QString m_text;
    QStringList m_urls;
    QList<int> m_ids;
};

QT_WARNING_POP
