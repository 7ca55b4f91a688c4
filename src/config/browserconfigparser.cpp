/*
 * Collects the Chromium switches from BrowserConfig.xml: the text of each Parameter element inside
 * requiredCommandlineParameters or optionalCommandlineParameters under BrowserConfig, in document
 * order, in one list. The reader calls startElement, characters and endElement in turn. Three
 * flags track the nesting, and m_text gathers the current element's text. The list becomes visible
 * through parameters() only when BrowserConfig closes.
 */
#include "config/browserconfigparser.h"
#include "config/parserexception.h"


QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

BrowserConfigParser::BrowserConfigParser() = default;
BrowserConfigParser::~BrowserConfigParser() = default;

bool BrowserConfigParser::startDocument()
{
    m_inBrowserConfig = false;
    m_inRequired = false;
    m_inOptional = false;
    m_text.clear();
    return true;
}

// Each chunk is trimmed before it is appended, so for "<Parameter> --foo </Parameter>" the
// collected switch is "--foo".
bool BrowserConfigParser::characters(const QString &text)
{
    m_text += text.trimmed();
    return true;
}

bool BrowserConfigParser::startElement(const QString &, const QString &, const QString &qName, const QXmlAttributes &)
{
    // A Parameter counts only inside one of the two lists. Clearing here drops any text gathered
    // since the previous tag.
    if (m_inBrowserConfig && (m_inRequired || m_inOptional) && qName == QLatin1String("Parameter"))
        m_text.clear();
    else if (m_inBrowserConfig && qName == QLatin1String("requiredCommandlineParameters"))
        m_inRequired = true;
    else if (m_inBrowserConfig && qName == QLatin1String("optionalCommandlineParameters"))
        m_inOptional = true;
    else if (qName == QLatin1String("BrowserConfig"))
        m_inBrowserConfig = true;
    return true;
}

bool BrowserConfigParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (m_inBrowserConfig && (m_inRequired || m_inOptional) && qName == QLatin1String("Parameter")) {
        m_collected.append(m_text);
    } else if (m_inBrowserConfig && qName == QLatin1String("requiredCommandlineParameters")) {
        m_inRequired = false;
    } else if (m_inOptional && qName == QLatin1String("optionalCommandlineParameters")) {
        m_inOptional = false;
    } else if (qName == QLatin1String("BrowserConfig")) {
        m_inBrowserConfig = false;
        m_inOptional = false;
        // The switches are published only at the closing BrowserConfig tag, so a document that
        // stops earlier leaves parameters() unchanged.
        m_result = m_collected;
    }
    return true;
}

bool BrowserConfigParser::fatalError(const QXmlParseException &exception)
{
    logParserException(exception);
    // Returning false makes the reader abandon the document after the position has been logged.
    return false;
}

QStringList BrowserConfigParser::parameters() const
{
    return m_result;
}

QT_WARNING_POP
