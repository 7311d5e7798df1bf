/*
 * Saves the player's progress on request from scripts and turns certain failures into a question
 * to the player. beginAutosave runs the save and keeps its result; isAutosave is then polled and
 * returns true while an answer is awaited or a retry has just run. The save itself gathers the
 * settings into the level list's persistent floats, passes the game's content through the shared
 * save stream, and writes and commits that through the save store.
 */
#include "session/Autosaver.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/sound/musicManager.h"
#include "session/AskCallback.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "session/SaveGame.h"
#include "session/SaveStore.h"

E_IMPLEMENT_TABLE_CLASS(eAutosaver, eAutosaver, &eAutosaver::classHandler)

namespace {
eAutosaver* self(eObject* object) { return static_cast<eAutosaver*>(object); }

ScriptCell nativeBeginAutosave(eObject* object, ScriptCell canSaveProfile) {
  self(object)->beginAutosave(cellToInt(canSaveProfile) != 0);
  return 0;
}
ScriptCell nativeEndAutosave(eObject* object, ScriptCell) {
  self(object)->endAutosave();
  return 0;
}
ScriptCell nativeIsAutosave(eObject* object, ScriptCell) { return cellFromInt(self(object)->isAutosave()); }
}  // namespace

// Integer division rounds down, so 7 of 30 levels give 23; a game without levels gives 0.
int getGameCompletionPercent() {
  const eLevelList& game = theGame();
  const int all = game.countRealLevels();
  if (all <= 0) return 0;
  const int percent = game.countFinishedLevels() * 100 / all;
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

eAutosaver::eAutosaver() { setName(GADGET_NAME); }

void eAutosaver::storeSettings() {
  if (refreshSaveSettings) refreshSaveSettings();
  eLevelList& game = theGame();
  game.setPersistentFloat(PF_TITLE_SWITCH, theSaveSettings.titleSwitch ? 1.0f : 0.0f);
  eMusicManager* music = theMusicManager();
  // Without a music manager the sound is stored as on, but both volumes as 0.
  game.setPersistentFloat(PF_SOUND_ON, music && music->isMuted() ? 0.0f : 1.0f);
  game.setPersistentFloat(PF_EFFECTS_VOLUME, music ? music->getEffectsVolume() : 0.0f);
  game.setPersistentFloat(PF_MUSIC_VOLUME, music ? music->getMusicVolume() : 0.0f);
  game.setPersistentFloat(PF_PANEL_SETTINGS, float(theSaveSettings.panelSettings[0]));
  game.setPersistentFloat(PF_PANEL_SETTINGS + 1, float(theSaveSettings.panelSettings[1]));
}

// Without canSaveProfile no profile file is written and the stream isn't refilled here; the store
// is only asked to commit it.
int eAutosaver::saveGame(int slot, bool canSaveProfile) {
  eSaveStore* store = theSaveStore();
  eSaveGame& stream = theSaveGameStream();
  bool written = true;
  if (canSaveProfile) {
    const eString fileName = eString::format(FILE_PATTERN, slot);
    consoleColorLightYellow();
    printf("BGN: saveGame( %i / %s )\n", slot, fileName.c_str());
    consoleColorDefault();
    storeSettings();
    eLevelList& game = theGame();
    game.syncSession();
    stream.beginSave();
    stream.setFreeValue(uint32_t(getGameCompletionPercent()));
    game.swapContent(stream);
    stream.endSave();
    written = store && store->saveFile(fileName.c_str(), eWString(), stream);
    game.dumpSession("save");
    printf("END: saveGame( %i )\n", slot);
  }
  int result = store ? store->commitSave(stream) : eSaveStore::COMMIT_LOAD_FAILED;
  // A failed file write overrides a successful commit, so that beginAutosave asks the player; a
  // commit that failed by itself keeps its own code.
  if (!written && result == eSaveStore::COMMIT_DONE) result = eSaveStore::COMMIT_LOAD_FAILED;
  if (result == eSaveStore::COMMIT_DONE) {
    theHOF().clearDirty();
    // The game stays dirty when its profile wasn't part of this save.
    if (canSaveProfile) theGame().setDirty(false);
  }
  return result;
}

void eAutosaver::askAbout(const char* questionKey) {
  if (!m_askCallback) {
    eWarning("eAutosaver: no ask callback installed; saving is skipped.");
    return;
  }
  m_askCallback->ask(questionKey, "retry", "skip_saving", "", true);
}

void eAutosaver::beginAutosave(bool canSaveProfile) {
  m_canSaveProfile = canSaveProfile;
  printf("eAutosaver::beginAutosave: canSaveProfile=%i\n", int(canSaveProfile));
  // Needed before the call below, because profileSlot is read as an argument before storeSettings
  // refreshes the settings inside saveGame.
  if (refreshSaveSettings) refreshSaveSettings();
  m_lastResult = saveGame(theSaveSettings.profileSlot, canSaveProfile);
  if (m_lastResult == eSaveStore::COMMIT_LOAD_FAILED)
    askAbout("gcn_load_failed");
  else if (m_lastResult == eSaveStore::COMMIT_SYSMEM_CORRUPTED)
    askAbout("wii_sysmem_corrupted");
  else if (m_lastResult != eSaveStore::COMMIT_DONE)
    eWarning("eAutosaver: memory card answered %i; saving is skipped.", m_lastResult);
}

void eAutosaver::endAutosave() {
  printf("eAutosaver::endAutosave\n");
  theHOF().clearDirty();
}

// Tells the caller whether to keep waiting. A result that raises no question, or a missing
// callback, ends the wait at once.
bool eAutosaver::isAutosave() {
  if (m_lastResult == eSaveStore::COMMIT_DONE) return false;
  const bool asked =
      m_lastResult == eSaveStore::COMMIT_LOAD_FAILED || m_lastResult == eSaveStore::COMMIT_SYSMEM_CORRUPTED;
  if (!asked || !m_askCallback) return false;
  switch (const int answer = m_askCallback->getAnswer()) {
    case eAskCallback::ANSWER_NONE:
      return true;
    case eAskCallback::ANSWER_RETRY:
      printf("User answer is RETRY !!!\n");
      // The whole save runs again inside this poll with the same flag, and true is returned even
      // if it succeeds, so it takes the next poll to report the end.
      beginAutosave(m_canSaveProfile);
      return true;
    case eAskCallback::ANSWER_SKIP:
      printf("User answer is SKIP !!!!\n");
      return false;
    default:
      eFatal("_askCallback->getAnswer returned unsupported answer. eAnswer = %d", answer);
  }
}

int eAutosaver::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("beginAutosave", &nativeBeginAutosave, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("endAutosave", &nativeEndAutosave, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("isAutosave", &nativeIsAutosave, type, nativeSignature(TYPE_BOOL));
  }
  return defaultClassHandler(object, msg);
}

// Created on first use; the reference taken here is never released, so other holders dropping
// theirs can't destroy the object.
eAutosaver& theAutosaver() {
  static eAutosaver* s_autosaver = [] {
    auto* a = new eAutosaver;
    a->ref();
    return a;
  }();
  return *s_autosaver;
}
