#pragma once

#include <QString>
#include <QStringList>
#include <QXmlDefaultHandler>

// The SAX reader is deprecated in Qt 5.15 but is the configured parser of this launcher.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// SAX handler that collects the Chromium switches of BrowserConfig.xml.
class BrowserConfigParser : public QXmlDefaultHandler
{
public:
    BrowserConfigParser();
    ~BrowserConfigParser() override;

    bool startDocument() override;
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &text) override;
    bool fatalError(const QXmlParseException &exception) override;

    QStringList parameters() const;

private:
    bool m_inBrowserConfig = false;
    bool m_inRequired = false;
    bool m_inOptional = false;
    QStringList m_result;
    QString m_text;
    QStringList m_collected;
};

QT_WARNING_POP
