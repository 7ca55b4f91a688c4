/*
 * Fills a GameConfig from GameConfig.xml as the SAX reader walks it. The reader calls
 * startElement, characters and endElement. Flags record which list or group is open, and m_text
 * gathers the current element's trimmed text. Each start tag that carries a value clears m_text.
 * The matching end tag converts the text and passes it to the GameConfig setter, or adds it to a
 * pending list or resolution that is handed over when its enclosing element closes. gameConfig()
 * returns a copy of what has been filled in so far.
 */
#include "config/gameconfigparser.h"
#include "config/parserexception.h"


QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

GameConfigParser::GameConfigParser() = default;
GameConfigParser::~GameConfigParser() = default;

bool GameConfigParser::startDocument()
{
    m_inGameConfig = false;
    m_inScreenResolution = false;
    m_text.clear();
    return true;
}

bool GameConfigParser::characters(const QString &text)
{
    // Trimming drops the whitespace between tags, but chunks of one element are joined with no
    // space between them.
    m_text += text.trimmed();
    return true;
}

namespace {
// Lists the eight elements whose trimmed text is stored unchanged as a string.
bool isPlainTextElement(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("OrganizationName"), QStringLiteral("GameName"), QStringLiteral("Copyright"),
        QStringLiteral("GameURL"), QStringLiteral("Version"), QStringLiteral("DDNA_ENV_KEY_LIVE"),
        QStringLiteral("DDNA_ENV_KEY_TEST"), QStringLiteral("DdnaURL")};
    return names.contains(name);
}
}

bool GameConfigParser::startElement(const QString &, const QString &, const QString &qName, const QXmlAttributes &)
{
    // ProjectId is numeric but is started the same way as the plain string elements.
    if (m_inGameConfig && (isPlainTextElement(qName) || qName == QLatin1String("ProjectId"))) {
        m_text.clear();
    } else if (m_inGameConfig && m_inTestInstanceId && qName == QLatin1String("ID")) {
        m_text.clear();
    } else if (m_inGameConfig && qName == QLatin1String("TestInstanceID")) {
        m_inTestInstanceId = true;
    } else if (m_inGameConfig && m_inScreenResolution
               && (qName == QLatin1String("Width") || qName == QLatin1String("Height"))) {
        m_text.clear();
    } else if (m_inGameConfig && qName == QLatin1String("ScreenResolution")) {
        m_inScreenResolution = true;
    } else if (m_inGameConfig && m_inBetaUrls && qName == QLatin1String("url")) {
        m_text.clear();
    } else if (m_inGameConfig && qName == QLatin1String("BetaUrls")) {
        // AdminUrls and BetaUrls share m_urls, so each list start empties it.
        m_inBetaUrls = true;
        m_urls.clear();
    } else if (m_inGameConfig && m_inAdminUrls && qName == QLatin1String("url")) {
        m_text.clear();
    } else if (m_inGameConfig && qName == QLatin1String("AdminUrls")) {
        m_inAdminUrls = true;
        m_urls.clear();
    } else if (qName == QLatin1String("GameConfig")) {
        m_inGameConfig = true;
    } else if (qName == QLatin1String("WindowLogo")) {
        m_text.clear();
    }
    return true;
}

bool GameConfigParser::endElement(const QString &, const QString &, const QString &qName)
{
    if (m_inGameConfig && isPlainTextElement(qName)) {
        // isPlainTextElement has already narrowed the name to the eight plain elements, so the
        // final else can only be DdnaURL.
        if (qName == QLatin1String("OrganizationName"))
            m_config.setOrganizationName(m_text);
        else if (qName == QLatin1String("GameName"))
            m_config.setGameName(m_text);
        else if (qName == QLatin1String("Copyright"))
            m_config.setCopyright(m_text);
        else if (qName == QLatin1String("GameURL"))
            m_config.setGameUrl(m_text);
        else if (qName == QLatin1String("Version"))
            m_config.setVersion(m_text);
        else if (qName == QLatin1String("DDNA_ENV_KEY_LIVE"))
            m_config.setDdnaEnvKeyLive(m_text);
        else if (qName == QLatin1String("DDNA_ENV_KEY_TEST"))
            m_config.setDdnaEnvKeyTest(m_text);
        else
            m_config.setDdnaUrl(m_text);
    } else if (m_inGameConfig && qName == QLatin1String("ProjectId")) {
        // toInt gives 0 for text that is not a whole decimal number, such as "12a".
        m_config.setProjectId(m_text.toInt(nullptr, 10));
    } else if (m_inGameConfig && m_inTestInstanceId && qName == QLatin1String("ID")) {
        m_ids.append(m_text.toInt(nullptr, 10));
    } else if (m_inGameConfig && qName == QLatin1String("TestInstanceID")) {
        m_inTestInstanceId = false;
        m_config.setTestInstanceIds(m_ids);
    } else if (m_inGameConfig && m_inScreenResolution
               && (qName == QLatin1String("Width") || qName == QLatin1String("Height"))) {
        // Each of Width and Height rebuilds the pending value and keeps the other side. Width 1280
        // followed by Height 720 yields 1280 by 720, in either order.
        if (qName == QLatin1String("Width"))
            m_pendingResolution = ScreenResolution(m_text.toInt(nullptr, 10), m_pendingResolution.height());
        else
            m_pendingResolution = ScreenResolution(m_pendingResolution.width(), m_text.toInt(nullptr, 10));
    } else if (m_inGameConfig && qName == QLatin1String("ScreenResolution")) {
        m_inScreenResolution = false;
        // The resolution reaches the config only here, so Width or Height outside ScreenResolution
        // has no effect.
        m_config.setScreenResolution(m_pendingResolution.width(), m_pendingResolution.height());
    } else if (m_inGameConfig && (m_inAdminUrls || m_inBetaUrls) && qName == QLatin1String("url")) {
        // The url goes into whichever list is currently open; the shared buffer is handed over at
        // that list's closing tag.
        m_urls.append(m_text);
    } else if (m_inGameConfig && (qName == QLatin1String("AdminUrls") || qName == QLatin1String("BetaUrls"))) {
        if (qName == QLatin1String("AdminUrls")) {
            m_inAdminUrls = false;
            m_config.setAdminUrls(m_urls);
        } else {
            m_inBetaUrls = false;
            m_config.setBetaUrls(m_urls);
        }
    } else if (qName == QLatin1String("GameConfig")) {
        m_inGameConfig = false;
    } else if (qName == QLatin1String("WindowLogo")) {
        m_config.setWindowLogo(m_text);
    }
    return true;
}

bool GameConfigParser::fatalError(const QXmlParseException &exception)
{
    logParserException(exception);
    // Returning false makes the reader stop once the position has been logged.
    return false;
}

GameConfig GameConfigParser::gameConfig() const
{
    return m_config;
}

QT_WARNING_POP
