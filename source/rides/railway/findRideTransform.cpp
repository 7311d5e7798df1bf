/*
 * Searches the actor's nodes for a transform by name and type, then clears its controller so that
 * an animation doesn't overwrite what the ride sets.
 */
#include "rides/railway/findRideTransform.h"

#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Gadget.h"

eTransform* findRideTransform(Gadget& gadget, eGroup* actor, const char* name) {
  eNode* node = actor ? findNodeByNameAndType(actor, eString(name), eTransform::staticTypeInfo()) : nullptr;
  if (!node) gadget.error("xform '%s' not found.", name);
  auto* transform = static_cast<eTransform*>(node);
  transform->setCtrl(nullptr);
  return transform;
}
