#pragma once

#include <QJsonObject>
#include <QString>

// The script the game site's documents get at their creation (see resources/flashplayer.js), and
// the player settings it hands to the bundled player.
class FlashPlayerScript
{
public:
    static QString source();
    // The same script for a document of another origin (expressions in the page's JavaScript).
    static QString call(const QString &originExpression, const QString &ancestorsExpression);
    static QJsonObject playerConfig();
};
