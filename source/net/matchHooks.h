#pragma once
// The match's part of the game application: the multiplayer texts, the character selection and the chat. The
// multiplayer library fills the hooks in before main; the framework calls them around its levels and keys.
struct eMatchHooks {
  // The level's scene has started (its actors, overlay and heroes exist).
  void (*levelStarted)() = nullptr;
  // The level's data is about to go.
  void (*levelCleared)() = nullptr;
  // Once per frame, after the simulation.
  void (*frame)() = nullptr;
  // A key of the game window; true when the match took it.
  bool (*key)(int key) = nullptr;
};
inline eMatchHooks matchHooks;

// The lobby screens (character selection and its pictures) run unless "-nocharactersel" switched them off.
inline bool lobbyScreensEnabled = true;
