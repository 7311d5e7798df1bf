/*
 * Ties an actor to a spline through one parameter and poses it from that parameter alone. State
 * entry picks the spline, from the actor's controller or from a node near it in the scene tree,
 * and puts the actor at 0. Messages then move the parameter, and each such move poses the actor at
 * once. The previous parameter is kept beside the current one, and the span between them answers
 * the script's questions about passed knots. Derived gadgets change the parameter themselves and
 * rely on update to close the old span first.
 */
#include "engine/gadgets/SplineBase.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/script/runtime/Actor.h"
#include "engine/scene/sceneActions.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/PathConstrainCtrl.h"
#include "engine/spline/Spline3D.h"

E_IMPLEMENT_TABLE_CLASS(eSplineBase, eSplineBase, &eSplineBase::classHandler)

#define splineFatal(...) (eLogf_SetLocation("splineBase", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
// 65536 / (2 * pi): a full turn is 65536 units, so a quarter turn is about 16384.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float PI = 3.14159265f;
}  // namespace

eSplineBase::~eSplineBase() { setSpline(nullptr); }

void eSplineBase::setSpline(eBezierSplineNode* spline) {
  // The new node is counted before the old one is released, so setting the spline already held
  // can't drop its last reference in between.
  if (spline) spline->ref();
  if (m_spline) m_spline->unref();
  m_spline = spline;
}

void eSplineBase::placeActor() {
  Actor* actor = owner();
  // Without a spline or an owner the parameter still changes, but nothing is posed.
  if (!m_spline || !actor) return;
  const ePoint3 point = m_spline->getPointAt(m_current);
  const ePoint3 tangent = m_spline->getTangentAt(m_current);
  // The angle is measured from the y axis and turned by half a circle. A tangent along +y gives
  // atan2(0, 1) = 0 and a heading of about 32768; one along +x gives about 49152.
  const int32_t heading = int32_t((std::atan2(tangent.x, tangent.y) + PI) * RADIANS_TO_ANGLE16);
  eQuat rotation;
  rotation.setAxisAngle16(ePoint3{0, 0, 1}, heading);
  actor->setPosition(point);
  actor->invalidateBound();
  actor->setRotation(rotation);
  actor->invalidateBound();
}

void eSplineBase::setParam(float t) {
  // Both ends of the span move together, so a jump doesn't count as passing the knots it skips.
  m_current = m_previous = t;
  placeActor();
}

void eSplineBase::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The spline of an earlier run is dropped first, so with m_useDefaultSpline off the gadget
  // starts with none and waits for a setSpline message.
  setSpline(nullptr);
  const char* name = actor->name().c_str();
  if (m_useDefaultSpline) {
    eNode* found = nullptr;
    if (m_takeSplineFromCtrl) {
      eSRPCtrl* ctrl = actor->getCtrl();
      ePathConstrainCtrl* path = nullptr;
      // The kind is checked at each level before the cast; any mismatch leaves path null and ends
      // in the error below.
      if (ctrl && ctrl->isKindOf<eSRPCombineCtrl>()) {
        ePoint3Ctrl* position = static_cast<eSRPCombineCtrl*>(ctrl)->positionCtrl.get();
        if (position && position->isKindOf<ePathConstrainCtrl>()) path = static_cast<ePathConstrainCtrl*>(position);
      }
      if (!path || !path->getPathNode()) splineFatal("Cannot find pathConstrainCtrl attached to actor '%s'", name);
      found = path->getPathNode();
    } else {
      // Groups whose name starts with '#' are skipped upwards, ending at the topmost group if need
      // be. The name of the group reached is then the prefix that the spline node's name must
      // start with.
      eGroup* group = actor->parent();
      if (!group) splineFatal("Cannot find spline that is a parent of actor '%s'", name);
      while (group->name().c_str()[0] == '#' && group->parent()) group = group->parent();
      found = findNodeByNameStartsWith(group, group->name().c_str(), eBezierSplineNode::staticTypeInfo());
      if (!found) splineFatal("Cannot find spline attached to actor '%s'", name);
    }
    if (!found->isKindOf<eBezierSplineNode>())
      splineFatal("eSplineBase::begin splineNode is not eBezierSplineNode. Referenced from actor '%s'", name);
    setSpline(static_cast<eBezierSplineNode*>(found));
  }
  // Remembered for restart. A later setSpline message changes only m_spline, so a restart brings
  // this one back.
  m_defaultSpline = m_spline;
  setParam(0);
}

// Closes the span of the last update. A derived class has to call this before it advances
// m_current, or passed knots are measured from the wrong start.
void eSplineBase::update(eAnimate*) { m_previous = m_current; }

void eSplineBase::restart() {
  setSpline(m_defaultSpline);
  setParam(0);
}

