#pragma once
// eLevelDesc: one level of the level list: its name and bracketed parameters from the level file, its item
// totals, and the player's progress in it (availability, tracked actors' final states, items collected, the
// persistent script cells with the checksum of the level's persistent-field layout).
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class eSaveGame;
class eScene;

// The progress part of a level record: what a save game holds of it.
struct eLevelProgress {
  static constexpr int E_MAX_ACTORS_PER_LEVEL = 512;
  static constexpr int E_MAX_PERSISTENT_CELLS = 128;
  static constexpr int E_MAX_ITEMS_TO_COLLECT = 5;
  static constexpr int FINAL_STATE_BYTES = E_MAX_ACTORS_PER_LEVEL / 8;
  // A cell count that accepts any level checksum.
  static constexpr uint16_t PASSED_CELL_COUNT = 0xFFFF;

  uint8_t available = 0;
  uint8_t finished = 0;
  uint8_t thirdState = 0;
  uint16_t actorCount = 0;
  int32_t itemsCollected[E_MAX_ITEMS_TO_COLLECT] = {};
  uint8_t finalStateBits[FINAL_STATE_BYTES] = {};
  uint16_t cellCount = 0;
  int32_t cells[E_MAX_PERSISTENT_CELLS] = {};
  uint32_t levelChecksum = 0;

  bool finalState(int i) const { return (finalStateBits[i >> 3] >> (i & 7)) & 1; }
  void setFinalState(int i) { finalStateBits[i >> 3] |= uint8_t(1u << (i & 7)); }
  // The record through the stream, itemTypes item counts of it; false when a count read is out of range.
  bool swap(eSaveGame& save, int itemTypes, const char* levelName);
};

class eLevelDesc : public eRefCounter {
 public:
  struct Param {
    eString key;
    float value;
  };
  static constexpr int ITEM_TYPES = eLevelProgress::E_MAX_ITEMS_TO_COLLECT;

  explicit eLevelDesc(const char* line);

  void reset();
  void unlock() { progress.available = 1; }
  void makeFinished();
  void markPassed();
  bool isPlaceholder() const;
  bool matchesName(const char* name) const;
  // The first parameter of that key (exact compare); null when absent.
  const Param* findParam(const char* key) const;

  // The type, persistent-float id and count an actor declares itself to be; false when it is no item.
  struct ItemQuery {
    int type;
    int pfID;
    int count;
  };
  bool askItemType(Actor* actor, ItemQuery* query) const;
  bool countItem(Actor* actor, bool collected, bool countTotal);

  void recordActors(const eArray<Actor*>& tracked, const eArray<Actor*>& items);
  void beginLevelSession(const eArray<Actor*>& tracked, eArray<Actor*>& items, const eArray<Actor*>& others);
  void copyFieldsToSaveGame(eScene* scene);
  void copySaveGameToFields(eScene* scene);
  bool swapRecord(eSaveGame& save, int itemTypes) { return progress.swap(save, itemTypes, fileName.c_str()); }
  void printLine() const;

  eWString displayName;
  eWString secondDisplayName;
  eString fileName;
  eArray<eString> tokens;
  eArray<Param> params;
  int32_t itemTotals[ITEM_TYPES] = {};
  eLevelProgress progress;
};

// The label of an item type in listings.
const char* itemTypeLabel(int type);

// The level checksum of a scene: the running CRC of every actor's persistent-field layout.
uint32_t calculateSaveGameCrc(eScene* scene);
// Copies the persistent fields of every actor into the cells; answers the number of cells written.
int copySceneFieldsToCells(eScene* scene, int32_t* cells, int capacity, uint32_t* crc);
void copyCellsToSceneFields(eScene* scene, const int32_t* cells, int capacity);
