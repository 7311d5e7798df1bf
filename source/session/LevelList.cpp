/*
 * Owns the level lists and the player's game state, from reading the level files to streaming a
 * save. Once the lists are loaded, beginSession() gathers the scene's scripted actors for the
 * current level, syncSession() writes their state into that level's progress, and endSession()
 * syncs once more and drops them. swapContent() moves a snapshot of the state and of each level's
 * progress through the save stream. Level indices count from 0 and entry 0 stands apart: a
 * chapter's level id is one lower than the entry it names. Scripts reach the same object through
 * classHandler().
 */
#include "session/LevelList.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/app/theLang.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"
#include "net/splitscreen/theMPGame.h"
#include "session/SaveGame.h"

E_IMPLEMENT_TABLE_CLASS(eLevelList, eLevelList, &eLevelList::classHandler)

namespace {
constexpr int LISTING_DASHES = 59;
constexpr int DUMP_DASHES = 56;
// Item counters set by the start options.
constexpr const char* ITEM_START_OPTIONS[] = {"-$=", "-c=", "-s="};
// The chapter a new game's hero is told of.
constexpr int CHAPTER_SCRIPT_FUNCTION = 2;
constexpr int CHAPTER_PERSISTENT_FLOAT = 2;
constexpr float CHAPTER_START_VALUE = -2.0f;
constexpr const char* DEFAULT_PROFILE_NAME = "default_profile_name";

eLevelList* self(eObject* object) { return static_cast<eLevelList*>(object); }

eString trimmed(const char* begin, const char* end) {
  while (begin < end && isspace(uint8_t(*begin))) ++begin;
  while (end > begin && isspace(uint8_t(end[-1]))) --end;
  return eString::eStringFromBuffer(begin, size_t(end - begin));
}

void printDashes(int n) {
  for (int i = 0; i < n; ++i) putchar('-');
  putchar('\n');
}

bool isPersistentActor(const Actor* a) { return a->script() && (a->script()->flags() & State::FLAG_PERSISTENT); }

class CollectActors : public eTraverseAction {
 public:
  CollectActors(eArray<Actor*>& persistent, eArray<Actor*>& others) : m_persistent(persistent), m_others(others) {}
  int visit(eNode* node) override {
    if (!node->isKindOf<Actor>()) return CONTINUE;
    Actor* a = static_cast<Actor*>(node);
    // Actors without a script go to neither list; only the persistent ones get a saved final
    // state.
    if (a->script()) (isPersistentActor(a) ? m_persistent : m_others).append(a);
    return CONTINUE;
  }

