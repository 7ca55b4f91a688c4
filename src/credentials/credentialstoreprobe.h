#pragma once

// Whether the desktop offers a credential store at all. On Linux that is a Secret Service or a
// KWallet daemon that runs on the session bus or that the bus can start; Windows and macOS always
// have one. Call it only once the bus is known to answer (after a store call that failed quickly):
// connecting to a session bus that never answers blocks for D-Bus's own time-out.
bool systemCredentialStoreExists();
