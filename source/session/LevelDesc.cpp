/*
 * Parses one line of the level list, counts a level's collectable items and moves its progress
 * between the running scene and the save game. beginLevelSession() puts remembered final states
 * back on the actors and counts the totals; recordActors() and copyFieldsToSaveGame() later
 * capture the state again, and eLevelProgress::swap() streams it in either direction. Actors are
 * identified by position alone, so the bits and cells keep their meaning only while a level yields
 * the same actors in the same order.
 */
#include "session/LevelDesc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/lang/Message.h"
#include "core/math/Crc32.h"
#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "session/LevelList.h"
#include "session/SaveGame.h"

namespace {
const char* const ITEM_LABELS[eLevelDesc::ITEM_TYPES] = {"$", "c", "s", "#3", "#4"};
constexpr int TYPE_MASK = 0xFF;
constexpr int PFID_SHIFT = 8;
constexpr int COUNT_SHIFT = 16;
constexpr int NAME_COLUMNS = 20;
constexpr int FILE_COLUMNS = 25;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

eString trimmed(const char* begin, const char* end) {
  while (begin < end && isspace(uint8_t(*begin))) ++begin;
  while (end > begin && isspace(uint8_t(end[-1]))) --end;
  return eString::eStringFromBuffer(begin, size_t(end - begin));
}

// Visits every actor of a scene.
template <typename F>
class ActorWalk : public eTraverseAction {
 public:
  explicit ActorWalk(F f) : m_f(f) {}
  int visit(eNode* node) override {
    if (node->isKindOf<Actor>()) m_f(static_cast<Actor*>(node));
    return CONTINUE;
  }

 private:
  F m_f;
};
template <typename F>
void forEachActor(eScene* scene, F f) {
  if (!scene) return;
  ActorWalk<F> walk(f);
  scene->accept(walk);
}
}  // namespace

const char* itemTypeLabel(int type) { return type >= 0 && type < eLevelDesc::ITEM_TYPES ? ITEM_LABELS[type] : "?"; }

uint32_t calculateSaveGameCrc(eScene* scene) {
  uint32_t crc;
  eCrc32::reset(crc);
  forEachActor(scene, [&](Actor* a) { crc = a->addToSaveGameCrc(crc); });
  eCrc32::finish(crc);
  return crc;
}

// The running index is handed from actor to actor, so the cells carry no names and
// copyCellsToSceneFields() must walk the scene in the same order. The checksum is built exactly as
// in calculateSaveGameCrc(); the two must change together or saved cells would be refused on load.
int copySceneFieldsToCells(eScene* scene, int32_t* cells, int capacity, uint32_t* crc) {
  int index = 0;
  eCrc32::reset(*crc);
  forEachActor(scene, [&](Actor* a) {
    *crc = a->addToSaveGameCrc(*crc);
    index = a->copyFieldsToSaveGame(cells, index, capacity);
  });
  eCrc32::finish(*crc);
  return index;
}

void copyCellsToSceneFields(eScene* scene, const int32_t* cells, int capacity) {
  int index = 0;
  forEachActor(scene, [&](Actor* a) { index = a->copySaveGameToFields(cells, index, capacity); });
}

// For "castle [time=90] [dark] old" the file name is castle, the parameters are time = 90 and dark
// = 1, and the tokens are time=90, dark and old. A blank ends a token even inside brackets, so "[a
// b]" gives two plain tokens and no parameter.
eLevelDesc::eLevelDesc(const char* line) {
  const char* p = line;
  const char* end = p;
  while (*end && !isBlank(*end)) ++end;
  fileName = eString::eStringFromBuffer(p, size_t(end - p));
  p = end;
  while (*p) {
    ++p;  // the separator after the previous token
    while (*p && isspace(uint8_t(*p))) ++p;
    if (!*p) break;
    end = p;
    while (*end && !isBlank(*end)) ++end;
    eString token = trimmed(p, end);
    p = end;
    if (token.length() >= 2 && token[0] == '[' && token[token.length() - 1] == ']') {
      token = token.mid(1, token.length() - 2);
      const int eq = token.find('=');
      if (eq >= 0)
        params.append(Param{token.left(eq), float(atof(token.c_str() + eq + 1))});
      else
        params.append(Param{token, 1.0f});
    }
    tokens.append(token);
  }
}

void eLevelDesc::reset() {
  const eLevelProgress cleared;
  memcpy(progress.itemsCollected, cleared.itemsCollected, sizeof progress.itemsCollected);
  memset(progress.finalStateBits, 0, sizeof progress.finalStateBits);
  progress.available = 0;
  progress.finished = 0;
  progress.actorCount = 0;
  // With a count of 0 copySaveGameToFields() returns early, so the old cells can stay in place.
  progress.cellCount = 0;
  progress.levelChecksum = 0;
}