 private:
  eArray<Actor*>& m_persistent;
  eArray<Actor*>& m_others;
};

ScriptCell nativeEnablePersistentBool(eObject* object, ScriptCell i) {
  const int index = cellToInt(i);
  printf("enablePersistentBool: %i\n", index);
  // The cast turns a negative index into a huge one, so a single comparison rejects both ends: -1
  // becomes 4294967295.
  if (unsigned(index) >= unsigned(eLevelList::PERSISTENT_BOOLS))
    eFatal("theGame.enablePersistentBool( %i ): index out of range [0..%i]", index, eLevelList::PERSISTENT_BOOLS - 1);
  self(object)->setPersistentBool(index, true);
  return 0;
}
ScriptCell nativeDisablePersistentBool(eObject* object, ScriptCell i) {
  const int index = cellToInt(i);
  printf("disablePersistentBool: %i\n", index);
  if (unsigned(index) >= unsigned(eLevelList::PERSISTENT_BOOLS))
    eFatal("theGame.disablePersistentBool( %i ): index out of range [0..%i]", index,
           eLevelList::PERSISTENT_BOOLS - 1);
  self(object)->setPersistentBool(index, false);
  return 0;
}
ScriptCell nativeGetPersistentBool(eObject* object, ScriptCell i) {
  return cellFromInt(self(object)->getPersistentBool(cellToInt(i)));
}
ScriptCell* nativeSetPersistentBool(eObject* object, ScriptCell* top) {
  // The arguments lie below top in call order, and returning top - 2 pops both.
  const int index = cellToInt(top[-2]);
  const int value = cellToInt(top[-1]);
  if (unsigned(index) >= unsigned(eLevelList::PERSISTENT_BOOLS))
    eFatal("theGame.setPersistentBool( %i, %i ): index out of range [0..%i]", index, value,
           eLevelList::PERSISTENT_BOOLS - 1);
  self(object)->setPersistentBool(index, value != 0);
  return top - 2;
}
ScriptCell nativeGetNumItems(eObject* object, ScriptCell type) {
  return cellFromInt(self(object)->getNumItems(cellToInt(type)));
}
ScriptCell nativeSyncSession(eObject* object, ScriptCell) {
  self(object)->syncSession();
  return 0;
}
ScriptCell nativeClearCheckPointData(eObject* object, ScriptCell) {
  self(object)->clearCheckPointData();
  return 0;
}
ScriptCell nativeGetNumCoins(eObject*, ScriptCell) { return cellFromInt(0); }
ScriptCell nativeSetNumCoins(eObject*, ScriptCell n) {
  consoleColorLightGreen();
  printf("setNumCoins( %i )\n", cellToInt(n));
  consoleColorDefault();
  return 0;
}
// Cells hold no count on a wide text, so every name answered stays alive here.
ScriptCell nativeGetProfileName(eObject* object, ScriptCell) {
  static std::map<std::u16string, eWString> answered;
  const char16_t* name = self(object)->profileName();
  // try_emplace() adds an entry only for a name not seen before, and map entries do not move, so
  // the buffer behind the returned cell stays put and the map grows by distinct names only.
  const eWString& kept = answered.try_emplace(std::u16string(name), eWString(name)).first->second;
  return reinterpret_cast<ScriptCell>(kept.rawBuffer());
}
ScriptCell nativeIsMPMode(eObject* object, ScriptCell) { return cellFromInt(self(object)->isMPMode()); }
ScriptCell nativeIsDirty(eObject* object, ScriptCell) { return cellFromInt(self(object)->isDirty()); }
ScriptCell nativeMarkCurrentLevelAsFinished(eObject* object, ScriptCell) {
  self(object)->markCurrentLevelAsFinished();
  return 0;
}
}  // namespace

eLevelList::eLevelList() {
  setName(GADGET_NAME);
  m_cheats.initCheatState();
  // The lists are still empty here, so this sets up only the state outside them.
  resetProgress();
}

eLevelList::~eLevelList() = default;

// Answers null for an index outside the list, including the -1 that discardSession() leaves in
// m_currentLevel; the session methods rely on this check.
eLevelDesc* eLevelList::getLevel(int i) const {
  const eArray<eRefPtr<eLevelDesc>>& list = currentList();
  return i >= 0 && i < list.count() ? list[i].get() : nullptr;
}

// ---- the two files ----

void eLevelList::load() {
  // Levels come before items because each items line is matched to a level already in the list.
  // Levels are only appended, so a repeated load needs clearLists() first or they appear twice.
  loadLevels(LEVELS_FILE);
  loadItems(ITEMS_FILE);
  if (!getLevelCount()) eFatal("%s: No levels.", LEVELS_FILE);
}

void eLevelList::clearLists() {
  m_spLevels.clear();
  m_mpLevels.clear();
  for (Chapter& c : m_chapters) {
    c.openingLevel = 0;
    c.levelIds.clear();
  }
}

void eLevelList::loadLevels(const char* fileName) {
  TextFileReader reader(fileName, false);
  char line[MAX_LINE];
  while (reader.readLine(line, MAX_LINE)) {
    // A chapter line is checked against the single-player levels read so far, so it has to follow
    // the levels it names.
    if (strncmp(line, "chapter", 7) == 0)
      parseChapterLine(line);
    else
      parseLevelLine(line);
  }
}

void eLevelList::loadItems(const char* fileName) {
  TextFileReader reader(fileName, false);
  char line[MAX_LINE];
  while (reader.readLine(line, MAX_LINE)) parseItemsLine(line);
}

void eLevelList::checkLevelId(const char* line, int id) const {
  // Ids skip entry 0, so id k means entry k + 1: with 10 entries the last id is 8, for entry 9.
  const int last = m_spLevels.count() - 2;
  if (id < 0 || id > last) eFatal("'%s': levelId %i out of range [0..%i].", line, id, last);
}

