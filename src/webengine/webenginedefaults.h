#pragma once

// The per-game data and cache folders under which Qt WebEngine keeps the cookies (session tokens)
// and cache: created 0700 or tightened, before the engine first uses them.
bool protectWebProfileFolders();

// Global web engine defaults: plug-ins, accelerated 2D canvas and WebGL on, persistent cookies,
// session cookies dropped. Logs the HTTP cache path.
void applyWebEngineDefaults();
