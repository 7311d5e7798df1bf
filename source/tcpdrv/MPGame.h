#pragma once
// The multiplayer game as drawing sees it: the split-screen view being drawn and the aspect factor of the views.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The index of the split-screen view being drawn, -1 outside split-screen drawing.
inline int32_t splitScreenViewIndex = -1;

class eMPGame {
 public:
  // 1 while a single full-screen view is shown; split screen comes with the multiplayer game.
  static float getViewAspectScale() { return 1.0f; }
  // Local players of a split-screen game; one until the multiplayer game sets up more.
  static int localPlayerCount() { return s_localPlayers; }
  static void setLocalPlayerCount(int n) { s_localPlayers = n; }
  // The player a name carries: "$" and four letters is player 0; a number n from 2 to the local player count,
  // written after a separator, is player n - 1; anything else -1.
  static int getPlayerIndexFromName(const char* name) {
    if (name[0] != '$') return -1;
    for (int i = 1; i <= 4; ++i)
      if (!isalpha(static_cast<unsigned char>(name[i]))) return -1;
    if (name[5] == 0) return 0;
    if (name[6] == 0) return -1;
    char* end = nullptr;
    const long n = strtol(name + 6, &end, 10);
    return *end == 0 && n >= 2 && n <= s_localPlayers ? int(n - 1) : -1;
  }

 private:
  static inline int s_localPlayers = 1;
};