void eLevelList::parseChapterLine(const char* line) {
  int n = 0;
  int opening = 0;
  if (sscanf(line, "chapter%d %d", &n, &opening) < 2) eFatal("'%s'/header: parse error; use: chapter1 7", line);
  if (n < 1 || n > MAX_CHAPTERS) eFatal("'%s': id=%i out of range.", line, n);
  // Chapters are numbered from 1 in the file and from 0 in the array. A second line for the same
  // chapter replaces the opening level but adds to the level ids.
  Chapter& chapter = m_chapters[n - 1];
  checkLevelId(line, opening);
  chapter.openingLevel = uint8_t(opening);
  const char* p = strchr(line, '(');
  // p is used below without a further test, so eFatal() must not return.
  if (!p) eFatal("'%s'/open bracket: parse error; use: chapter1 7 (0 1 2 3 4 5 6)", line);
  ++p;
  for (;;) {
    while (isspace(uint8_t(*p))) ++p;
    if (*p == ')') break;
    // This also catches the end of the line when the closing bracket is missing, and rejects a
    // minus sign before strtol() sees it.
    if (!isdigit(uint8_t(*p)))
      eFatal("'%s'/close bracket: parse error at character '%c'; use: \"chapter1 7 (0 1 2 3 4 5 6)\"", line, *p);
    char* end;
    const long id = strtol(p, &end, 10);
    p = end;
    // Narrowing directly could wrap a large number into the valid range, such as 4294967296 to 0
    // where long has 64 bits. Clipped to INT32_MAX it fails the check instead.
    const int checked = id > INT32_MAX ? INT32_MAX : int(id);
    checkLevelId(line, checked);
    chapter.levelIds.append(uint8_t(checked));
  }
}

void eLevelList::parseLevelLine(const char* line) {
  const char* namePart = line;
  if (const char* slash = strrchr(namePart, '/')) namePart = slash + 1;
  if (const char* backslash = strrchr(namePart, '\\')) namePart = backslash + 1;
  // The test looks at the name after the last slash or backslash, so "maps/mp_arena" is
  // multiplayer. A leading "mp:" is cut off before the line is parsed and does not reach fileName.
  const bool multiplayer = strncmp(namePart, "mp", 2) == 0;
  if (strncmp(line, "mp:", 3) == 0) line += 3;
  eRefPtr<eLevelDesc> level(new eLevelDesc(line));
  if (multiplayer) {
    m_mpLevels.append(level);
    return;
  }
  m_spLevels.append(level);
  // Both lists then refer to one object, so progress made in either list is shared.
  if (m_sameNames) m_mpLevels.append(level);
}

void eLevelList::parseItemsLine(const char* line) {
  const char* colon = strchr(line, ':');
  if (!colon) eFatal("parse error <%s>.", line);
  const eString name = trimmed(line, colon);
  if (name.equals("total")) return;
  eLevelDesc* level = nullptr;
  for (const eRefPtr<eLevelDesc>& l : currentList())
    if (l->fileName == name) {
      level = l.get();
      break;
    }
  // "castle: 10, 5" gives 10, 5, 0, 0, 0: missing fields stay 0 and an empty field reads as 0 too.
  // A sixth field only causes the warning below. The fields are checked before the level is, so a
  // character that is not a digit is fatal even for an unknown level.
  int32_t totals[eLevelDesc::ITEM_TYPES] = {};
  const char* p = colon + 1;
  for (int i = 0; i < eLevelDesc::ITEM_TYPES && *p; ++i) {
    const char* end = strchr(p, ',');
    if (!end) end = p + strlen(p);
    const eString field = trimmed(p, end);
    for (int k = 0; k < field.length(); ++k)
      if (!isdigit(uint8_t(field[k]))) eFatal("items.ini: parse error <%s> <%c>.", field.c_str(), field[k]);
    totals[i] = int32_t(atoi(field.c_str()));
    p = *end ? end + 1 : end;
  }
  if (*p) fprintf(stderr, "WARNING: junk at end of content: <%s>.\n", p);
  if (!level) {
    fprintf(stderr, "WARNING: level <%s> not found.\n", name.c_str());
    return;
  }
  memcpy(level->itemTotals, totals, sizeof totals);
}

