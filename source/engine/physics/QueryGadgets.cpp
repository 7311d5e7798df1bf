/*
 * Answers script messages by running scene queries for the gadget's owner. A class handler either
 * describes the class to an enumeration request or passes the message to a query, which walks the
 * colliders of the owner's box. A trace leaves its result in the gadget's tracer and the status
 * questions read it from there, so they describe the last trace made; "canTraceTo" makes a trace
 * of its own and replaces that result. The volume queries store nothing: their actions send
 * "destroy" while the traversal runs.
 */
#include "engine/physics/QueryGadgets.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/physics/CurrentHero.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eTraceGadget, eTraceGadget, &eTraceGadget::classHandler)
E_IMPLEMENT_TABLE_CLASS(eCylinderIsectGadget, eCylinderIsectGadget, &eCylinderIsectGadget::classHandler)
E_IMPLEMENT_TABLE_CLASS(eSphereIsectGadget, eSphereIsectGadget, &eSphereIsectGadget::classHandler)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// While this debug key is on, each trace writes its gadget's tracer statistics on screen, one line per trace
// of the frame from the top down.
constexpr int KEY_TRACER_STATISTICS = 41;
constexpr int STATISTICS_X = 10;
// The line counter is read before it is incremented, so with the counter at 2 a trace writes at
// 440 - 14 * 2 = 412.
constexpr int STATISTICS_TOP = 440;
constexpr int STATISTICS_LINE = 14;

// A transform answers with its own world placement, another node with that of its parent
// transform, and a node under no transform with identity. The node must not be null.
eSRP worldOf(eNode* node) {
  const eTransform* t = node->isKindOf<eTransform>() ? static_cast<const eTransform*>(node) : node->getParentTransform();
  return t ? t->world() : eSRP::identity();
}

// The sign of the surface code carries the mark: -1 is destroyable, 0 and above is not.
bool isDestroyable(const eNode* node) { return surfaceCodeOf(node) < 0; }

void sendDestroy(eNode* from, eNode* to) {
  eMsg message("destroy");
  // The message lives on the stack; this reference keeps its count above zero while receivers take
  // and drop theirs.
  message.ref();
  from->sendMsg(to, &message);
}

// The pointer is borrowed from the message and null for a message without a reference argument, so
// callers check it before the type test.
eRefCounter* refArgument(eMsg* msg) {
  return msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
}

// Runs a visit and answers whether it hit, keeping the hit flag of the collider.
template <typename Visit>
bool hitOf(eIsectAction& action, int& result, Visit visit) {
  // The flag is cleared so that it speaks for this visit alone, then merged with its old value.
  // After an earlier hit, a visit that misses returns false here but leaves the flag true.
  const bool before = action.colliderHit();
  action.setColliderHit(false);
  result = visit();
  const bool hit = action.colliderHit();
  action.setColliderHit(before || hit);
  return hit;
}

// Tells per node whether the cylinder touched it and sends "destroy" from the hit listener. Meshes
// are filtered before the test, cylinder nodes after it, so an undestroyable cylinder node still
// counts as a hit but gets no message.
class CylinderActorIA : public eCylinderIsectAction {
 public:
  int visitTriMesh(eTriMesh* mesh) override {
    if (!isDestroyable(mesh)) return FINISHED;
    int r;
    // hitOf has to stay first in the condition: it runs the base visit and fills r, which is
    // returned even when there is no listener.
    if (hitOf(*this, r, [&] { return eCylinderIsectAction::visitTriMesh(mesh); }) && hitListener())
      sendDestroy(hitListener(), mesh);
    return r;
  }
  int visitCylNode(eCylNode* node) override {
    int r;
    if (hitOf(*this, r, [&] { return eCylinderIsectAction::visitCylNode(node); }) && hitListener() &&
        isDestroyable(node))
      sendDestroy(hitListener(), node);
    return r;
  }
};

