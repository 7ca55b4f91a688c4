#pragma once

class QWebEngineProfile;
class QWebEngineSettings;

// The one web profile of every page: cookies, local storage and the HTTP cache are kept on disk,
// in the folders Qt 5's default profile has always used, so that a player stays logged in across
// restarts and across builds against Qt 5 and Qt 6 (whose default profile keeps nothing).
class LauncherProfile
{
public:
    // Made on first use, after the application object, and deleted with it.
    static QWebEngineProfile *profile();
    // The defaults of every page of the profile.
    static QWebEngineSettings *settings();
};