void eLevelList::loadDisplayNames() {
  // A level without a text in the language keeps its file name.
  const auto name = [](const eLevelDesc& level, const char* prefix, int i) {
    const eString key = eString::format("%slevel_%i", prefix, i);
    return theLang.hasTag(key.c_str()) ? theLang.convertText(key.c_str()) : eWString::eWStringFromString(level.fileName);
  };
  for (int i = 0; i < m_spLevels.count(); ++i)
    m_spLevels[i]->displayName = m_spLevels[i]->secondDisplayName = name(*m_spLevels[i], "", i + 1);
  for (int i = 0; i < m_mpLevels.count(); ++i)
    m_mpLevels[i]->displayName = m_mpLevels[i]->secondDisplayName =
        name(*m_mpLevels[i], m_sameNames ? "" : "mp_", i + 1);
  if (theLang.hasTag(DEFAULT_PROFILE_NAME)) setProfileName(theLang.convertText(DEFAULT_PROFILE_NAME));
}

void eLevelList::setProfileName(const eWString& name) {
  // Clearing first leaves no tail of a longer earlier name; units past PROFILE_NAME_UNITS are
  // dropped.
  memset(m_profileName, 0, sizeof m_profileName);
  for (int i = 0; i < PROFILE_NAME_UNITS && i < name.length(); ++i) m_profileName[i] = name[i];
}

// ---- session ----

void eLevelList::resetProgress() {
  // parseOptions() changes the start values, so an option such as -$=25 takes effect at the next
  // reset.
  memcpy(m_itemCounters, m_itemStart, sizeof m_itemCounters);
  for (const eRefPtr<eLevelDesc>& l : currentList()) l->reset();
  // Must follow the loop above, since reset() locks each level again.
  if (eLevelDesc* first = getLevel(0)) first->unlock();
  clearCheckPointData();
  restoreSessionFloats();
  clearCheckpointFloats();
  m_playTime = 0;
  m_currentLevel = 0;
  m_lastVisited = 0;
  m_savedValue = 0;
  m_cheats.clearFlags();
  m_dirty = 1;
}

void eLevelList::beginSession(eScene* scene) {
  if (!hasSession()) return;
  printf("theGame.beginSession()\n");
  m_lastVisited = m_currentLevel;
  // The scene's visiting order becomes the index of each actor's saved final-state bit. The array
  // holds plain pointers, so the session has to end before those actors are deleted.
  m_sessionActors.clear();
  eArray<Actor*> others;
  if (scene) {
    CollectActors collect(m_sessionActors, others);
    scene->accept(collect);
  }
  if (eLevelDesc* level = getLevel(m_currentLevel)) level->beginLevelSession(m_sessionActors, m_sessionItems, others);
}

void eLevelList::syncSession() {
  if (!hasSession()) return;
  printf("theGame.syncSession()/active\n");
  eLevelDesc* level = getLevel(m_currentLevel);
  if (!level) return;
  // recordActors() reads the actors gathered by beginSession(), while the fields come from the
  // scene that is current now; the two have to belong together.
  level->recordActors(m_sessionActors, m_sessionItems);
  level->copyFieldsToSaveGame(eScene::current());
}

void eLevelList::commitCheckpoint(const char* name) {
  // Syncing first makes the level's progress match the moment at which the node flags are packed.
  syncSession();
  memset(m_checkpointName, 0, sizeof m_checkpointName);
  // A name that fills the array has no terminator, which is why checkpointName() bounds its length
  // too. A longer name is cut.
  memcpy(m_checkpointName, name, strnlen(name, CHECKPOINT_NAME_SIZE));
  memset(m_checkpointData, 0, sizeof m_checkpointData);
  if (eScene* scene = eScene::current()) scene->packNodeFlagBits(m_checkpointData);
}

eString eLevelList::checkpointName() const {
  return eString::eStringFromBuffer(m_checkpointName, strnlen(m_checkpointName, CHECKPOINT_NAME_SIZE));
}

void eLevelList::restoreCurrentLevelFields() {
  if (m_savingDisabled || m_currentLevel < 0) return;
  printf("copySaveGameToFields: _currentLevel=%i\n", m_currentLevel);
  if (eLevelDesc* level = getLevel(m_currentLevel)) level->copySaveGameToFields(eScene::current());
}

void eLevelList::endSession() {
  printf("theGame.endSession()\n");
  if (!hasSession()) return;
  // Must precede discardSession(), which drops the actors and the level index that syncSession()
  // needs.
  syncSession();
  discardSession();
}

// Changes since the last syncSession() are lost, but what it stored in the level's progress stays.
void eLevelList::discardSession() {
  printf("theGame.discardSession()\n");
  m_sessionActors.clear();
  m_sessionItems.clear();
  m_currentLevel = -1;
  clearCheckpointFloats();
}

