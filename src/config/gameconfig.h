/*
 * Holds the values read from GameConfig.xml, one field per element: names, the game URL, version,
 * project id, the DDNA keys and URL, the test instance ids, the initial window size, the admin and
 * beta URL lists, and the window logo. GameConfigParser fills it through the setters as each
 * element closes. Anything the file lacks keeps its default: empty strings and lists, ProjectId 0,
 * and a resolution of 0 by 0.
 */
#pragma once

#include "config/screenresolution.h"

#include <QList>
#include <QString>
#include <QStringList>

// The values of GameConfig.xml. A plain value record: the getters return copies, the setters are
// used by GameConfigParser only.
class GameConfig
{
public:
    QString organizationName() const { return OrganizationName; }
    QString copyright() const { return Copyright; }
    QString gameName() const { return GameName; }
    QString gameUrl() const { return GameURL; }
    QString version() const { return Version; }
    int projectId() const { return ProjectId; }
    QString ddnaEnvKeyLive() const { return DDNA_ENV_KEY_LIVE; }
    QString ddnaEnvKeyTest() const { return DDNA_ENV_KEY_TEST; }
    QList<int> testInstanceIds() const { return TestInstanceID; }
    QString ddnaUrl() const { return DdnaURL; }
    ScreenResolution screenResolution() const { return m_screenResolution; }
    QStringList adminUrls() const { return AdminUrls; }
    QStringList betaUrls() const { return BetaUrls; }
    QString windowLogo() const { return WindowLogo; }

    void setOrganizationName(const QString &v) { OrganizationName = v; }
    void setCopyright(const QString &v) { Copyright = v; }
    void setGameName(const QString &v) { GameName = v; }
    void setGameUrl(const QString &v) { GameURL = v; }
    void setVersion(const QString &v) { Version = v; }
    void setProjectId(int v) { ProjectId = v; }
    void setDdnaEnvKeyLive(const QString &v) { DDNA_ENV_KEY_LIVE = v; }
    void setDdnaEnvKeyTest(const QString &v) { DDNA_ENV_KEY_TEST = v; }
    void setTestInstanceIds(const QList<int> &v) { TestInstanceID = v; }
    void setDdnaUrl(const QString &v) { DdnaURL = v; }
    // Takes the two numbers separately. The parser calls it once, at the closing ScreenResolution
    // tag, after both Width and Height have been read.
    void setScreenResolution(int width, int height) { m_screenResolution = ScreenResolution(width, height); }
    void setAdminUrls(const QStringList &v) { AdminUrls = v; }
    void setBetaUrls(const QStringList &v) { BetaUrls = v; }
    void setWindowLogo(const QString &v) { WindowLogo = v; }

private:
    QString OrganizationName;
    QString Copyright;
    QString GameName;
    QString GameURL;
    QString Version;
    // Stays 0 when the element is missing or its text is not a decimal number.
    int ProjectId = 0;
    QString DDNA_ENV_KEY_LIVE;
    QString DDNA_ENV_KEY_TEST;
    // In file order, one entry per ID element, with duplicates kept.
    QList<int> TestInstanceID;
    QString DdnaURL;
    ScreenResolution m_screenResolution;
    QStringList AdminUrls;
    QStringList BetaUrls;
    QString WindowLogo;
};