void eLevelDesc::makeFinished() {
  consoleColorLightGreen();
  printf("eLevelDesc::makeFinished(): '%s'\n", fileName.c_str());
  consoleColorDefault();
  progress.finished = 1;
}

void eLevelDesc::markPassed() {
  progress.available = 1;
  // This count lets copySaveGameToFields() take over the scene's own checksum, so the cells, all
  // set to 1, are applied to whatever fields the level has.
  progress.cellCount = eLevelProgress::PASSED_CELL_COUNT;
  for (int32_t& c : progress.cells) c = 1;
}

bool eLevelDesc::isPlaceholder() const { return strcasecmp(fileName.c_str(), "placeholder") == 0; }

bool eLevelDesc::matchesName(const char* name) const {
  if (strcasecmp(fileName.c_str(), name) == 0) return true;
  for (const eString& t : tokens)
    if (strcasecmp(t.c_str(), name) == 0) return true;
  return false;
}

const eLevelDesc::Param* eLevelDesc::findParam(const char* key) const {
  for (const Param& p : params)
    if (p.key.equals(key)) return &p;
  return nullptr;
}

bool eLevelDesc::askItemType(Actor* actor, ItemQuery* query) const {
  eRefPtr<eIntMsg> msg(new eIntMsg("getItemToCollectTypeTo", -1));
  if (const_cast<eLevelDesc*>(this)->sendMsg(actor, msg.get()) == -1) return false;
  // The answer packs three numbers: the type in bits 0 to 7, the persistent-float id in bits 8 to
  // 15 and the count above them. 0x00030502 is type 2, id 5, count 3; a plain 2 is type 2, id 0,
  // count 1, since a value up to 0xFFFF has no count part.
  const int32_t v = msg->value;
  if (v < 0) eFatal("%s: %i is invalid type of item to collect.", actor->name().c_str(), v);
  query->type = v & TYPE_MASK;
  if (query->type >= ITEM_TYPES)
    eFatal("%s: %i out of range of E_MAX_ITEMS_TO_COLLECT. \nIncrease E_MAX_ITEMS_TO_COLLECT (%i) in game/LevelList.h.",
           actor->name().c_str(), query->type, ITEM_TYPES);
  query->pfID = (v >> PFID_SHIFT) & TYPE_MASK;
  query->count = v > 0xFFFF ? v >> COUNT_SHIFT : 1;
  return true;
}

bool eLevelDesc::countItem(Actor* actor, bool collected, bool countTotal) {
  ItemQuery q;
  if (!askItemType(actor, &q)) return false;
  if (countTotal) itemTotals[q.type] += q.count;
  // An item not collected by its actor's state may still count: with an id other than 0, a
  // persistent float above 0 marks it as taken. Id 0 means that there is no such float.
  if (collected) {
    progress.itemsCollected[q.type] += q.count;
  } else if (q.pfID != 0) {
    if (q.pfID >= eLevelList::PERSISTENT_FLOATS) eFatal("%s: pfID(%i) out of range.", actor->name().c_str(), q.pfID);
    if (theGame().getPersistentFloat(q.pfID) > 0) progress.itemsCollected[q.type] += q.count;
  }
  return true;
}

void eLevelDesc::recordActors(const eArray<Actor*>& tracked, const eArray<Actor*>& items) {
  if (tracked.count() > eLevelProgress::E_MAX_ACTORS_PER_LEVEL)
    eFatal("%s: too many actors: %i (increase E_MAX_ACTORS_PER_LEVEL = %i)", displayName.toString().c_str(),
           tracked.count(), eLevelProgress::E_MAX_ACTORS_PER_LEVEL);
  progress.actorCount = uint16_t(tracked.count());
  memset(progress.finalStateBits, 0, sizeof progress.finalStateBits);
  memset(progress.itemsCollected, 0, sizeof progress.itemsCollected);
  // The index in tracked is the bit number that beginLevelSession() reads back, so both must
  // receive the actors in the same order. The counters were cleared above because countItem() only
  // adds; otherwise each sync would count the same items again.
  for (int i = 0; i < tracked.count(); ++i) {
    Actor* a = tracked[i];
    const bool final = a->script() && a->isInTerminalState();
    if (final) progress.setFinalState(i);
    countItem(a, final, false);
  }
  for (Actor* item : items) countItem(item, false, false);
}