void eLevelList::abandonGame() {
  printf("theGame.abandonGame()\n");
  // The order matters: discardSession() leaves m_currentLevel at -1 and resetProgress() then sets
  // it to 0.
  discardSession();
  resetProgress();
}

void eLevelList::clearCheckPointData() {
  memset(m_checkpointName, 0, sizeof m_checkpointName);
  memset(m_checkpointData, 0, sizeof m_checkpointData);
}

void eLevelList::clearCheckpointFloats() { memset(m_checkpointFloats, 0, sizeof m_checkpointFloats); }

int eLevelList::enterChapter(int c) {
  printf("theGame.enterChapter( chapter0B=%i )\n", c);
  if (c < 0 || c >= MAX_CHAPTERS) eFatal("theGame.enterChapter( %i ): chapter out of range [0..%i]", c, MAX_CHAPTERS - 1);
  discardSession();
  m_mpMode = 0;
  // Runs once the session is gone and multiplayer mode is off, and before any level is marked as
  // passed, because it would clear those marks.
  resetProgress();
  setPersistentFloat(CHAPTER_PERSISTENT_FLOAT, CHAPTER_START_VALUE);
  const auto pass = [this](int entry) {
    if (eLevelDesc* level = getLevel(entry)) level->markPassed();
  };
  pass(0);
  // With "chapter1 7 (0 1 2 3 4 5 6)", enterChapter(0) passes entries 0 to 7 and returns 8, the
  // entry of the opening level. A later chapter also passes the listed and opening levels of the
  // chapters before it; its own opening level is not added.
  for (int i = 0; i <= c; ++i) {
    for (uint8_t k : m_chapters[i].levelIds) pass(k + 1);
    if (i < c) pass(m_chapters[i].openingLevel + 1);
  }
  eMPGame& players = theMPGame();
  if (players.actorCount() > 0 && players.entry(0).actor)
    players.entry(0).actor->invokeScriptFunction(CHAPTER_SCRIPT_FUNCTION, cellFromInt(c));
  printLevels();
  return m_chapters[c].openingLevel + 1;
}

void eLevelList::markCurrentLevelAsFinished() {
  eLevelDesc* level = getLevel(m_currentLevel);
  // A level finishes once: repeating the call neither sets m_dirty nor prints again.
  if (!level || level->progress.finished) return;
  m_dirty = 1;
  level->makeFinished();
}

// ---- values ----

void eLevelList::setPersistentFloat(int pfID, float value) {
  // A write out of range is reported and dropped here; setCheckpointFloat() drops it silently.
  if (pfID < 0 || pfID >= PERSISTENT_FLOATS) {
    eWarning("theGame.setPersistentFloat( %i ): id out of range [0..%i]", pfID, PERSISTENT_FLOATS - 1);
    return;
  }
  thePersistentValues.setPersistentFloat(pfID, value);
}

float eLevelList::getPersistentFloat(int pfID) const {
  if (pfID < 0 || pfID >= PERSISTENT_FLOATS) {
    eWarning("theGame.getPersistentFloat( %i ): id out of range [0..%i]", pfID, PERSISTENT_FLOATS - 1);
    return 0;
  }
  return thePersistentValues.getPersistentFloat(pfID);
}

void eLevelList::setCheckpointFloat(int i, float value) {
  if (i >= 0 && i < PERSISTENT_FLOATS) m_checkpointFloats[i] = value;
}
float eLevelList::getCheckpointFloat(int i) const {
  return i >= 0 && i < PERSISTENT_FLOATS ? m_checkpointFloats[i] : 0;
}
void eLevelList::setStartFloat(int i, float value) {
  if (i >= 0 && i < PERSISTENT_FLOATS) thePersistentValues.setDefaultFloat(i, value);
}

void eLevelList::restoreSessionFloats() { thePersistentValues.restoreSessionFloats(); }

void eLevelList::enableDefaultBool(int id) {
  if (id < 0 || id >= PERSISTENT_BOOLS) {
    eWarning("theGame.enableDefaultBool( %i ): index out of range [0..%i]", id, PERSISTENT_BOOLS - 1);
    return;
  }
  thePersistentValues.enableDefaultBool(id);
}