// The sphere counterpart, with a switch that concerns meshes alone: when it is off, each mesh
// touched is sent "destroy", while cylinder nodes still need the destroyable mark.
class SphereActorIA : public eSphereIsectAction {
 public:
  explicit SphereActorIA(bool onlyDestroyable) : m_onlyDestroyable(onlyDestroyable) {}
  int visitTriMesh(eTriMesh* mesh) override {
    if (m_onlyDestroyable && !isDestroyable(mesh)) return FINISHED;
    int r;
    if (hitOf(*this, r, [&] { return eSphereIsectAction::visitTriMesh(mesh); }) && hitListener())
      sendDestroy(hitListener(), mesh);
    return r;
  }
  int visitCylNode(eCylNode* node) override {
    int r;
    if (hitOf(*this, r, [&] { return eSphereIsectAction::visitCylNode(node); }) && hitListener() &&
        isDestroyable(node))
      sendDestroy(hitListener(), node);
    return r;
  }

 private:
  bool m_onlyDestroyable;
};

// The shape node of a query gadget: the first node of the owner whose name begins with the property.
template <typename Node>
Node* findShapeNode(Gadget& gadget, Actor* actor, const eString& name) {
  eNode* found = findNodeByNameStartsWith(actor, name.c_str(), Node::staticTypeInfo());
  if (!found && name != "<none>") gadget.error(" cant find eCylNode : %s ", name.c_str());
  if (!actor->getALBox()) gadget.error(" I need interactive albox.");
  return static_cast<Node*>(found);
}
}  // namespace

// ---- trace gadget ----

int eTraceGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    // This property has no field behind it: APPLY_POLL stands where the others give an offset, and
    // begin() asks the state for the value.
    e->enumStringProp("startPoint", Property::APPLY_POLL, "");
    e->enumFloatProp("traceAxsis", offsetof(eTraceGadget, m_traceAxis), VERTICAL_AXIS);
    e->enumFloatProp("targetZOffset", offsetof(eTraceGadget, m_targetZOffset), 0);
    e->enumBoolProp("autotargetingZ", offsetof(eTraceGadget, m_autotargetingZ), false);
    e->enumBoolProp("excludeHero", offsetof(eTraceGadget, m_excludeHero), false);
    e->enumBoolProp("clampTraceToTargetDistant", offsetof(eTraceGadget, m_clampToTarget), false);
    e->enumFloatProp("interpolationFactorAtStart", offsetof(eTraceGadget, m_interpolationFactorAtStart), 0);
    e->enumMessage("trace", eFloat::staticTypeInfo());
    e->enumStatus("isCollision", nullptr);
    e->enumStatus("isAnyPoint", nullptr);
    e->enumStatus("isWaterPoint", nullptr);
    e->enumStatus("canTraceTo", eNode::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eTraceGadget>() || !msg->is("trace")) return defaultClassHandler(object, msg);
  eRefCounter* v = refArgument(msg);
  // A "trace" without a float argument is answered with -1 and leaves the last result as it was.
  if (!v || !v->isKindOf<eFloat>()) return -1;
  static_cast<eTraceGadget*>(object)->trace(static_cast<eFloat*>(v)->value);
  return 1;
}

void eTraceGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eString name = state ? state->getGadgetStringProp(this, "startPoint", eString()) : eString();
  // With no state or an empty name the trace starts at the actor itself.
  m_startNode = actor;
  if (name.isEmpty()) return;
  m_startNode = findNode(actor, name);
  if (!m_startNode) error("Cannot find bone %s in actor %s", name.c_str(), actor->name().c_str());
}