void eLevelDesc::beginLevelSession(const eArray<Actor*>& tracked, eArray<Actor*>& items,
                                   const eArray<Actor*>& others) {
  unlock();
  memset(itemTotals, 0, sizeof itemTotals);
  memset(progress.itemsCollected, 0, sizeof progress.itemsCollected);
  // Saved bits are used only when the number of actors is unchanged. After one is added or removed
  // an index could mean a different actor, so then none is finalized. The limit on i keeps
  // finalState() inside its 512 bits.
  const bool sameActors = progress.actorCount == tracked.count();
  for (int i = tracked.count() - 1; i >= 0; --i) {
    Actor* a = tracked[i];
    const bool final = sameActors && i < eLevelProgress::E_MAX_ACTORS_PER_LEVEL && progress.finalState(i);
    if (final) {
      a->setKeepOnRestart();
      sendMsgByName(a, "finalize");
    }
    countItem(a, final, true);
  }
  items.clear();
  for (int i = others.count() - 1; i >= 0; --i)
    if (countItem(others[i], false, true)) items.append(others[i]);
  printf(" *** [\"%s\"]: ", displayName.toString().c_str());
  for (int j = 0; j < ITEM_TYPES; ++j)
    printf("%s: %i of %i%s", ITEM_LABELS[j], progress.itemsCollected[j], itemTotals[j], j < ITEM_TYPES - 1 ? ", " : "");
  printf(" (%i+%i+%i actors) *** \n", others.count(), tracked.count(), items.count());
}

void eLevelDesc::copyFieldsToSaveGame(eScene* scene) {
  uint32_t crc;
  const int n = copySceneFieldsToCells(scene, progress.cells, eLevelProgress::E_MAX_PERSISTENT_CELLS, &crc);
  progress.cellCount = uint16_t(n);
  progress.levelChecksum = crc;
  if (n) printf("copyFieldsToSaveGame: _numPersistentCells=%i\n", n);
}

void eLevelDesc::copySaveGameToFields(eScene* scene) {
  if (progress.cellCount) printf("copySaveGameToFields: _numPersistentCells=%i\n", progress.cellCount);
  if (!progress.cellCount) return;
  const uint32_t levelCrc = calculateSaveGameCrc(scene);
  // A level marked as passed has no checksum of its own yet, so it adopts the scene's and the
  // comparison below succeeds.
  if (progress.cellCount == eLevelProgress::PASSED_CELL_COUNT) progress.levelChecksum = levelCrc;
  if (progress.levelChecksum != levelCrc) {
    consoleColorLightRed();
    printf("WARNING: copySaveGameToFields: crc check failed: saveCrc=0x%08X, levelCrc=0x%08X\n",
           progress.levelChecksum, levelCrc);
    consoleColorDefault();
    return;
  }
  copyCellsToSceneFields(scene, progress.cells, eLevelProgress::E_MAX_PERSISTENT_CELLS);
}

void eLevelDesc::printLine() const {
  eString name = displayName.toString();
  printf("%s %-*s - %*s:  \n", progress.available ? "[A]" : "[_]", NAME_COLUMNS, name.c_str(), FILE_COLUMNS,
         fileName.c_str());
}

// The order of these calls is the file format in both directions. A rejected count leaves this
// object partly overwritten, so a load should go into a copy, as eLevelList::swapContent() does.
bool eLevelProgress::swap(eSaveGame& save, int itemTypes, const char* levelName) {
  save.swapByte(available);
  save.swapShort(actorCount);
  save.swapByte(finished);
  save.swapByte(thirdState);
  if (actorCount > E_MAX_ACTORS_PER_LEVEL) {
    eLogf_Trace("%s: too many/too few actors: %i.", levelName, actorCount);
    return false;
  }
  save.swap(finalStateBits, FINAL_STATE_BYTES);
  // A save may hold fewer item types than the array: with 3 types read, entries 3 and 4 end as 0.
  if (save.isLoading()) memset(itemsCollected, 0, sizeof itemsCollected);
  for (int i = 0; i < itemTypes; ++i) save.swapInt(itemsCollected[i]);
  save.swapUInt(levelChecksum);
  save.swapShort(cellCount);
  if (cellCount > E_MAX_PERSISTENT_CELLS && cellCount != PASSED_CELL_COUNT) {
    eLogf_Trace("%s: too many/too few persistentCells: %i.", levelName, cellCount);
    return false;
  }
  // All 128 cells are stored whatever cellCount says, so the record's size does not depend on it.
  save.swap(cells, sizeof cells);
  return save.isValid();
}