bool eLevelList::getPersistentBool(int i) const {
  if (i < 0 || i >= PERSISTENT_BOOLS) {
    eWarning("theGame.getPersistentBool( %i ): index out of range [0..%i]", i, PERSISTENT_BOOLS - 1);
    return false;
  }
  return thePersistentValues.isPersistentBool(i);
}

void eLevelList::setPersistentBool(int i, bool on) {
  if (i < 0 || i >= PERSISTENT_BOOLS) return;
  // Each word holds 32 flags: index 37 is bit 5 of word 1.
  uint32_t& word = thePersistentValues.bools[i >> 5];
  const uint32_t bit = 1u << (i & 31);
  word = on ? word | bit : word & ~bit;
}

int eLevelList::getNumItems(int type) const {
  if (type < 0 || type >= E_MAX_ITEMS_TO_COLLECT) {
    eWarning("theGame.getNumItems( %i ): type out of range [0..%i]", type, E_MAX_ITEMS_TO_COLLECT - 1);
    return 0;
  }
  return m_itemCounters[type];
}

void eLevelList::setItemCount(int type, int n) {
  if (type >= 0 && type < E_MAX_ITEMS_TO_COLLECT) m_itemCounters[type] = n;
}

int eLevelList::getPlayMinutes() const {
  const int minutes = int(m_playTime / 60);
  // A short game counts as one minute: a play time of 45 gives 1, and 150 gives 2.
  return minutes < 1 ? 1 : minutes;
}

float eLevelList::getLevelParam(int i, const char* key, float defaultValue) const {
  const eLevelDesc* level = getLevel(i);
  const eLevelDesc::Param* p = level ? level->findParam(key) : nullptr;
  return p ? p->value : defaultValue;
}
bool eLevelList::getLevelFlag(int i, const char* key, bool defaultValue) const {
  // A bare "[key]" is stored as 1 and so is true; "[key=0]" is false even when the default is
  // true.
  return getLevelParam(i, key, defaultValue ? 1.0f : 0.0f) != 0;
}
int eLevelList::getLevelParamInt(int i, const char* key, int defaultValue) const {
  const eLevelDesc* level = getLevel(i);
  const eLevelDesc::Param* p = level ? level->findParam(key) : nullptr;
  // The cast drops the fraction, 2.9 becoming 2, and the default is returned without passing
  // through float.
  return p ? int(p->value) : defaultValue;
}

// Matches the file name or a token of the level's line, ignoring case. The first match in list
// order wins, and -1 means none.
int eLevelList::findLevel(const char* name) const {
  const eArray<eRefPtr<eLevelDesc>>& list = currentList();
  for (int i = 0; i < list.count(); ++i)
    if (list[i]->matchesName(name)) return i;
  return -1;
}

eString eLevelList::resolveLevelName(const char* name) const {
  const int i = findLevel(name);
  return i >= 0 ? getLevel(i)->fileName : eString(name);
}

void eLevelList::unlockAll() {
  consoleColorLightGreen();
  printf("eLevelList::unlockAll\n");
  consoleColorDefault();
  for (const eRefPtr<eLevelDesc>& l : currentList()) l->unlock();
}

int eLevelList::countRealLevels() const {
  int n = 0;
  // Entry 0 is left out, as in the two counts that follow.
  for (int i = 1; i < getLevelCount(); ++i) n += !getLevel(i)->isPlaceholder();
  return n;
}
int eLevelList::countFinishedLevels() const {
  int n = 0;
  for (int i = 1; i < getLevelCount(); ++i) n += !getLevel(i)->isPlaceholder() && getLevel(i)->progress.finished;
  return n;
}
int eLevelList::countAvailableLevels() const {
  int n = 0;
  // Placeholders are included here, unlike in the two counts above.
  for (int i = 1; i < getLevelCount(); ++i) n += getLevel(i)->progress.available != 0;
  return n;
}
int eLevelList::sumItemTotals(int type) const {
  if (type < 0 || type >= E_MAX_ITEMS_TO_COLLECT) return 0;
  int n = 0;
  for (const eRefPtr<eLevelDesc>& l : currentList()) n += l->itemTotals[type];
  return n;
}

// ---- listings and options ----

