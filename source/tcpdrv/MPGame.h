#pragma once
// The multiplayer game as drawing sees it: the split-screen view being drawn and the aspect factor of the views.
#include <cstdint>

// The index of the split-screen view being drawn, -1 outside split-screen drawing.
inline int32_t splitScreenViewIndex = -1;

class eMPGame {
 public:
  // 1 while a single full-screen view is shown; split screen comes with the multiplayer game.
  static float getViewAspectScale() { return 1.0f; }
};
