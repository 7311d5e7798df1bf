#pragma once
// The meta game as the minigames read it (eMinigamePlayers): its players, their turns, names and statistics.

// Makes theMetaGame the minigames' source of players; the title's module link calls it once.
void installMetaGamePlayers();
