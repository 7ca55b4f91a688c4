#pragma once

#include <QString>
#include <QStringList>

// A fixed, reproducible mix of addresses as the request interceptor sees them in play: mostly the
// game site's pages, scripts, images and API calls, then external addresses of every shape the
// external patterns know (each pattern several times, in varying case, scheme, subdomain, path
// and query), near misses of those, other schemes, and a few addresses outside ASCII.
struct UrlCorpus
{
    QStringList gameSite;
    QStringList external;
    QStringList all() const { return gameSite + external; }
};

// At least size addresses, about 85 percent of them on the game site. The same size gives the
// same corpus on every run.
UrlCorpus interceptorCorpus(int size = 12000);
