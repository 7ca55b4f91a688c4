#pragma once

// Whether this process is a 32-bit program running on 64-bit Windows (WOW64). False on every
// other system, and when Windows cannot tell.
bool isWow64Process();
