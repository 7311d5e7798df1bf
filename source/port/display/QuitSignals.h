#pragma once
// SIGTERM and SIGINT as a request to quit, which the main loop takes as it takes the closing of the window; a
// second signal while the game is quitting ends the process at once.

// Installs the handlers.
void portWatchQuitSignals();
// The signal that asked the game to quit; 0 while none has.
int portQuitSignal();