void eSplineBase::setAtNavi(const eString& name) {
  const eSpline3D* spline = m_spline ? m_spline->firstSpline() : nullptr;
  if (!spline || spline->knotCount() == 0) splineFatal("No spline defined !");
  const int count = spline->knotCount();
  for (int i = 0; i < count; ++i)
    if (spline->knots[i].naviPoint == name) {
      // Knots are spread evenly over 0 to 1: index 2 of 5 knots gives 2 / 4 = 0.5. A lone knot
      // gives 0 and avoids dividing by zero. With duplicate names the first knot wins.
      setParam(count > 1 ? float(i) / float(count - 1) : 0);
      return;
    }
  splineFatal("No navi point with name (%s) !", name.c_str());
}

eString eSplineBase::passedNaviPoint() const {
  if (!m_spline) return eString();
  // The ends are sorted because the actor may have moved backwards along the spline.
  const float lo = m_previous < m_current ? m_previous : m_current;
  const float hi = m_previous < m_current ? m_current : m_previous;
  return m_spline->getNaviPoint(lo, hi);
}

bool eSplineBase::status(const eString& name, eRefCounter* argument) {
  // Exact comparison works for an end that was assigned as 1, as setAtEnd does; a parameter just
  // short of 1 is not at the end.
  if (name == "isAtEnd") return m_current == 1.0f;
  const bool exact = name == "isAtNavi", starts = name == "isAtNaviStartsWith", contains = name == "isAtNaviContaining";
  if (!exact && !starts && !contains) return Gadget::status(name, argument);
  const eString wanted = argument && argument->isKindOf<eString2>() ? static_cast<eString2*>(argument)->getValue()
                                                                        : eString();
  const eString passed = passedNaviPoint();
  if (exact) return passed == wanted;
  if (starts) return std::string_view(passed.c_str()).starts_with(wanted.c_str());
  const char* at = std::strstr(passed.c_str(), wanted.c_str());
  const int index = at ? int(at - passed.c_str()) : -1;
  printf("prevTime: %f ct: %f\nstr: %s s: %s\nresult : %i\n", double(m_previous), double(m_current), wanted.c_str(),
         passed.c_str(), index);
  return index != -1;
}

int eSplineBase::classHandler(eObject* object, eMsg* msg) {
  // Enumeration describes the class and comes before the object check, so it needs no instance. It
  // answers -1, as an unknown message does, while a handled one answers 1.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStatus("isAtNavi", eString2::staticTypeInfo());
    e->enumStatus("isAtNaviStartsWith", eString2::staticTypeInfo());
    e->enumStatus("isAtNaviContaining", eString2::staticTypeInfo());
    e->enumStatus("isAtEnd", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("takeSplineFromCtrl", offsetof(eSplineBase, m_takeSplineFromCtrl), false);
    e->enumMessage("setSpline", eBezierSplineNode::staticTypeInfo());
    e->enumMessage("setAtTime", eFloat::staticTypeInfo());
    e->enumMessage("setAtBegin", nullptr);
    e->enumMessage("setAtEnd", nullptr);
    e->enumMessage("setAtNavi", eString2::staticTypeInfo());
    e->enumBoolProp("useDefaultSpline", offsetof(eSplineBase, m_useDefaultSpline), true);
#pragma GCC diagnostic pop
    return -1;
  }
  if (!object || !object->isKindOf<eSplineBase>()) return -1;
  auto* self = static_cast<eSplineBase*>(object);
  eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (msg->is("setSpline")) {
    // A value of another type is ignored, yet the message still counts as handled.
    if (value && value->isKindOf<eBezierSplineNode>()) {
      self->setSpline(static_cast<eBezierSplineNode*>(value));
      self->setParam(0);
    }
    return 1;
  }
  if (msg->is("setAtTime")) {
    // The number comes either directly in a float message or boxed in a reference message; with
    // neither, the parameter goes to 0.
    float t = 0;
    if (msg->isKindOf<eFloatMsg>())
      t = static_cast<eFloatMsg*>(msg)->value;
    else if (value && value->isKindOf<eFloat>())
      t = static_cast<eFloat*>(value)->value;
    self->setParam(t);
    return 1;
  }
  if (msg->is("setAtBegin")) return self->setParam(0), 1;
  if (msg->is("setAtEnd")) return self->setParam(1), 1;
  if (msg->is("setAtNavi")) {
    eString name;
    if (msg->isKindOf<eStringMsg>())
      name = static_cast<eStringMsg*>(msg)->value;
    else if (value && value->isKindOf<eString2>())
      name = static_cast<eString2*>(value)->getValue();
    self->setAtNavi(name);
    return 1;
  }
  return -1;
}
