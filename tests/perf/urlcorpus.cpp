#include "urlcorpus.h"

#include <QtGlobal>

namespace {

// Small deterministic generator, so every run and every machine tests the same addresses.
class Lcg
{
public:
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    int below(int n) { return int(next() % quint32(n)); }
    template <size_t N>
    const char *pick(const char *const (&list)[N]) { return list[below(int(N))]; }

private:
    quint64 m_state = 0x9E3779B97F4A7C15ULL;
};

// Upper-cases a random share of the letters: the patterns ignore case.
QString mixCase(Lcg &rng, const QString &text, int percent)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.isLower() && rng.below(100) < percent)
            c = c.toUpper();
    }
    return out;
}

const char *const kGameHosts[] = {
    "https://www.corsairgale.com", "https://corsairgale.com", "http://www.corsairgale.com",
    "https://static.corsairgale.com", "https://cdn.corsairgale.com", "https://api.corsairgale.com",
    "http://127.0.0.1:18765", "https://s12.corsairgale.com", "https://dev.corsairgale.veltrix-internal.net",
    "https://qa.corsairgale.veltrix-internal.net",
};
const char *const kGamePaths[] = {
    "/", "/index.php", "/start.html", "/game.html", "/style.css", "/javascript/jquery/jquery.min.js",
    "/js/client/main.js", "/js/client/vendor.js", "/img/ships/frigate.png", "/img/ui/button_hover.png",
    "/sound/harbour.ogg", "/api/v2/player/status", "/api/v2/fleet/list", "/api/v2/chat/poll",
    "/flash/game.swf", "/en/news/2024/harbour-festival", "/de/support/faq", "/favicon.ico",
    "/board", "/facebook-login", "/social/share", "/help/discord-rules", "/media/youtube-preview.jpg",
};
const char *const kGameQueries[] = {
    "", "", "", "?action=internalStart", "?action=internalGame&sid=%1", "?v=%1", "?lang=en&v=%1",
    "?t=%1&r=harbour", "?ref=launcher", "?from=board-news", "?share=twitter", "#top", "?page=%1#list",
};

// One template per external pattern, in pattern order; %1 is a random word, %2 a subdomain.
const char *const kExternalShapes[] = {
    "%s://www.veltrix.com/en/%1", "https://shop.veltrix.com/%1?item=%3",
    "%s://discord.gg/%1", "%s://%2.discord.com/invite/%1", "%s://twitter.com/%1",
    "%s://%2.twitter.com/%1/status/%3", "%s://youtube.com/watch?v=%1", "%s://%2.youtube.com/embed/%1",
    "%s://pinterest.com/%1", "%s://%2.pinterest.de/%1", "%s://playportal.com/games/%1",
    "%s://%2.playportal.de/%1", "%s://%2.facebook.com/corsairgale%1", "%s://%2.facebook.com/novadrift/%1",
    "%s://%2.facebook.com/tidewars?%1", "%s://%2.facebook.com/emberfall", "%s://%2.facebook.com/skyreach.%1",
    "%s://board-%2.corsairgale.com/%1", "%s://board-%2.novadrift.com/%1", "%s://board-%2.tidewars.net/%1",
    "%s://board-%2.emberfall.com/%1", "%s://board-%2.skyreach.com/%1",
    "%s://accounts.veltrix.com/board/vx-game-login?g=%3",
    "%s://board-%2.corsairgale.com/x/vx-game-login", "%s://board-%2.novadrift.com/vx-game-login",
    "%s://board-%2.tidewars.net/vx-game-login", "%s://board-%2.emberfall.com/vx-game-login",
    "%s://board-%2.skyreach.com/vx-game-login",
    "%s://www.corsairgale.com/%1/index.redirectToBoard", "%s://www.novadrift.com/%1.redirectToBoard",
    "%s://play.tidewars.net/%1.redirectToBoard", "%s://www.emberfall.com/.redirectToBoard",
    "%s://www.skyreach.com/news/%3.redirectToBoard", "%s://legal.veltrix.com/%1",
    "https://www.facebook.com/r.php", "https://www.messenger.com/%1", "https://%2.facebook.com/lite/",
    "https://%2.facebook.com/watch/", "https://%2.facebook.com/directory/%1", "https://%2.facebook.com/pages/%1",
    "https://%2.facebook.com/places/", "https://%2.facebook.com/games/", "https://%2.facebook.com/marketplace/",
    "https://pay.facebook.com/", "https://www.oculus.com/%1", "https://portal.facebook.com/",
    "https://%2.instagram.com/%1", "https://%2.facebook.com/local/%1", "https://%2.facebook.com/fundraisers/",
    "https://%2.facebook.com/biz/%1", "https://%2.facebook.com/facebook", "https://%2.facebook.com/ad_campaign/%1",
    "https://developers.facebook.com/?ref=pf", "https://%2.facebook.com/careers/%1",
    "https://%2.facebook.com/privacy/%1", "https://%2.facebook.com/policies/%1", "https://%2.facebook.com/help/%1",
    "https://%2.facebook.com/legal/%1",
};

