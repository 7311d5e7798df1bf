#pragma once
// eConvertPurePivotsToActors: a scene walk that replaces every plain pivot (of exactly that class) by an actor in
// its place, with its SRP, animation and children, recording each replacement for the event-target remapping.
#include "engine/scene/RemapEventSysTargets.h"

class eScene;

class eConvertPurePivotsToActors : public eRemapEventSysTargets {
 public:
  int visit(eNode* node) override;
};

// Converts a scene's plain pivots and remaps the zones' and touch sensors' actions to the new actors.
void convertPurePivotsToActors(eScene* scene);
