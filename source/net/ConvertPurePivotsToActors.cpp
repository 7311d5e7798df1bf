/*
 * Swaps pivots for actors during one walk of the scene and redirects event targets only after it,
 * when the replacements are all recorded.
 */
#include "net/ConvertPurePivotsToActors.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

int eConvertPurePivotsToActors::visit(eNode* node) {
  eRemapEventSysTargets::visit(node);
  if (!node->isKindOf(&eClassTable::record(eClassRow::eGroup))) return CONTINUE;
  eGroup* group = static_cast<eGroup*>(node);
  const eTypeInfo* pivotType = &eClassTable::record(eClassRow::ePivot);
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    // Compares the exact type, so classes derived from the pivot are left alone.
    if (child->getTypeInfo() != pivotType) continue;
    eRefPtr<ePivot> pivot(static_cast<ePivot*>(child));
    eRefPtr<Actor> actor(new Actor);
    printf("pivot found at %s\n", pivot->getFullName().c_str());
    actor->setInitialSRP(pivot->initialSRP());
    actor->anim().copyFrom(pivot->anim());
    addMapping(actor.get(), pivot.get());
    while (pivot->childCount() > 0) {
      // The reference keeps the child alive between detaching and attaching; taking child 0 works
      // because each detach shortens the list.
      eRefPtr<eNode> moved(pivot->child(0));
      pivot->detachChild(moved.get());
      actor->attachChild(moved.get());
    }
    // Inserting at i pushes the pivot to i + 1, so detaching it leaves the actor in its slot.
    group->attachChild(actor.get(), i);
    pivot->detach();
    actor->begin();
  }
  return CONTINUE;
}

void convertPurePivotsToActors(eScene* scene) {
  eConvertPurePivotsToActors action;
  scene->accept(action);
  action.remapTargets();
}
