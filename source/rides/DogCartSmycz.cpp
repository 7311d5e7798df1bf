/*
 * Loads the effect scene named by fxName, finds its numbered transforms and poses them along a
 * chain of points. placeChain ignores a chain until begin has filled m_points. For each segment it
 * asks segmentRotation for a direction, then writes position and rotation straight into the nodes.
 */
#include "rides/DogCartSmycz.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "rides/railway/railMaths.h"

E_IMPLEMENT_TABLE_CLASS(eDogCartSmycz, eDogCartSmycz, &eDogCartSmycz::handleClassMsg)

namespace {
// Shorter segments, and segments this close to the y axis, have no direction of their own.
constexpr float MIN_SEGMENT = 1e-4f;
constexpr float MIN_ACROSS = 1e-4f;
constexpr int POINT_NAME_CHARS = 16;
}  // namespace

int eDogCartSmycz::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("fxName", offsetof(eDogCartSmycz, fxName), DEFAULT_FX);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eDogCartSmycz::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eRefPtr<eRefCounter> loaded;
  eString fault;
  // The message is kept in fault and reported below, after quiet has gone out of scope.
  try {
    eQuietErrors quiet;
    loaded = eResourceStorage::instance().getObject(fxName, &loadFxResource);
  } catch (const eException& e) {
    fault = e.getMessage();
  }
  if (!fault.isEmpty()) error("effect '%s' not loaded: %s", fxName.c_str(), fault.c_str());
  if (!loaded || !loaded->isKindOf<eNode>()) error("effect '%s' not found.", fxName.c_str());
  auto* fx = static_cast<eNode*>(loaded.get());
  for (int i = 0; i < POINT_COUNT; ++i) {
    // Names count from one with two digits: index 0 looks up +Point01, index 10 +Point11.
    char name[POINT_NAME_CHARS];
    snprintf(name, sizeof name, "+Point%02i", i + 1);
    eNode* node = findNodeByNameAndType(fx, eString(name), eTransform::staticTypeInfo());
    if (!node) error("'%s' not found in '%s'.", name, fxName.c_str());
    m_points[i] = static_cast<eTransform*>(node);
    m_points[i]->setCtrl(nullptr);
  }
  fx->setName(name());
  eRefPtr<ePivot> holder = new ePivot;
  holder->clearFlags(ePivot::SRP_INHERITANCE);
  holder->attachChild(fx);
  actor->attachChild(holder.get());
}

eQuat eDogCartSmycz::segmentRotation(const ePoint3& from, const ePoint3& to, const eQuat& fallback) {
  ePoint3 b = to - from;
  if (b.normalizeGetLength() < MIN_SEGMENT) return fallback;
  // The length of a is the sine of the angle between b and the y axis, so it vanishes near that
  // axis. A segment along +z gives a = (1, 0, 0) and c = (0, 1, 0), the unrotated frame.
  ePoint3 a = ePoint3{0, 1, 0}.cross(b);
  if (a.normalizeGetLength() < MIN_ACROSS) return fallback;
  const ePoint3 c = b.cross(a).normalized();
  const float rows[9] = {a.x, a.y, a.z, c.x, c.y, c.z, b.x, b.y, b.z};
  eQuat q = matrixToQuat(rows);
  return q.normalize();
}

void eDogCartSmycz::placeChain(const ePoint3 (&chain)[POINT_COUNT]) {
  if (!m_points[0]) return;
  eQuat last = m_points[0]->local().rot;
  for (int i = 0; i < POINT_COUNT; ++i) {
    eTransform* t = m_points[i];
    // The last point starts no segment, so it reuses the rotation of the segment that ends there:
    // index 10 turns like 9 to 10.
    if (i + 1 < POINT_COUNT) last = segmentRotation(chain[i], chain[i + 1], t->local().rot);
    t->setPosition(chain[i]);
    t->setRotation(last);
    t->invalidateBound();
    // The chain is in world coordinates, so local and world placement are the same.
    t->setWorldSRP(t->local());
  }
}
