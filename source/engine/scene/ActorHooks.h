#pragma once
// What the scene graph asks of actors; the script runtime supplies the answers when it is linked in.
#include "core/lang/String.h"

class eObject;
class ePivot;

struct eActorHooks {
  // The actor's script class or one it extends has that name.
  bool (*hasScriptClass)(const ePivot* actor, const eString& className) = nullptr;
  void (*startScript)(ePivot* actor) = nullptr;
  void (*postRestart)(ePivot* actor) = nullptr;
  // Some actor has begun: destroying it runs its script's end blocks.
  bool (*anyActorBegun)() = nullptr;
};
extern eActorHooks theActorHooks;

// The object is an Actor (the class or one derived from it).
bool isActor(const eObject* object);
// Exactly of class Actor.
bool isExactlyActor(const eObject* object);
