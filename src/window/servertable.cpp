/*
 * Exposes one constant table from display name to host, built during static initialization and
 * handed out by const reference rather than copied.
 */
#include "window/servertable.h"

namespace {
// Filled before main() runs; the map keeps the names sorted whatever the order here.
const std::map<std::string, std::string> kServers = {
    {"Global", "gl1.novadrift-game.com"},
    {"Global America", "ga1.novadrift-game.com"},
    {"Global America 2", "ga2.novadrift-game.com"},
    {"Global EU", "ge1.novadrift-game.com"},
    {"Global EU 2", "ge2.novadrift-game.com"},
    {"Global EU 3", "ge3.novadrift-game.com"},
    {"Global EU 5", "ge5.novadrift-game.com"},
    {"Global EU 7", "ge7.novadrift-game.com"},
    {"France", "fr1.novadrift-game.com"},
    {"Russia", "ru1.novadrift-game.com"},
    {"Russia 5", "ru5.novadrift-game.com"},
    {"Spain", "es1.novadrift-game.com"},
    {"USA (West Coast)", "us2.novadrift-game.com"},
    {"Germany 2", "de2.novadrift-game.com"},
    {"Germany 4", "de4.novadrift-game.com"},
    {"Turkey 3", "tr3.novadrift-game.com"},
    {"Turkey 4", "tr4.novadrift-game.com"},
    {"Turkey 5", "tr5.novadrift-game.com"},
    {"Poland 3", "pl3.novadrift-game.com"},
    {"Mexico 1", "mx1.novadrift-game.com"},
};
} // namespace

const std::map<std::string, std::string> &serverTable()
{
    return kServers;
}
