#pragma once

#include "siterules/externalurlmatcher.h"
#include "siterules/gamesite.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace URLInterceptor {

// Keeps the maker's shop, forums, legal pages and social networks out of the launcher: such
// requests are blocked, and link clicks to them open in the system's browser. Requests for the
// launcher's own schemes are blocked unless the page on screen, the top-level document, is of
// the game's site: a game page framed by a foreign one gets nothing there.
class VXRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    ~VXRequestInterceptor() override;

    // Creates the interceptor (owned by parent) and sets it on the default profile. The game site
    // is taken as it is configured now.
    static void install(QObject *parent, const QStringList &gameSiteOnlySchemes = QStringList());
    // False when no interceptor is installed.
    static bool isExternalUrl(const QUrl &url);

    bool matches(const QUrl &url) const;
    // The same answer by trying every pattern in turn: the reference for matches.
    bool matchesPlain(const QUrl &url) const;
    // Index of the first external pattern that matches, -1 when none does.
    int externalPatternIndex(const QUrl &url) const;
    int externalPatternCount() const { return externalPatterns.size(); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    explicit VXRequestInterceptor(QObject *parent);

    static VXRequestInterceptor *instance;
    QList<QRegularExpression> externalPatterns;
    QList<QRegularExpression> internalPatterns;
    ExternalUrlMatcher externalMatcher;
    // Set before the engine's thread can see the interceptor, read-only afterwards.
    QStringList m_gameSiteOnlySchemes;
    GameSiteScope m_gameSite;
};

} // namespace URLInterceptor
