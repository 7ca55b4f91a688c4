#pragma once

#include <map>
#include <string>

// The servers of "Nova Drift": display name -> bare host name (UTF-8), read-only, in ascending
// byte order of the names. The host names are deployment values; replace them in servertable.cpp.
const std::map<std::string, std::string> &serverTable();