void eTraceGadget::trace(float x) {
  Actor* actor = owner();
  if (!actor) return;
  // Cleared before the box is looked at, so a trace that finds no box does not keep the answers of
  // the one before.
  m_trace.clearResults();
  const eSRP start = worldOf(m_startNode);
  const ePoint3 s = start.pos;
  Actor* hero = currentHero();
  const ePoint3 lift{0, 0, m_targetZOffset};
  ePoint3 e;
  if (m_traceAxis == VERTICAL_AXIS) {
    // The vertical case is a plain world z offset, and x may be negative: from z = 50 with x = -80
    // the end is at z = -30. The target offset, autotargeting and clamping play no part in it.
    e = s + ePoint3{0, 0, x};
  } else {
    static const ePoint3 AXES[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int axis = int(m_traceAxis);
    // Values 0 to 5 pick an axis of the start node, turned into the world by its rotation; 3 is
    // its local -y. A fraction such as 2.5 differs from its integer part and, like a value out of
    // range, gives a zero direction.
    const ePoint3 u = m_traceAxis == float(axis) && axis >= 0 && axis < 6 ? start.rot.rotateVector(AXES[axis])
                                                                           : ePoint3{0, 0, 0};
    e = s + u * x;
    // Any positive factor puts the end on the hero, raised by the offset; the size of the factor
    // does not matter. Without a hero the choice falls through to the branches below.
    if (m_interpolationFactorAtStart > 0 && hero) {
      e = hero->world().pos + lift;
    } else if (!m_autotargetingZ) {
      // Only the end is raised, so the offset tilts the segment instead of shifting it.
      e.z += m_targetZOffset;
    } else if (hero) {
      const ePoint3 t = hero->world().pos + lift;
      // Only z is aimed at the hero; x and y stay on the chosen axis. With the raised hero 30
      // across and 40 up, the unit direction has z = 0.8, so x = 100 puts the end 80 above the
      // start.
      e.z = s.z + x * (t - s).normalized().z;
    }
    if (m_clampToTarget && hero) {
      // The requested distance x is compared with the distance to the raised hero, not with the
      // length of the segment. With x = 500 and a reach of 200 the end is pulled back to 200 from
      // the start, its direction kept.
      const float reach = (hero->world().pos + lift - s).length();
      if (x > reach) e = s + (e - s).normalized() * reach;
    }
  }
  // The end must be final here, since both the thresholds and the segment are taken from it before
  // the traversal.
  m_trace.setThresholds(e.z, e.z);
  m_trace.setSegment(s, e);
  m_trace.setBelowFilters(false, false);
  m_trace.setIgnoredNode(m_excludeHero ? hero : nullptr);
  if (actor->getALBox()) m_trace.traverseColliders(*actor->getALBox());
  if (isKeyToggled(KEY_TRACER_STATISTICS))
    m_trace.drawStatistics(STATISTICS_X, STATISTICS_TOP - STATISTICS_LINE * int(frameCounters.tracerLinesShown++));
}

// Starts at the actor's own position, not at the start point, and lifts both ends by the same
// offset. The hero is not ignored here, whatever excludeHero says. A missing owner, node or box
// gives false.
bool eTraceGadget::canTraceTo(eNode* node) {
  Actor* actor = owner();
  if (!actor || !node || !actor->getALBox()) return false;
  const ePoint3 lift{0, 0, m_targetZOffset};
  const ePoint3 s = actor->world().pos + lift;
  const ePoint3 e = worldOf(node).pos + lift;
  const eALBoxCoords b = actor->getALBox()->getBox();
  // The first three box values are the low corner, the last three the high one. The warning does
  // not stop the trace, which still runs over the colliders this box has.
  if (!eBox3{{b.v[0], b.v[1], b.v[2]}, {b.v[3], b.v[4], b.v[5]}}.containsPoint(e)) warning("albox is too small");
  m_trace.clearResults();
  m_trace.setThresholds(e.z, e.z);
  m_trace.setSegment(s, e);
  m_trace.setBelowFilters(false, false);
  m_trace.setIgnoredNode(nullptr);
  m_trace.traverseColliders(*actor->getALBox());
  return m_trace.aboveCode() == eFreeDirTrace::NO_HIT && m_trace.belowCode() == eFreeDirTrace::NO_HIT;
}

bool eTraceGadget::status(const eString& name, eRefCounter* argument) {
  const int32_t above = m_trace.aboveCode(), below = m_trace.belowCode();
  if (name == "isCollision") return above != eFreeDirTrace::NO_HIT || below != eFreeDirTrace::NO_HIT;
  // The sign is tested before the water bit because a negative code has its high bits set: -1
  // would match any bit mask.
  if (name == "isAnyPoint") return below >= 0;
  if (name == "isWaterPoint") return below >= 0 && (below & eSurfaceProps::WATER);
  // An argument that is not a node becomes null, which canTraceTo() answers with false.
  if (name == "canTraceTo")
    return canTraceTo(argument && argument->isKindOf<eNode>() ? static_cast<eNode*>(argument) : nullptr);
  return Gadget::status(name, argument);
}

// ---- cylinder and sphere gadgets ----

int eCylinderIsectGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("cylinderName", offsetof(eCylinderIsectGadget, m_cylinderName), "<none>");
    e->enumMessage("isectAll", nullptr);
    e->enumMessage("setCylinder", eCylNode::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eCylinderIsectGadget>()) return defaultClassHandler(object, msg);
  auto* g = static_cast<eCylinderIsectGadget*>(object);
  if (msg->is("isectAll")) {
    g->isectAll();
    return 1;
  }
  if (msg->is("setCylinder")) {
    eRefCounter* v = refArgument(msg);
    // An argument of another type clears the node, and the next "isectAll" then only warns. The
    // counted pointer keeps an accepted node alive.
    g->m_node = v && v->isKindOf<eCylNode>() ? static_cast<eCylNode*>(v) : nullptr;
    return 1;
  }
  return -1;
}

void eCylinderIsectGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Each begin looks the node up again and so replaces one set by message before it.
  m_node = findShapeNode<eCylNode>(*this, actor, m_cylinderName);
}

void eCylinderIsectGadget::isectAll() {
  Actor* actor = owner();
  if (!m_node) {
    warning(" Node was not set. Use '%s.setCylinder( Ref<eCylNode> )' or 'prop %s.cylinderName'", name().c_str(),
            name().c_str());
    return;
  }
  if (!actor || !actor->getALBox()) return;
  const eSRP world = worldOf(m_node.get());
  // A mirrored node has a negative scale; the absolute value keeps radius and height positive.
  const float s = std::fabs(world.scale);
  const float h = m_node->height() * s;
  CylinderActorIA query;
  query.setFindAll(true);
  // The actor becomes the sender of "destroy"; without a listener the visits would test but send
  // nothing.
  query.setHitListener(actor);
  // The node's position is the foot of the cylinder, so the centre is raised by half the scaled
  // height: height 40 at scale 0.5 gives h = 20 and a lift of 10. The node's rotation is not used.
  query.setCylinder(m_node->radius() * s, h, world.pos + ePoint3{0, 0, h / 2});
  query.traverseColliders(*actor->getALBox());
}

int eSphereIsectGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("sphereName", offsetof(eSphereIsectGadget, m_sphereName), "<none>");
    e->enumBoolProp("isectOnlyDestroyable", offsetof(eSphereIsectGadget, m_onlyDestroyable), true);
    e->enumMessage("isectAll", nullptr);
    e->enumMessage("setSphere", eSphNode::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eSphereIsectGadget>()) return defaultClassHandler(object, msg);
  auto* g = static_cast<eSphereIsectGadget*>(object);
  if (msg->is("isectAll")) {
    g->isectAll();
    return 1;
  }
  if (msg->is("setSphere")) {
    eRefCounter* v = refArgument(msg);
    // As with the cylinder, a wrong argument empties the node.
    g->m_node = v && v->isKindOf<eSphNode>() ? static_cast<eSphNode*>(v) : nullptr;
    return 1;
  }
  return -1;
}

void eSphereIsectGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_node = findShapeNode<eSphNode>(*this, actor, m_sphereName);
}

void eSphereIsectGadget::isectAll() {
  Actor* actor = owner();
  if (!m_node) {
    warning("Node was not set. Use '%s.setSphere( Ref<eSphNode> )' or 'prop %s.sphereName'", name().c_str(),
            name().c_str());
    return;
  }
  if (!actor || !actor->getALBox()) return;
  const eSRP world = worldOf(m_node.get());
  // The switch is copied into the action here, so a changed property takes effect at the next
  // "isectAll".
  SphereActorIA query(m_onlyDestroyable);
  query.setFindAll(true);
  query.setHitListener(actor);
  // The node's position is already the centre, so only the radius needs scaling.
  query.setSphere(std::fabs(world.scale) * m_node->radius(), world.pos);
  query.traverseColliders(*actor->getALBox());
}