void eLevelList::printLevels() const {
  printDashes(LISTING_DASHES);
  printf("%i levels\n", getLevelCount());
  for (int i = 0; i < getLevelCount(); ++i) {
    const eLevelDesc* level = getLevel(i);
    // Green marks a level that has saved cells, a passed mark or a checksum from an earlier sync.
    const bool highlighted = level->progress.cellCount || level->progress.levelChecksum;
    if (highlighted) consoleColorLightGreen();
    printf("%2i: ", i + 1);
    level->printLine();
    if (highlighted) consoleColorDefault();
  }
  printDashes(LISTING_DASHES);
}

void eLevelList::dumpSession(const char* tag) const {
  if (m_silent) return;
  printf(" // ");
  printDashes(DUMP_DASHES);
  printf("BGN: %s\n", tag);
  for (int i = 0; i < getLevelCount(); ++i) getLevel(i)->printLine();
  printf("\ntotal items: \n");
  for (int i = 0; i < E_MAX_ITEMS_TO_COLLECT; ++i)
    printf("#%i: %3i / %3i\n", i, m_itemCounters[i], sumItemTotals(i));
  printf("\nEND: %s\n", tag);
  printDashes(DUMP_DASHES);
}

bool eLevelList::parseOptions(const char* option) {
  // The comma expression stores the setting and then yields true, meaning the option was
  // recognised.
  if (strcmp(option, "-esg") == 0) return m_savingDisabled = 0, true;
  if (strcmp(option, "-dsg") == 0) return m_savingDisabled = 1, true;
  if (strcmp(option, "-ssg") == 0) return m_silent = 1, true;
  if (strcmp(option, "-vsg") == 0) return m_silent = 0, true;
  for (int i = 0; i < int(std::size(ITEM_START_OPTIONS)); ++i) {
    const char* prefix = ITEM_START_OPTIONS[i];
    if (strncmp(option, prefix, strlen(prefix)) != 0) continue;
    // The position in ITEM_START_OPTIONS is the item type, so "-c=5" sets the start value of type
    // 1 to 5.
    m_itemStart[i] = atoi(option + strlen(prefix));
    printf("%s%i\n", prefix, m_itemStart[i]);
    return true;
  }
  return false;
}

// ---- the save content ----

eLevelList::Content eLevelList::takeContent() const {
  Content c;
  c.lastVisited = m_lastVisited;
  c.playTime = m_playTime;
  memcpy(c.checkpointData, m_checkpointData, sizeof c.checkpointData);
  memcpy(c.checkpointName, m_checkpointName, sizeof c.checkpointName);
  c.savedValue = m_savedValue;
  memcpy(c.persistentFloats, thePersistentValues.floats, sizeof c.persistentFloats);
  memcpy(c.persistentBools, thePersistentValues.bools, sizeof c.persistentBools);
  memcpy(c.checkpointFloats, m_checkpointFloats, sizeof c.checkpointFloats);
  memcpy(c.itemCounters, m_itemCounters, sizeof c.itemCounters);
  memcpy(c.profileName, m_profileName, sizeof c.profileName);
  return c;
}

void eLevelList::putContent(const Content& c) {
  m_lastVisited = c.lastVisited;
  m_playTime = c.playTime;
  memcpy(m_checkpointData, c.checkpointData, sizeof c.checkpointData);
  memcpy(m_checkpointName, c.checkpointName, sizeof c.checkpointName);
  m_savedValue = c.savedValue;
  memcpy(thePersistentValues.floats, c.persistentFloats, sizeof c.persistentFloats);
  memcpy(thePersistentValues.bools, c.persistentBools, sizeof c.persistentBools);
  memcpy(m_checkpointFloats, c.checkpointFloats, sizeof c.checkpointFloats);
  memcpy(m_itemCounters, c.itemCounters, sizeof c.itemCounters);
  memcpy(m_profileName, c.profileName, sizeof c.profileName);
}

