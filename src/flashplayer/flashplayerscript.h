#pragma once

#include <QJsonObject>
#include <QString>

// The script the game site's documents get at their creation (see resources/flashplayer.js), and
// the player settings it hands to the bundled player.
class FlashPlayerScript
{
public:
    // Whether the movie of a game page fills the window (View > Fit Game to Window); on unless the
    // player turned it off.
    static bool fitsToWindow();

    static QString source();
    // The same script for a document of another origin (expressions in the page's JavaScript).
    static QString call(const QString &originExpression, const QString &ancestorsExpression);
    static QJsonObject playerConfig();
    // What the script does around the player: the fit, the game pages, the loading note.
    static QJsonObject launcherOptions();

    // After this long without the movie's first frame the loading note says so and offers Reload.
    static void setLoadingStallMs(int ms);
    static constexpr int DefaultLoadingStallMs = 30000;
};
