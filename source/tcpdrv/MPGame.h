#pragma once
// eMPGame: what drawing asks of the multiplayer game: the aspect factor of the split-screen views.
class eMPGame {
 public:
  // 1 while a single full-screen view is shown; split screen comes with the multiplayer game.
  static float getViewAspectScale() { return 1.0f; }
};