// Close to an external address but matched by none (or by a different) pattern.
const char *const kNearMisses[] = {
    "https://veltrix.com/", "https://shop.veltrix.com", "http://shop.veltrix.com/%1", "https://discordapp.net/%1",
    "https://mytwitter-fan.org/%1", "https://www.facebook.com/%1", "https://www.facebook.com/lite",
    "https://www.facebook.com/r.php?x=1", "https://www.messenger.com", "http://www.messenger.com/",
    "https://developers.facebook.com/?ref=xx", "https://board.corsairgale.com/%1", "https://forum.novadrift.com/%1",
    "https://www.corsairgale.com/redirectToBoard", "https://www.instagram.com", "http://www.instagram.com/%1",
    "https://www.oculus.com", "https://facebook.com/help/%1", "https://legal-veltrix.com/%1",
    "https://www.corsairgale.com/share?to=https%3A%2F%2Fwww.facebook.com%2Fcorsairgale",
    "https://www.corsairgale.com/out?u=https://twitter.com/%1", "https://www.corsairgale.com/?next=https://www.messenger.com/",
    "about:blank", "data:text/html,<p>%1</p>", "qrc:/qtwebchannel/qwebchannel.js", "file:///C:/Games/%1.swf",
    "javascript:void(0)", "ftp://files.veltrix.com/%1", "blob:https://www.corsairgale.com/%3",
    "https://user:pass@www.corsairgale.com:8443/%1", "wss://chat.corsairgale.com/socket?sid=%3",
};

// Outside ASCII: the Kelvin sign and the long s fold to k and s when case is ignored.
const char *const kNonAscii[] = {
    "https://www.corsairgale.com/s\xc3\xa9jour/%1", "https://www.corsairgale.com/?u=https://www.faceboo\xe2\x84\xaa.com/r.php",
    "https://www.corsairgale.com/?u=https://%2.facebook.com/\xc5\xbfkyreach",
    "https://www.corsairgale.com/x/board-\xc3\xa4.corsairgale.de/", "https://www.corsairgale.com/\xe2\x84\xaa/%1",
    "https://b\xc3\xbc" "cher.example/%1", "https://www.corsairgale.com/%1?name=M\xc3\xbcller",
};

QString fill(Lcg &rng, const char *shape)
{
    static const char *const kWords[] = {"harbour", "Fleet", "news", "event-7", "x", "shipyard", "CorsairGale",
                                         "skyreach", "board", "login", "faq", "u_12345", "a/b/c"};
    static const char *const kSubdomains[] = {"www", "de-de", "m", "mobile", "en", "fr", "web", "business"};
    QString text = QString::fromUtf8(shape);
    text.replace(QLatin1String("%s"), QLatin1String(rng.below(3) == 0 ? "http" : "https"));
    text.replace(QLatin1String("%1"), QLatin1String(rng.pick(kWords)));
    text.replace(QLatin1String("%2"), QLatin1String(rng.pick(kSubdomains)));
    text.replace(QLatin1String("%3"), QString::number(rng.next() % 100000));
    return text;
}

} // namespace

UrlCorpus interceptorCorpus(int size)
{
    Lcg rng;
    UrlCorpus corpus;
    const int externalCount = size * 15 / 100;
    const int gameCount = size - externalCount;
    corpus.gameSite.reserve(gameCount);
    for (int i = 0; i < gameCount; ++i) {
        QString query = QString::fromLatin1(rng.pick(kGameQueries));
        query.replace(QLatin1String("%1"), QString::number(rng.next() % 1000000));
        QString url = QLatin1String(rng.pick(kGameHosts)) + QLatin1String(rng.pick(kGamePaths)) + query;
        corpus.gameSite.append(rng.below(10) == 0 ? mixCase(rng, url, 20) : url);
    }
    corpus.external.reserve(externalCount);
    const int shapes = int(sizeof kExternalShapes / sizeof *kExternalShapes);
    for (int i = 0; corpus.external.size() < externalCount; ++i) {
        QString url;
        switch (i % 8) {
        case 6:
            url = fill(rng, rng.pick(kNearMisses));
            break;
        case 7:
            url = fill(rng, i % 16 == 7 ? rng.pick(kNonAscii) : rng.pick(kNearMisses));
            break;
        default:
            // Every shape in turn, so that each pattern is hit many times.
            url = fill(rng, kExternalShapes[(i - i / 8 * 2) % shapes]);
            break;
        }
        const int caseMix = rng.below(4);
        corpus.external.append(caseMix == 0 ? mixCase(rng, url, 30) : url);
    }
    return corpus;
}
