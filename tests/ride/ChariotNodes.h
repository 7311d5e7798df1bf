#pragma once
// The nodes a chariot actor's rig reads: each model with its two wheels and hidden big-wheel scales, the hitch and
// the two horses; the rig's gadgets after them.
#include <initializer_list>

#include "engine/scene/Pivot.h"
#include "engine/script/runtime/Actor.h"
#include "rides/OdeTest.h"

inline void addChariotNodes(Actor* actor, std::initializer_list<Gadget*> gadgets) {
  for (const char* name : eOdeTest::MODEL_NAMES) {
    auto* model = new eGroup(name, actor);
    for (const char* wheel : {"+kolo_lewe", "+kolo_prawe"}) new ePivot(wheel, model);
    for (const char* scale : {"+kolo_lewe2_skala", "+kolo_prawe2_skala"}) {
      auto* pivot = new ePivot(scale, model);
      pivot->setScale(0);
      pivot->setInitialScl(0);
    }
  }
  new ePivot("+zaczep", actor);
  new Actor("+kon_lewy", actor);
  new Actor("+kon_prawy", actor);
  for (Gadget* gadget : gadgets) actor->gadgets.append(eRefPtr<Gadget>(gadget));
}
