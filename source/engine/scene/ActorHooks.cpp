/*
 * Holds the shared hook table and tests objects against the Actor class record.
 */
#include "engine/scene/ActorHooks.h"

#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"

eActorHooks theActorHooks;

bool isActor(const eObject* object) { return object && object->isKindOf(&eClassTable::record(eClassRow::Actor)); }

// Compares record addresses, so derived classes fail, as does null.
bool isExactlyActor(const eObject* object) {
  return object && object->getTypeInfo() == &eClassTable::record(eClassRow::Actor);
}