bool eLevelList::swapInto(eSaveGame& save, Content& c, eArray<eLevelProgress>& records) {
  if (save.isLoading()) {
    // The profile name travels as the save's own name and not among the fields below, so loading
    // takes it from there.
    const eWString name = save.getName();
    memset(c.profileName, 0, sizeof c.profileName);
    for (int i = 0; i < PROFILE_NAME_UNITS && i < name.length(); ++i) c.profileName[i] = name[i];
  } else {
    save.setName(c.profileName);
    c.savedValue = 0;
  }
  int32_t levelCount = records.count();
  save.swapInt(levelCount);
  save.swapInt(c.lastVisited);
  save.swapFloat(c.playTime);
  save.swap(c.checkpointData, CHECKPOINT_DATA_SIZE);
  save.swap(c.checkpointName, CHECKPOINT_NAME_SIZE);
  save.swapUInt(c.savedValue);
  if (levelCount < 0) {
    save.printLoadWarning("negative number of levels (%i).", levelCount);
    return false;
  }
  // A save with fewer levels leaves the remaining records with the progress they came in with.
  // With more, such as 12 for a list of 10, only the first 10 are read.
  if (levelCount > records.count()) {
    save.printLoadWarning("number of levels changed.");
    levelCount = records.count();
  }
  int32_t itemTypes = E_MAX_ITEMS_TO_COLLECT;
  save.swapInt(itemTypes);
  // itemTypes bounds the loops over fixed arrays below, here and in eLevelProgress::swap(), so it
  // is checked before use.
  if (itemTypes < 0 || itemTypes > E_MAX_ITEMS_TO_COLLECT) {
    eLogf_Trace("itemCount (%i) > E_MAX_ITEMS_TO_COLLECT (%i).", itemTypes, E_MAX_ITEMS_TO_COLLECT);
    return false;
  }
  save.swap(c.persistentFloats, sizeof c.persistentFloats);
  save.swap(c.persistentBools, sizeof c.persistentBools);
  save.swap(c.checkpointFloats, sizeof c.checkpointFloats);
  for (int i = 0; i < itemTypes; ++i) save.swapInt(c.itemCounters[i]);
  for (int i = 0; i < levelCount; ++i)
    if (!records[i].swap(save, itemTypes, getLevel(i)->fileName.c_str())) return false;
  return save.isValid();
}

bool eLevelList::swapContent(eSaveGame& save) {
  Content content = takeContent();
  eArray<eLevelProgress> records;
  for (const eRefPtr<eLevelDesc>& l : currentList()) records.append(l->progress);
  if (!save.isLoading()) {
    const bool ok = swapInto(save, content, records);
    m_savedValue = 0;
    return ok;
  }
  // Reading goes into the local copies, and endLoad() has to accept the stream before anything in
  // the game changes; a failed load leaves the current progress as it was.
  if (!swapInto(save, content, records) || !save.endLoad()) return false;
  // Comes before putContent() because it clears the checkpoint floats, which putContent() then
  // fills from the save.
  discardSession();
  putContent(content);
  for (int i = 0; i < records.count(); ++i) getLevel(i)->progress = records[i];
  return true;
}

// ---- script interface ----

int eLevelList::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("enablePersistentBool", &nativeEnablePersistentBool, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("disablePersistentBool", &nativeDisablePersistentBool, type,
                      nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("getPersistentBool", &nativeGetPersistentBool, type, nativeSignature(TYPE_BOOL, TYPE_INT));
    e->enumStackProc("setPersistentBool", &nativeSetPersistentBool, type,
                     nativeSignature(TYPE_VOID, TYPE_INT, TYPE_BOOL));
    e->enumSimpleProc("getNumItems", &nativeGetNumItems, type, nativeSignature(TYPE_INT, TYPE_INT));
    e->enumSimpleProc("syncSession", &nativeSyncSession, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("clearCheckPointData", &nativeClearCheckPointData, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("getNumCoins", &nativeGetNumCoins, type, nativeSignature(TYPE_INT));
    e->enumSimpleProc("setNumCoins", &nativeSetNumCoins, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("getProfileName", &nativeGetProfileName, type, nativeSignature(TYPE_WSTR));
    e->enumSimpleProc("isMPMode", &nativeIsMPMode, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isDirty", &nativeIsDirty, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("markCurrentLevelAsFinished", &nativeMarkCurrentLevelAsFinished, type,
                      nativeSignature(TYPE_VOID));
    e->enumMessage("setLastVisitedLevel", eFloat::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  // The level arrives as an eFloat inside an eRefMsg and is cut to a whole number; a value of
  // another type falls through to the default handler.
  if (object && object->isKindOf<eLevelList>() && msg->is("setLastVisitedLevel") && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (v && v->isKindOf<eFloat>()) {
      self(object)->m_lastVisited = int32_t(static_cast<eFloat*>(v)->value);
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

eLevelList& theGame() {
  // The extra reference is never released here, so the game object stays alive for later calls.
  static eLevelList* s_game = [] {
    auto* g = new eLevelList;
    g->ref();
    return g;
  }();
  return *s_game;
}
