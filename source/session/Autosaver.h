#pragma once
// eAutosaver: the program's "theAutosaver": level scripts save the player's progress through it, and while the
// memory card reports a failure it asks the player whether to retry or to skip saving.
#include <cstdint>

#include "engine/script/runtime/Gadget.h"

class eAskCallback;

// Settings of the title and the save panel that a save game keeps in persistent floats 20 and 24-25.
struct eSaveSettings {
  uint8_t titleSwitch = 0;
  int32_t panelSettings[2] = {};
  // The save panel's current profile slot, the number of the file an autosave writes.
  int32_t profileSlot = 0;
};
inline eSaveSettings theSaveSettings;
// Fills theSaveSettings from the menus before every save; the menus above install it.
inline void (*refreshSaveSettings)() = nullptr;

class eAutosaver : public Gadget {
  E_DECLARE_CLASS(eAutosaver)
 public:
  static constexpr const char* GADGET_NAME = "theAutosaver";
  static constexpr const char* FILE_PATTERN = "savegame%d.PammaroSaved";
  static constexpr int PF_TITLE_SWITCH = 20;
  static constexpr int PF_SOUND_ON = 21;
  static constexpr int PF_EFFECTS_VOLUME = 22;
  static constexpr int PF_MUSIC_VOLUME = 23;
  static constexpr int PF_PANEL_SETTINGS = 24;

  eAutosaver();
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void setAskCallback(eAskCallback* callback) { m_askCallback = callback; }
  eAskCallback* askCallback() const { return m_askCallback; }

  void storeSettings();
  // The memory card's answer for the save; a card that failed to write answers COMMIT_LOAD_FAILED.
  int saveGame(int slot, bool canSaveProfile);
  void beginAutosave(bool canSaveProfile);
  void endAutosave();
  bool isAutosave();
  int lastResult() const { return m_lastResult; }

 private:
  void askAbout(const char* questionKey);

  eAskCallback* m_askCallback = nullptr;  // not owned
  int32_t m_lastResult = 0;
  uint8_t m_canSaveProfile = 0;
};

eAutosaver& theAutosaver();
// Finished levels × 100 / all levels, within 0..100.
int getGameCompletionPercent();
