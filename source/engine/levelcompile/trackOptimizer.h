#pragma once
// The track optimizer: the actors that share a mesh must carry identical track lists; the tracks no state of
// their scripts plays become "<removed>" and lose their controllers, the meshes an actor cannot show go, and
// multi-controllers whose used entries are constant or identical collapse to a value or one controller.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/scene/Node.h"

class Actor;

namespace trackOptimizer {
constexpr const char* REMOVED_TRACK_NAME = "<removed>";

// The actors that registered with one mesh name, and what the optimizer did to them.
class Entry : public eRefCounter {
 public:
  eTypeInfo* getTypeInfo() const override { return eRefCounter::staticTypeInfo(); }
  explicit Entry(const eString& name) : meshName(name) {}

  eString meshName;  // lower case
  eArray<eRefPtr<eNode>> actors;
  int32_t ctrlsKilled = 0;
  int32_t nodesKilled = 0;
  int32_t tracksRemoved = 0;
  int32_t ctrlsUnplugged = 0;
};

// One byte per track of the actor's track list: the tracks its script's states play, and track 0.
eArray<uint8_t> trackUsage(Actor* actor);
void processEntry(Entry& entry);
const eArray<eRefPtr<Entry>>& registry();
}  // namespace trackOptimizer

// Registers an actor whose script has a "mesh" value under that value, lower-cased.
void registerActorByMesh(Actor* actor);
// Processes every registered mesh, empties the registry and prints the totals.
void runTrackOptimizer();
