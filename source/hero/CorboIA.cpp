/*
 * Collides the hero's body, a cone, a cylinder and a cone on top of each other, with the scene,
 * and turns the result into corrections of his position. prepare() clears the state; the visitors
 * then gather two kinds of result: ground, wall and ceiling points on a vertical line through the
 * position, and contact records, which are horizontal lines with the radius to be kept from them.
 * processContacts() merges and sorts the records, after which resolveWalls() computes the sideways
 * push and the two adjust methods the vertical one. The record pools are static and shared by all
 * instances, so one sequence must end before another begins.
 */
#include "hero/CorboIA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EnemyKiller.h"

eCorboContact eCorboIA::s_nodeContacts[MAX_NODE_CONTACTS];
int eCorboIA::s_nodeContactCount = 0;
// One array holds all three sections: the records of section s start at s * MAX_SECTION_RECORDS,
// with their own fill count in s_sectionCount[s].
eCorboContact eCorboIA::s_sections[SECTIONS * MAX_SECTION_RECORDS];
int eCorboIA::s_sectionCount[SECTIONS] = {};
eCorboContact eCorboIA::s_sorted[MAX_SORTED_RECORDS];
int eCorboIA::s_liveInstances = 0;
bool eCorboIA::s_destroyableSphereWarned = false;

namespace {
// Cosines are compared with the normal's z, so a slope is walkable up to 35 degrees from level, or
// 65 on a swamp floor.
constexpr float COS_35 = 0.81915f;
constexpr float COS_65 = 0.42262f;
constexpr float TILTED_AXIS = 0.0001f;
constexpr float UNKNOWN_CASE_SLACK = 0.001f;
constexpr float DESTROY_HEIGHT = 1;
// The triangle tests.
constexpr float FLAT_TRIANGLE = 0.95f;
constexpr float LEVEL_PLANE = 1e-6f;
constexpr float NEARLY_LEVEL_EDGE = 2.5f;
constexpr float STEEPEST_EDGE_RUN = 0.5f;
constexpr float CYLINDER_REACH = 5;
constexpr float DEGENERATE_EXTENT = 0.001f;
// The ground and ceiling adjustment.
constexpr float MAX_STEP_DROP = 15;
constexpr float LEVEL_SNAP = 15;
constexpr float STEEP_FALL_SNAP = 10;
constexpr float MIN_SLOPE_RUN = 0.001f;
// The wall resolution.
constexpr float COS_30 = 0.866f;
constexpr float CONFLICT_COSINE = -0.01f;
constexpr float END_POINT_SLACK = 0.01f;
constexpr float BEHIND_SLACK = 0.0001f;
constexpr float MIN_NORMAL_SQUARED = 0.5f;

ePoint3 horizontal(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }

// The horizontal foot of p on the infinite line of a record (its first end when the record has no length).
ePoint3 footOnLine(const eCorboContact& record, const ePoint3& p, float* t = nullptr) {
  const ePoint3 ab = horizontal(record.b - record.a);
  const float length2 = ab.squaredLength();
  const float s = length2 > 0 ? horizontal(p - record.a).dot(ab) / length2 : 0;
  // The parameter is not clamped: with ends (0,0) and (10,0), the point (15,3) gives 1.5 and the
  // foot (15,0). Callers use it to tell whether the foot lies between the ends.
  if (t) *t = s;
  return horizontal(record.a) + ab * s;
}

float distanceFromLine(const eCorboContact& record, const ePoint3& p) {
  return (horizontal(p) - footOnLine(record, p)).length();
}

ePoint3 horizontalUnit(const ePoint3& from, const ePoint3& to) { return ePoint3{to.x - from.x, to.y - from.y, 0}.normalized(); }

void sendDestroy(eNode* from, eNode* to) {
  if (!from || !to) return;
  eMsg message("destroy");
  // Takes a count for this stack object, so that a receiver which takes and drops a reference
  // cannot bring the count to zero.
  message.ref();
  from->sendMsg(to, &message);
}
}  // namespace

eCorboIA::eCorboIA() {
  setExcludeMask(EXCLUDED_GROUPS);
  setTestAllGadgets(true);
  setFindAll(true);
  ++s_liveInstances;
}

eCorboIA::~eCorboIA() { --s_liveInstances; }

// Expects the actor's shape to be attached already; without one the body tests fall back to zero
// sizes. The actor becomes both the receiver of hits and the node that is ignored, so he does not
// collide with himself.
void eCorboIA::linkToActor(Actor* actor, bool skipWater, bool skipHurtObject) {
  m_killer = static_cast<eEnemyKiller*>(actor->findGadget(&eClassTable::record(eClassRow::eEnemyKiller)));
  m_shape = static_cast<eHShape*>(actor->findByType(eHShape::staticTypeInfo()));
  m_axisBottom = -PROBE_BELOW;
  m_axisTop = PROBE_ABOVE;
  setHitListener(actor);
  setIgnoredNode(actor);
  groundNormal = ePoint3{0, 0, 1};
  m_skipWater = skipWater;
  // With both switches set the node visitors return early, and triangles get neither the vertical
  // test nor the shape test, so hurt objects are passed over altogether.
  if (skipHurtObject) setKindEntry(HURT_OBJECT, kindEntry(HURT_OBJECT) | SWITCH_28 | SWITCH_29);
  m_firstPass = false;
  m_stopIndex = -1;
}

// Without a shape the sections shrink to the position itself with height and radius 0, so the
// visitors need no null test of their own.
ePoint3 eCorboIA::segmentBottom(int i) const { return m_shape ? m_shape->segmentBottom(m_position, i) : m_position; }
float eCorboIA::segmentHeight(int i) const { return m_shape ? m_shape->segmentHeight(i) : 0; }
float eCorboIA::radiusR() const { return m_shape ? m_shape->segmentRadius(0) : 0; }
ePoint3 eCorboIA::middle() const { return segmentBottom(1) + ePoint3{0, 0, segmentHeight(1) / 2}; }

// m_position must be set before this call, because both boxes are placed around it here and the
// visitors do not move them.
void eCorboIA::prepare() {
  m_insideActor = m_insideForest = false;
  if (m_killer) {
    m_killer->clearTouchedActors();
    m_killerAttack = m_killer->attackType();
  }
  m_recordCount = m_trianglesProcessed = m_axisTraced = 0;
  m_corner = m_cornerLowerCone = m_cornerUpperCone = false;
  m_blocked = m_blockedLowerCone = m_blockedUpperCone = false;
  m_hurtPending = false;
  s_nodeContactCount = 0;
  for (int& count : s_sectionCount) count = 0;
  for (eCorboContact& record : s_sections) record.flags &= ~eCorboContact::ACTIVE;
  for (eCorboContact& record : s_nodeContacts) record.flags &= ~eCorboContact::ACTIVE;
  clearTouched();
  haveCeiling = false;
  wallKind = groundKind = KIND_NONE;
  groundNode = nullptr;
  groundSurface = nullptr;
  groundCode = ceilingCode = NO_GROUND;
  groundNormal = ePoint3{0, 0, 1};
  // A thin column, 0.2 wide, around the vertical probe. It picks the triangles for the ground and
  // ceiling test, while the shape's box picks those for the walls.
  m_axisBox = eBox3{m_position + ePoint3{-0.1f, -0.1f, m_axisBottom}, m_position + ePoint3{0.1f, 0.1f, m_axisTop}};
  m_shapeBox = eBox3::empty();
  if (m_shape) {
    eBox3 shape = eBox3::empty();
    m_shape->getBoxBound(shape);
    if (!shape.isEmpty()) m_shapeBox = eBox3{shape.min + m_position, shape.max + m_position};
  }
  m_push = ePoint3{0, 0, 0};
  m_recording = true;
}

void eCorboIA::getBounds(eBox3& out) {
  out = m_axisBox;
  // The union serves as the traversal's bound; an empty shape box is left out, so an action
  // without a body still finds ground.
  if (!m_shapeBox.isEmpty()) out.extend(m_shapeBox);
}

int eCorboIA::visitActor(Actor* actor) {
  // The old value is restored on the way out, so that leaving an actor nested in another does not
  // end the "inside an actor" state of the outer one.
  const bool inside = m_insideActor;
  m_insideActor = true;
  int r = eIsectAction::visitActor(actor);
  m_insideActor = inside;
  return r;
}

int eCorboIA::visitForest(eForest* forest) {
  const bool inside = m_insideForest;
  // classifyContact() reads this flag to keep trees from becoming the node that carries the hero.
  m_insideForest = true;
  const int r = eIsectAction::visitForest(forest);
  m_insideForest = inside;
  return r;
}

// ---- contacts ----

eCorboContact eCorboIA::makeContactPlane(const ePoint3& direction, const ePoint3& point, float depth,
                                         float radius) const {
  const ePoint3 u = direction.normalized();
  // The record is a line across the direction, depth behind the point. With direction +X, point
  // (10,0) and depth 4 the line runs through (6,0); a radius of 5 then makes resolvePass() push by
  // 1. The direction needs a horizontal part, as the line's own direction is made from its x and
  // y.
  const ePoint3 centre = point - u * depth;
  const ePoint3 across = ePoint3{-u.y, u.x, 0}.normalized();
  eCorboContact c;
  c.a = centre - across * CONTACT_HALF_LENGTH;
  c.b = centre + across * CONTACT_HALF_LENGTH;
  c.flags = eCorboContact::ACTIVE | eCorboContact::CYLINDER;
  c.radius = radius;
  c.normal = u;
  return c;
}

// Decides whether a contact may hold the hero back, and notes a hurting one on the way. The hurt
// is noted before the recording test, so it counts even where recording is off.
bool eCorboIA::acceptRecord(const eCorboContact& contact) {
  const int32_t code = getCurrentSurface().word;
  if ((code & eSurfaceProps::HURTING) && !m_hurtPending) {
    const ePoint3 ab = contact.b - contact.a;
    const float length2 = ab.squaredLength();
    const float t = length2 > 0 ? (m_position - contact.a).dot(ab) / length2 : 0;
    // The hurt point is the foot on the record's unbounded line, taken at the hero's own height.
    // The first hurting contact after prepare() supplies it; later ones do not replace it.
    const ePoint3 q = contact.a + ab * t;
    m_hurtPending = true;
    m_hurtPoint = ePoint3{q.x, q.y, m_position.z};
  }
  if (!m_recording) return false;
  // Hurting and water surfaces normally do not act as walls. The exceptions are water while
  // m_skipWater is set, and the exact code HURT_OBJECT, which are treated like ordinary surfaces.
  const bool special = (code & (eSurfaceProps::HURTING | eSurfaceProps::WATER)) &&
                       !((m_skipWater && (code & eSurfaceProps::WATER)) || code == HURT_OBJECT);
  return !special;
}

void eCorboIA::sendPendingHurt() {
  if (!m_hurtPending) return;
  // Cleared before sending, so a second resolveWalls() without a new prepare() sends no second
  // message.
  m_hurtPending = false;
  if (Actor* hero = hitListener() && hitListener()->isKindOf<Actor>() ? static_cast<Actor*>(hitListener()) : nullptr)
    hero->sendFloatTripleMsg(hero, "decrease_energy_position", m_hurtPoint);
}

void eCorboIA::addContact(const eCorboContact& contact) {
  // A full pool drops the contact, and the hero is then not held back by it.
  if (s_nodeContactCount == MAX_NODE_CONTACTS) {
    printf("overrun\n");
    return;
  }
  s_nodeContacts[s_nodeContactCount++] = contact;
}

// Sorts a point on the vertical probe line into ceiling, wall or ground by its height. The point
// is relative to m_position; processContacts() later makes the results absolute. The lowest
// ceiling and the highest ground are kept, while a later wall point replaces an earlier one.
void eCorboIA::classifyContact(eNode* node, const ePoint3& point, const ePoint4& plane) {
  const eSurfaceProps& surface = getCurrentSurface();
  const int32_t code = surface.word;
  const ePoint3 normal{plane.x, plane.y, plane.z};
  // A normal with z 0.5, a slope of 60 degrees, is kind 2 on ordinary ground but kind 1 on a swamp
  // floor.
  const float steep = code == SWAMP_FLOOR ? COS_65 : COS_35;
  const bool water = (code & eSurfaceProps::WATER) != 0;
  // The water range is tested apart from the three height zones, so waterPoint is found even where
  // the water is then refused as a floor or wall.
  if (water && m_waterBottom < point.z && point.z < m_waterTop) {
    setColliderHit(true);
    waterPoint = point;
  }
  if (point.z >= CEILING_HEIGHT) {
    if (code == HURT_NO_RESPONSE || (haveCeiling && point.z >= ceilingPoint.z)) return;
    ceilingPoint = point, ceilingNormal = normal, haveCeiling = true, ceilingCode = code;
    setColliderHit(true);
  } else if (point.z > GROUND_HEIGHT) {
    if (water && m_skipWater) return;
    if (code == HURT_NO_RESPONSE) {
      // The touch is reported, but no wall point is stored, so this surface cannot lift or stop
      // the hero.
      setColliderHit(true);
      return;
    }
    if (water) return;
    wallPoint = point, wallKind = std::fabs(normal.z) > steep ? 1 : 2, groundCode = code, groundSurface = &surface;
    setColliderHit(true);
  } else {
    // Equal or lower points lose: with ground at -5 already stored, -20 is ignored and -2 replaces
    // it.
    if (groundKind != 0 && groundPoint.z >= point.z) return;
    if (code == HURT_NO_RESPONSE || (water && !(code & eSurfaceProps::HURTING)) || (water && m_skipWater)) return;
    // A forest's trees are no ground that carries the hero along.
    if (!(code & eSurfaceProps::HURTING) && !m_insideForest) groundNode = node;
    groundPoint = point, groundNormal = normal, groundCode = code, groundSurface = &surface;
    groundKind = std::fabs(normal.z) > steep ? 1 : 2;
    setColliderHit(true);
  }
}

bool eCorboIA::canRespondToHurtNoResponse(eNode*) {
  if (getCurrentSurface().word != HURT_NO_RESPONSE) return true;
  // The sight trace is run at most once for a sphere node; its several contact tests share the
  // answer until visitSphNode() resets it.
  if (m_hurtNoResponse != Cached::UNSET) return m_hurtNoResponse == Cached::YES;
  bool clear = true;
  if (eALBox* box = currentColliderBox()) {
    eClosestDistanceTracer sight(SIGHT_EXCLUDED_GROUPS);
    clear = sight.traceHit(eColliderList(*box), m_position + ePoint3{0, 0, CHEST_HEIGHT},
                           m_nodeTransform.pos + ePoint3{0, 0, SPHERE_TARGET_LIFT});
  }
  m_hurtNoResponse = clear ? Cached::YES : Cached::NO;
  return clear;
}

// ---- cylinders ----

int eCorboIA::visitCylinderShape(eCollisionCylinder* gadget) {
  // A gadget has no material, and without this line the surface code of the node visited before
  // would still be in force.
  setCurrentMaterial(nullptr);
  const ePoint3 g = gadget->getWorldPosition();
  const float rg = gadget->getRadius(), hg = gadget->getHeight();
  const ePoint3 m = middle(), b0 = segmentBottom(0);
  const float r = radiusR(), h0 = segmentHeight(0), h1 = segmentHeight(1);
  // Example: a gadget of radius 6 at the origin and a body of radius 5 at x 10 overlap by 1. The
  // depth is |10 - 6| = 4, which puts the line on the gadget's rim at x 6, and a radius of 5
  // against a distance of 4 gives the push of 1.
  if (cylinderVersusCylinder(m, r, h1, g, rg, hg)) {
    onNodeHit(m);
    if (gadget->heroResponse())
      addContact(makeContactPlane(horizontalUnit(g, m), m, std::fabs(distance2D(g, m) - rg), r));
    gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
  }
  const float top = g.z + hg / 2;
  // Covers a low gadget whose top reaches just into the lower cone, where the body is narrower
  // than the cylinder and a step up should remain possible.
  if (b0.z < top && top < b0.z + h0) {
    // The cone's radius at the height of the gadget's top: with r 30, h0 40 and the top 10 above
    // the tip, it is 7.5.
    const float c = r * (top - b0.z) / h0;
    const float d = distance2D(g, b0);
    if (c + rg > d) {
      if (gadget->heroResponse()) {
        // With both axes in one place there is no direction between them, so a fixed one stands
        // in.
        const ePoint3 v = d < 1e-6f ? ePoint3{0, 1, 0} : horizontalUnit(g, b0);
        addContact(rg >= d ? makeContactPlane(-v, g, d, c + rg - d) : makeContactPlane(-v, g, rg, c));
      }
      gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
    }
  }
  // Both end faces are offered as points on the probe line, so the top can become ground and the
  // underside a ceiling. A gadget centred at z 50 with height 40 gives -2 and -42 for a hero at z
  // 72. No node is passed, so the gadget does not become the one that carries him.
  if (gadget->heroResponse() && gadget->canStandOn() && distance2D(m_position, g) < rg) {
    const ePoint3 up{0, 0, top - m_position.z};
    classifyContact(nullptr, up, makePlane(ePoint3{0, 0, 1}, up));
    const ePoint3 down{0, 0, g.z - hg / 2 - m_position.z};
    classifyContact(nullptr, down, makePlane(ePoint3{0, 0, -1}, down));
  }
  return GO_ON;
}

int eCorboIA::visitCylNode(eCylNode* node) {
  setCurrentMaterial(node->material());
  if (int r = rejectCylNode(node)) return r;
  if (m_actorsOnly && !m_insideActor) return GO_ON;
  const int32_t both = SWITCH_28 | SWITCH_29;
  if ((currentKindEntry() & both) == both) return GO_ON;
  ++frameCounters.cylNodeTests;
  const bool destroyable = getCurrentSurface().word < 0;
  const bool destroy = m_killerAttack == ATTACK_JUMP && destroyable;
  // With recording off, a jump attack still registers the touch that triggers the destroy message
  // below, but the cylinder does not hold the hero back.
  if (destroy) m_recording = false;
  collideCylNode(node);
  bool probeDestroys = false;
  if (m_killerAttack != NO_KILLER && destroyable) {
    if (m_killerAttack != ATTACK_JUMP) m_recording = true;
    probeDestroys = m_killerAttack == ATTACK_JUMP;
  }
  // The side test above and this vertical probe both raise the collider hit on this action, so the
  // check that follows sees either. In destroy mode the probe sends the destroy message itself
  // instead of classifying the point.
  eDIACyilinderTrace probe(m_position - ePoint3{0, 0, PROBE_BELOW}, m_position + ePoint3{0, 0, PROBE_ABOVE}, this,
                           m_position.x, m_position.y, m_position.z, probeDestroys);
  probe.setHitListener(hitListener());
  probe.visitCylNode(node);
  if (colliderHit()) {
    markCurrentKind(TOUCHED);
    if (destroy) sendDestroy(hitListener(), node);
  }
  m_recording = true;
  notifyHitListener(node);
  return GO_ON;
}

// Searches for contacts along up to three horizontal directions, since one ray direction can miss
// a leaning cylinder: against the lean, toward the node's centre, and the part of the latter that
// lies across the lean.
void eCorboIA::collideCylNode(eCylNode* node) {
  const eSRP f = m_nodeTransform;
  const ePoint3 u = f.rot.rotateVector(ePoint3{0, 0, 1});
  // The node's origin is at the foot of its axis, so the centre lies half a scaled height up the
  // rotated axis.
  const ePoint3 c = f.pos + f.rot.rotateVector(ePoint3{0, 0, f.scale * node->height() / 2});
  const float half = std::fabs(f.scale) * node->height() / 2;
  const ePoint3 m = middle();
  ePoint3 w = m - c;
  // Removing the part along the axis leaves the direction from the axis to the hero, which gives
  // the point nearest to him on either rim.
  w -= u * w.dot(u);
  w.normalize();
  const float reach = std::fabs(f.scale) * node->radius();
  const ePoint3 topRim = c + u * half + w * reach;
  const ePoint3 bottomRim = c - u * half + w * reach;
  // Radius and height stay unscaled here, because the probe works in the node's own frame and the
  // frame already carries the scale.
  const float a = node->radius(), b = node->height();
  if (ePoint2{u.x, u.y}.length() > TILTED_AXIS) collideShapeWithCylinder(-ePoint3{u.x, u.y, 0}, topRim, bottomRim, f, a, b);
  const ePoint3 toward = horizontalUnit(m, c);
  collideShapeWithCylinder(toward, topRim, bottomRim, f, a, b);
  const ePoint3 axis = ePoint3{u.x, u.y, 0}.normalized();
  const ePoint3 across = (toward - axis * toward.dot(axis)).normalized();
  if (!across.isZero()) collideShapeWithCylinder(across, topRim, bottomRim, f, a, b);
}

// Shoots rays from the body's axis outward to its surface at several heights and keeps the nearest
// hit, once for the cylinder and once for the lower cone. Each part gives at most one record.
void eCorboIA::collideShapeWithCylinder(const ePoint3& u, const ePoint3& topRim, const ePoint3& bottomRim,
                                        const eSRP& frame, float a, float b) {
  const ePoint3 m = middle(), b0 = segmentBottom(0);
  const float r = radiusR(), h0 = segmentHeight(0), h1 = segmentHeight(1);
  eTraceCylinderAndGetClosest probe(m);
  probe.setFrame(frame);
  auto probeAt = [&](float z, float length) {
    const ePoint3 s{m.x, m.y, z};
    probe.traceSegment(s, s + u * length, a, b);
  };
  probeAt(m.z + h1 / 2, r);
  probeAt(m.z - h1 / 2, r);
  // A thin node can lie between the two end rays: for a section from z 50 to 150 and a node from
  // 90 to 100 both miss, and just the rays at the rims' heights find it.
  for (float z : {topRim.z, bottomRim.z})
    if (std::fabs(z - m.z) <= h1 / 2) probeAt(z, r);
  auto admit = [&](eCorboContact contact, uint32_t part) {
    // makeContactPlane() marks its records as cylinder contacts, so the part is rewritten here;
    // the corner and blocked flags for the cones depend on it.
    if (m_recording) contact.flags = (contact.flags & eCorboContact::ACTIVE) | part;
    if (acceptRecord(contact)) addContact(contact);
    setColliderHit(true);
  };
  if (probe.found) admit(makeContactPlane(ePoint3{probe.bestNormal.x, probe.bestNormal.y, 0}.normalized(),
                                          probe.bestPoint, 0, r),
                         eCorboContact::CYLINDER);
  // Clearing found is enough to reuse the probe, because onHit() ignores the old best distance
  // while found is 0.
  probe.found = 0;
  probe.setReference(b0);
  const ePoint3 coneTop{b0.x, b0.y, b0.z + h0};
  probe.traceSegment(coneTop, coneTop + u * r, a, b);
  for (float z : {topRim.z, bottomRim.z})
    if (h0 != 0 && std::fabs(z - (b0.z + h0 / 2)) <= h0 / 2) {
      const ePoint3 s{b0.x, b0.y, z};
      probe.traceSegment(s, s + u * (r * (z - b0.z) / h0), a, b);
    }
  // A hit at the tip or below would have a cone radius of zero or less, and h0 is a divisor in the
  // record's radius.
  if (probe.found && probe.bestPoint.z > b0.z && h0 != 0)
    admit(makeContactPlane(ePoint3{probe.bestNormal.x, probe.bestNormal.y, 0}.normalized(), probe.bestPoint, 0,
                           r * (probe.bestPoint.z - b0.z) / h0),
          eCorboContact::LOWER_CONE);
}

// ---- spheres ----

int eCorboIA::visitSphereShape(eCollisionSphere* gadget) {
  setCurrentMaterial(nullptr);
  const ePoint3 s = gadget->getWorldPosition();
  const float rs = gadget->getRadius();
  const ePoint3 m = middle();
  const float r = radiusR(), h1 = segmentHeight(1);
  // Two separate tests follow: the cylinder section against the sphere from the side, and the
  // sphere's surface below the hero as ground to stand on.
  if (cylinderVersusSphere(m, r, m.z - h1 / 2, m.z + h1 / 2, s, rs)) {
    onNodeHit(s);
    const float d = distance2D(s, m);
    // Equal horizontal centres give no direction to push in, so such a contact is touched without
    // a record.
    if (gadget->heroResponse() && d != 0) addContact(makeContactPlane(horizontalUnit(s, m), m, std::fabs(d - rs), r));
    gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
  }
  const float k = distance2D(m_position, s);
  if (gadget->heroResponse() && gadget->canStandOn() && k < rs) {
    // Height of the sphere's surface above its centre at horizontal distance k: radius 5 and k 3
    // give 4. The test k < rs keeps the root real.
    const float e = std::sqrt(rs * rs - k * k);
    const ePoint3 p{0, 0, s.z + e - m_position.z};
    classifyContact(nullptr, p, makePlane(ePoint3{m_position.x - s.x, m_position.y - s.y, e}.normalized(), p));
  }
  return GO_ON;
}

int eCorboIA::visitSphNode(eSphNode* node) {
  setCurrentMaterial(node->material());
  if (int r = rejectSphNode(node)) return r;
  if (m_actorsOnly && !m_insideActor) return GO_ON;
  const int32_t both = SWITCH_28 | SWITCH_29;
  if ((currentKindEntry() & both) == both) return GO_ON;
  ++frameCounters.sphNodeTests;
  const bool destroyable = getCurrentSurface().word < 0;
  if (destroyable && !s_destroyableSphereWarned) {
    s_destroyableSphereWarned = true;
    printf("WARNING : destroyable material on eSphNode[%s]\n          some artifacts may ocurre...\n",
           node->name().c_str());
  }
  // The cached sight result belongs to one node, so it must be dropped before the tests of the
  // next.
  m_hurtNoResponse = Cached::UNSET;
  const bool destroy = m_killerAttack >= ATTACK_PUNCH && m_killerAttack <= ATTACK_INFINITY_ROLL && destroyable;
  if (destroy) m_recording = false;
  const ePoint3 c = m_nodeTransform.pos;
  const float rho = node->radius() * std::fabs(m_nodeTransform.scale);
  const float top = c.z + rho, bottom = c.z - rho;
  const ePoint3 b0 = segmentBottom(0), b1 = segmentBottom(1), b2 = segmentBottom(2);
  const float h0 = segmentHeight(0), h1 = segmentHeight(1), h2 = segmentHeight(2);
  collideSphere(SpherePart{top, bottom, b0.x, b0.y, b0.z, h0, radiusR(), node}, c, rho);
  // The upper cone is passed upside down, with its tip as base and a negative height, so
  // collideSphere() handles both cones with the same formulas.
  collideSphere(SpherePart{top, bottom, b2.x, b2.y, b2.z + h2, -h2, m_shape ? m_shape->segmentRadius(1) : 0, node}, c,
                rho);
  // Takes spheres that lie wholly between the cylinder's ends. One that reaches across an end is
  // met by collideSphere() at the rim shared with the cone.
  if (top < b1.z + h1 && bottom > b1.z) {
    const ePoint3 v = b1 - c;
    const float l = v.length();
    if (l != 0 && canRespondToHurtNoResponse(node)) {
      const eCorboContact contact = makeContactPlane(v / l, b1, std::fabs(l - rho), radiusR());
      setColliderHit(true);
      if (acceptRecord(contact)) addContact(contact);
    }
  }
  if (colliderHit()) {
    markCurrentKind(TOUCHED);
    if (destroy) sendDestroy(hitListener(), node);
  }
  notifyHitListener(node);
  // A sphere being destroyed has recording off at this point and so offers no ground to stand on.
  if (m_recording) {
    const float k = distance2D(m_position, c);
    if (k < rho) {
      const float e = std::sqrt(rho * rho - k * k);
      const ePoint3 p{0, 0, c.z + e - m_position.z};
      const bool before = colliderHit();
      classifyContact(node, p, makePlane(ePoint3{m_position.x - c.x, m_position.y - c.y, e}.normalized(), p));
      // If the ground test alone raised the hit, the sight check may still withdraw it; a hit from
      // the sides had been checked earlier and stays.
      if (!before && colliderHit()) setColliderHit(canRespondToHurtNoResponse(node));
    }
  }
  if (destroy) m_recording = true;
  return GO_ON;
}

// Tests one cone against a sphere. base is the height of the tip, base + height that of the wide
// rim, and radius the one at the rim; the height is negative for the upper cone.
void eCorboIA::collideSphere(const SpherePart& part, const ePoint3& c, float rho) {
  const ePoint3 axis{part.x, part.y, 0};
  const float g = distance2D(axis, c);
  const ePoint3 w = horizontalUnit(axis, c);
  const float t = part.base, h = part.height, rp = part.radius;
  const float u = t + h;
  // The rim's level cuts the sphere. With rho 5 and the level 3 from the centre, the cut is a
  // circle of radius 4; at distance g = 10 its near edge is 6 from the axis, so a rim of radius 8
  // is pushed out by 2.
  if (part.sphereTop > u && u > part.sphereBottom) {
    if (rho + rp < g) return;
    const ePoint3 a{part.x, part.y, u};
    if (!canRespondToHurtNoResponse(part.node)) return;
    const float dz = u - c.z;
    const eCorboContact contact = makeContactPlane(-w, a, g - std::sqrt(rho * rho - dz * dz), rp);
    setColliderHit(true);
    if (acceptRecord(contact)) addContact(contact);
  } else if ((part.sphereTop < u && part.sphereBottom > t) || (part.sphereTop > t && part.sphereBottom < t)) {
    const ePoint3 d{rp * w.x, rp * w.y, h};
    // The double cross product leaves the part of w at right angles to the slope line d, which is
    // the normal of the cone's side facing the sphere.
    const ePoint3 p = d.cross(w).cross(d).normalized();
    const ePoint3 base{part.x, part.y, t};
    const ePoint3 f = c - p * p.dot(c - base);
    // The foot must be nearer than rho; this also keeps the root below real, as the height
    // difference cannot exceed that distance.
    if (!((f - c).length() < rho)) return;
    // Signs cancel for the upper cone: with h -40, the foot 10 below the tip and rp 30, the radius
    // is 7.5. A negative value means the foot lies beyond the tip, and the contact then counts as
    // a touch without a record.
    const float cr = h != 0 ? (f.z - t) * rp / h : 0;
    const ePoint3 a{c.x, c.y, f.z};
    if (!canRespondToHurtNoResponse(part.node)) return;
    setColliderHit(true);
    if (cr < 0) return;
    const float dz = f.z - c.z;
    const eCorboContact contact = makeContactPlane(w, a, std::sqrt(rho * rho - dz * dz), cr);
    if (acceptRecord(contact)) addContact(contact);
  } else if (!(u <= part.sphereBottom || part.sphereTop <= t + UNKNOWN_CASE_SLACK)) {
    std::clog << " --- unknown sphere cone case ---\n"
              << " top Sphere : " << part.sphereTop << "\n"
              << " top Sphere : " << part.sphereTop << "\n"
              << " bot Sphere : " << part.sphereBottom << "\n"
              << " center.z   : " << t << "\n"
              << " H          : " << h << "\n"
              << " sph center : " << c << "\n"
              << " sph R      : " << rho << "\n";
  }
}

// ---- triangles ----

int eCorboIA::rejectActor(Actor* actor) {
  if (int r = eIsectAction::rejectActor(actor)) return r;
  // The killer is told of actors the traversal lets through, whether or not the body touches them
  // later; prepare() empties that list.
  if (m_killer) m_killer->addTouchedActor(actor);
  return GO_ON;
}

int eCorboIA::visitTriMesh(eTriMesh* mesh) {
  if (int r = rejectGeometry(mesh)) return r;
  if (m_actorsOnly && !m_insideActor) return GO_ON;
  setCurrentMaterial(mesh->material());
  const int32_t both = SWITCH_28 | SWITCH_29;
  if ((currentKindEntry() & both) == both) return GO_ON;
  // Walls of what the running attack destroys do not stop the hero.
  if (m_killer && m_killer->isAttacking() && getCurrentSurface().word < 0) m_recording = false;
  // The hit flag is cleared for the time of this mesh so that touched speaks of it alone, and is
  // then joined with the earlier state. Without the saved value a miss here would erase another
  // node's hit.
  const bool hitBefore = colliderHit();
  setColliderHit(false);
  const int r = testMeshGeometry(mesh);
  const bool touched = colliderHit();
  if (touched) markCurrentKind(TOUCHED);
  m_recording = true;
  notifyHitListener(mesh);
  setColliderHit(hitBefore || touched);
  return r;
}

int eCorboIA::visitGeometryHolder(eCollisionMesh* gadget) {
  if (!gadget->mesh()) return GO_ON;
  const bool kept = m_recording;
  // A gadget without hero response is visited with recording off: it gets its touch but yields
  // neither ground nor wall records. The saved value is restored because visitTriMesh() leaves
  // recording on.
  m_recording = gadget->heroResponse();
  const bool hitBefore = colliderHit();
  setColliderHit(false);
  const int r = visitTriMesh(gadget->mesh());
  const bool touched = colliderHit();
  if (touched) gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
  m_recording = kept;
  setColliderHit(hitBefore || touched);
  return r;
}

int eCorboIA::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 v[3];
  getTriangleCorners(*mesh->geoSet(), id, v);
  for (ePoint3& p : v) p = m_nodeTransform.transformPoint(p);
  testWorldTriangle(mesh, v);
  return GO_ON;
}

// Uses one world triangle twice: as a point on the vertical probe line, and as edges against the
// body's sections. SWITCH_28 turns off the first use, SWITCH_29 the second.
void eCorboIA::testWorldTriangle(eNode* node, const ePoint3 (&v)[3]) {
  const ePoint3 normal = (v[1] - v[0]).cross(v[2] - v[0]).normalized();
  const ePoint3 lo{std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].y, v[1].y, v[2].y}),
                   std::min({v[0].z, v[1].z, v[2].z})};
  const ePoint3 hi{std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].y, v[1].y, v[2].y}),
                   std::max({v[0].z, v[1].z, v[2].z})};
  eBox3 bounds;
  getBounds(bounds);
  if (!bounds.intersectsMinMax(lo, hi)) return;
  const int32_t entry = currentKindEntry();
  if (m_verticalTest && m_recording && !(entry & SWITCH_28) && m_axisBox.intersectsMinMax(lo, hi)) {
    ++m_axisTraced;
    const ePoint3 a[3] = {v[0] - m_position, v[1] - m_position, v[2] - m_position};
    // An upright triangle has no single height on the probe line, and its normal's z would be a
    // divisor near zero.
    if (std::fabs(normal.z) >= LEVEL_PLANE) {
      // Height at which the plane crosses the line: the normal (0, 0.6, 0.8) and the corner (0, 4,
      // -1) give 1.6 / 0.8 = 2.
      const float z = normal.dot(a[0]) / normal.z;
      // The sign makes the edge test independent of the winding, so triangles facing down are
      // found as well, as ceilings require.
      const float side = normal.z > 0 ? 1.0f : -1.0f;
      bool inside = true;
      for (int k = 0; k < 3 && inside; ++k) {
        const ePoint3& p = a[k];
        const ePoint3& q = a[(k + 1) % 3];
        // Zero counts as inside, so a line that meets an edge shared by two triangles does not
        // slip between them.
        inside = side * ((q.x - p.x) * -p.y - (q.y - p.y) * -p.x) >= 0;
      }
      if (inside) {
        const ePoint3 point{0, 0, z};
        classifyContact(node, point, makePlane(normal, point));
      }
    }
  }
  // Triangles within about 18 degrees of level are left to the ground and ceiling test and give no
  // wall records.
  if (m_shapeTest && m_shape && !(entry & SWITCH_29) && std::fabs(normal.z) <= FLAT_TRIANGLE &&
      m_shapeBox.intersectsMinMax(lo, hi)) {
    ++m_trianglesProcessed;
    for (int section = SECTIONS - 1; section >= 0; --section) sectionVersusTriangle(section, v, normal);
  }
}

void eCorboIA::sectionVersusTriangle(int section, const ePoint3 (&v)[3], const ePoint3& normal) {
  m_currentSection = section;
  const ePoint3 base = segmentBottom(section);
  const float h = segmentHeight(section);
  // Also protects edgeVersusSection(), which divides by the section's height.
  if (h <= 0) return;
  // Clipping a convex polygon by one plane adds at most one corner, so a triangle cut by two
  // planes has no more than five.
  constexpr int MAX_CLIPPED = 5;
  ePoint3 polygon[MAX_CLIPPED];
  int count = 3;
  // Relative to the section's base the body's axis is x = y = 0 and the section spans z from 0 to
  // h, which the clipping and the edge tests rely on.
  for (int k = 0; k < 3; ++k) polygon[k] = v[k] - base;
  bool allAbove = true, allBelow = true;
  for (int k = 0; k < 3; ++k) {
    allAbove = allAbove && polygon[k].z > h;
    allBelow = allBelow && polygon[k].z < 0;
  }
  if (allAbove || allBelow) return;
  // Clipping to z >= 0 and to z <= h.
  for (int plane = 0; plane < 2; ++plane) {
    ePoint3 clipped[MAX_CLIPPED];
    int n = 0;
    auto inside = [&](const ePoint3& p) { return plane == 0 ? p.z >= 0 : p.z <= h; };
    const float level = plane == 0 ? 0 : h;
    for (int k = 0; k < count; ++k) {
      const ePoint3& p = polygon[k];
      const ePoint3& q = polygon[(k + 1) % count];
      if (inside(p)) clipped[n++] = p;
      // The cut point is found by the share of the edge up to the level: from z -10 to z 30 with
      // level 0 it is a quarter. The two ends lie on different sides, so their heights differ and
      // the division holds.
      if (inside(p) != inside(q) && n < MAX_CLIPPED) clipped[n++] = p + (q - p) * ((level - p.z) / (q.z - p.z));
    }
    count = n;
    for (int k = 0; k < n; ++k) polygon[k] = clipped[k];
  }
  static constexpr uint32_t PARTS[SECTIONS] = {eCorboContact::LOWER_CONE, eCorboContact::CYLINDER,
                                               eCorboContact::UPPER_CONE};
  for (int k = 0; k < count; ++k) {
    const ePoint3& p = polygon[k];
    const ePoint3& q = polygon[(k + 1) % count];
    const float dz = std::fabs(p.z - q.z);
    if (m_nearlyLevelEdgesOnly) {
      if (dz >= NEARLY_LEVEL_EDGE) continue;
    } else if (dz > 0 && horizontal(p - q).length() / dz < STEEPEST_EDGE_RUN) {
      continue;
    }
    const float radius = edgeVersusSection(section, p, q);
    if (radius < 0) continue;
    setColliderHit(true);
    eCorboContact record;
    record.a = q + base;
    record.b = p + base;
    record.flags = eCorboContact::ACTIVE | PARTS[section];
    record.radius = radius;
    record.normal = normal;
    // Acceptance depends on the surface and the recording flag, which are the same for the whole
    // triangle, so one refusal ends the loop.
    if (!acceptRecord(record)) return;
    int& filled = s_sectionCount[section];
    // Records beyond the section's capacity are dropped, though the touch has been reported by
    // then.
    if (filled < MAX_SECTION_RECORDS) s_sections[section * MAX_SECTION_RECORDS + filled++] = record;
  }
}

// Returns the radius the body must keep from this edge, or -1 when the edge does not matter.
// Points are relative to the section's base, as sectionVersusTriangle() prepares them.
float eCorboIA::edgeVersusSection(int section, const ePoint3& p, const ePoint3& q) const {
  const float h = segmentHeight(section);
  const ePoint3 d = q - p;
  const bool degenerate = std::fabs(d.x) < DEGENERATE_EXTENT && std::fabs(d.y) < DEGENERATE_EXTENT;
  const float a2 = d.x * d.x + d.y * d.y;
  if (section == 1) {
    const float r0 = m_shape->radiusAtLevel(1);
    // The search circle is 5 wider than the body while the radius returned is the body's own.
    // Walls just out of touch are thus recorded too, and a later pass can meet them once another
    // push has moved the hero closer.
    const float reach = r0 + CYLINDER_REACH;
    const float c = p.x * p.x + p.y * p.y - reach * reach;
    if (c < 0) return r0;
    // An upright edge outside the circle cannot enter it, and its squared length would be a
    // divisor near zero.
    if (degenerate) return -1;
    const float b = 2 * (p.x * d.x + p.y * d.y);
    const float disc = b * b - 4 * a2 * c;
    if (disc < 0) return -1;
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / (2 * a2), t2 = (-b + root) / (2 * a2);
    return (t1 >= 0 && t1 <= 1) || (t2 >= 0 && t2 <= 1) ? r0 : -1;
  }
  // Cones: x² + y² = (k ζ)², with ζ the height above the apex.
  const bool lower = section == 0;
  const float k = (lower ? m_shape->segmentRadius(0) : m_shape->radiusAtLevel(2)) / h;
  const float zetaP = lower ? p.z : h - p.z;
  const float dZeta = lower ? d.z : -d.z;
  auto radiusAt = [&](float t) { return k * (zetaP + dZeta * t); };
  const float k2 = k * k;
  const float qa = a2 - k2 * dZeta * dZeta;
  const float qb = 2 * (p.x * d.x + p.y * d.y - k2 * zetaP * dZeta);
  const float qc = p.x * p.x + p.y * p.y - k2 * zetaP * zetaP;
  auto onSegment = [](float t) { return t >= 0 && t <= 1; };
  // An edge running parallel to the cone's side loses the quadratic term, so the linear equation
  // is solved instead of dividing by almost zero.
  if (std::fabs(qa) < LEVEL_PLANE) {
    if (std::fabs(qb) < LEVEL_PLANE) return -1;
    const float t = -qc / qb;
    return onSegment(t) ? radiusAt(t) : -1;
  }
  const float disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return -1;
  const float root = std::sqrt(disc);
  const bool first = onSegment((-qb - root) / (2 * qa)), second = onSegment((-qb + root) / (2 * qa));
  if (first && second) {
    if (degenerate) return radiusAt(q.z > p.z ? 1 : 0);
    // The edge enters and leaves the cone, so the radius is taken at its point nearest the axis:
    // from (-10,5) to (10,5) that is t = 200 / 400 = 0.5.
    return radiusAt(std::clamp(-(p.x * d.x + p.y * d.y) / a2, 0.0f, 1.0f));
  }
  if (first || second) return radiusAt(p.x * p.x + p.y * p.y <= q.x * q.x + q.y * q.y ? 0 : 1);
  return -1;
}

// ---- the results ----

void eCorboIA::processContacts(int) {
  // Turns the probe results from relative into world points. The position is added on every call,
  // so this must run once per prepare(), and before the adjust methods.
  ceilingPoint += m_position;
  wallPoint += m_position;
  groundPoint += m_position;
  m_push = ePoint3{0, 0, 0};
  int n = 0;
  for (int section = 0; section < SECTIONS; ++section)
    for (int i = 0; i < s_sectionCount[section]; ++i) {
      const eCorboContact& record = s_sections[section * MAX_SECTION_RECORDS + i];
      if (record.flags & eCorboContact::ACTIVE) s_sorted[n++] = record;
    }
  for (int i = 0; i < s_nodeContactCount; ++i)
    if (s_nodeContacts[i].flags & eCorboContact::ACTIVE) s_sorted[n++] = s_nodeContacts[i];
  const ePoint3 p = m_position;
  // Farthest line first, measured from the unpushed position. The nearest walls come last in a
  // pass and so see the pushes of the farther ones.
  std::sort(s_sorted, s_sorted + n, [&p](const eCorboContact& l, const eCorboContact& r) {
    return distanceFromLine(l, p) > distanceFromLine(r, p);
  });
  m_recordCount = n;
  if (isKeyToggled(STATISTICS_SWITCH_KEY) && (getKeyPressCount(STATISTICS_KEY) + 1) % 3 == 0)
    printfAt(STATISTICS_X, STATISTICS_Y, "num tris processed : %d , traced : %d , edges : %d", m_trianglesProcessed,
             m_axisTraced, m_recordCount);
  // resolvePass() compares a record with the directions of earlier ones and does not clear them
  // between passes, so they have to start at zero here.
  for (ePoint3& direction : m_pushDirections) direction = ePoint3{0, 0, 0};
}

void eCorboIA::computeGroundAdjust(const ePoint3& position, float stepZ, int dir, float groundSnap) {
  m_groundAdjust = ePoint3{0, 0, 0};
  // The fall of this step, limited to 15 either way: a stepZ of -20 gives 15. It sets how far a
  // steep slope moves the hero.
  const float d = std::clamp(-stepZ, -MAX_STEP_DROP, MAX_STEP_DROP);
  // The wall point is a world point, so its height is measured against the position given here. A
  // walkable one that is low enough is taken as a step, and the hero is lifted onto it.
  if (wallKind == KIND_WALKABLE && wallPoint.z - position.z < GROUND_HEIGHT) {
    m_groundAdjust.z = wallPoint.z - position.z;
  } else if (wallKind == KIND_STEEP && wallPoint.z - position.z < GROUND_HEIGHT) {
    groundCode = SLIDING;
  } else if (groundKind == KIND_WALKABLE) {
    // With dir -1 the hero snaps to the ground from groundSnap at most, otherwise from up to 15.
    // At 10 above the ground and a snap of 0.1, dir -1 reports no ground, while dir 0 moves him
    // down by 10 if negative adjustment is allowed.
    if (position.z - groundPoint.z <= (dir == -1 ? groundSnap : LEVEL_SNAP)) {
      m_groundAdjust.z = groundPoint.z - position.z;
      if (!m_allowNegativeGroundAdjust) m_groundAdjust.z = std::max(m_groundAdjust.z, 0.0f);
    } else {
      groundCode = NO_GROUND;
    }
  } else if (groundKind == KIND_STEEP) {
    const float above = position.z - groundPoint.z;
    const ePoint3& n = groundNormal;
    if (dir == -1 && above <= STEEP_FALL_SNAP) {
      groundCode = SLIDING;
      const float w = std::sqrt(n.x * n.x + n.y * n.y);
      // Moves by d along the slope's line of descent: with the normal (0.6, 0, 0.8) and d = 10 the
      // result is (8, 0, -6), again 10 long. A normal with almost no horizontal part is left out,
      // since w is a divisor.
      if (w > MIN_SLOPE_RUN) m_groundAdjust = ePoint3{d * n.z * n.x / w, d * n.z * n.y / w, -w * d};
    } else if (dir == 1 && position.z <= groundPoint.z) {
      groundCode = SLIDING;
    } else if (dir == 0 && above <= LEVEL_SNAP) {
      m_groundAdjust.z = groundPoint.z - position.z;
      groundCode = SLIDING;
    } else {
      groundCode = NO_GROUND;
    }
  } else if (!(groundCode & eSurfaceProps::HURTING)) {
    // A hurting code survives even without ground, since classifyContact() also stores the code of
    // wall points here.
    groundCode = NO_GROUND;
  }
}

void eCorboIA::computeCeilingAdjust(const ePoint3& position) {
  computeCeilingAdjust(position, m_shape ? m_shape->totalHeight() : 0);
}

void eCorboIA::computeCeilingAdjust(const ePoint3& position, float height) {
  m_ceilingAdjust = ePoint3{0, 0, 0};
  // The adjustment lowers the head to the ceiling: a ceiling at 180, the feet at 100 and a height
  // of 90 give -10.
  if (haveCeiling && ceilingPoint.z - position.z <= height)
    m_ceilingAdjust.z = ceilingPoint.z - (position.z + height);
  else
    ceilingCode = NO_GROUND;
}

void eCorboIA::resolveWalls(float startX, float startY) {
  // The caller's offset is the starting push, so the passes correct a displacement that is already
  // planned. processContacts() must have filled the sorted records.
  m_push = ePoint3{startX, startY, 0};
  m_firstPass = true;
  resolvePass();
  // Saved because the next pass resets m_stopIndex. A first pass that stopped early has discarded
  // its push and revived records, which is why a third pass is allowed in that case.
  const int firstStop = m_stopIndex;
  m_firstPass = false;
  if (!m_corner) {
    resolvePass();
    if (firstStop != -1 && !m_corner) resolvePass();
  }
  sendPendingHurt();
}

ePoint3 eCorboIA::cornerPush(int i, int j) {
  eCorboContact& ri = s_sorted[i];
  eCorboContact& rj = s_sorted[j];
  const ePoint3 centre = m_position + m_push;
  const ePoint3 ni = (horizontal(centre) - footOnLine(ri, centre)).normalized();
  const ePoint3 nj = (horizontal(centre) - footOnLine(rj, centre)).normalized();
  // Turns both lines to point out of the corner; the ends are swapped in the stored records
  // themselves. Walls along the X and Y axes then give (1,0) and (0,1), whose normalised sum is
  // the diagonal (0.707, 0.707).
  if (horizontal(ri.b - ri.a).dot(nj) < 0) std::swap(ri.a, ri.b);
  if (horizontal(rj.b - rj.a).dot(ni) < 0) std::swap(rj.a, rj.b);
  const ePoint3 sum = horizontal(ri.b - ri.a).normalized() + horizontal(rj.b - rj.a).normalized();
  return sum.normalized();
}

// Goes once through the sorted records and adds up pushes, switching to a corner direction when
// two walls push against each other, and giving up the push when the way out is closed as well.
void eCorboIA::resolvePass() {
  m_stopIndex = -1;
  for (int i = 0; i < m_recordCount; ++i) {
    eCorboContact& record = s_sorted[i];
    if (!(record.flags & eCorboContact::ACTIVE)) continue;
    const ePoint3 centre = m_position + m_push;
    float t = 0;
    const ePoint3 foot = footOnLine(record, centre, &t);
    record.closest[0] = foot.x;
    record.closest[1] = foot.y;
    record.t = t;
    record.inSegment = t >= 0 && t <= 1;
    // The side is taken from the unpushed position, so a push that has carried the centre over a
    // line does not turn that wall's direction round.
    const ePoint3 n = (horizontal(m_position) - footOnLine(record, m_position)).normalized();
    const ePoint3 toCentre = horizontal(centre) - foot;
    ePoint3 v{0, 0, 0};
    // The first test weeds out a position on the line itself, which has no side; the second skips
    // lines the pushed centre has already crossed.
    if (n.squaredLength() >= MIN_NORMAL_SQUARED && n.dot(toCentre) >= 0) {
      const float distance = toCentre.length();
      const float r = record.radius;
      if (record.inSegment) {
        if (r > distance) v = n * (r - distance);
      } else {
        const ePoint3 e = horizontal(centre - (t < 0 ? record.a : record.b));
        const float d2 = e.squaredLength();
        if (d2 < r * r - END_POINT_SLACK) {
          const float b = std::fabs(e.dot(n));
          const float c = d2 - b * b;
          // Beyond the segment the nearer end is kept at distance r while moving along n: for r 5
          // and an end 3 along the line and 2 along n, the push is sqrt(25 - 9) - 2 = 2.
          v = n * (std::sqrt(std::max(0.0f, r * r - c)) - b);
        }
      }
    }
    const ePoint3 direction = v.normalized();
    m_pushDirections[i] = direction;
    // In a corner, a wall pushing back at more than about 150 degrees to the way out closes it.
    if (m_corner && !v.isZero() && !m_push.isZero() && direction.dot(m_push.normalized()) < -COS_30) {
      if ((centre - record.a).dot(direction) > 0 && m_firstPass) {
        m_push = ePoint3{0, 0, 0};
        m_corner = false;
        m_stopIndex = i;
        for (int k = 0; k < m_recordCount; ++k) {
          eCorboContact& other = s_sorted[k];
          const bool behind = (other.a - record.a).dot(direction) <= BEHIND_SLACK &&
                              (other.b - record.a).dot(direction) <= BEHIND_SLACK;
          // In the first pass the search starts over from a zero push. Records wholly behind this
          // wall's line are not revived, because the wall shields the hero from them.
          if (k == i || !behind) other.flags |= eCorboContact::ACTIVE;
        }
        return;
      }
      // No free direction is left, so the sideways push is dropped and the blocked flags tell
      // which cones took part.
      m_push = ePoint3{0, 0, 0};
      m_blocked = true;
      m_blockedLowerCone = m_blockedLowerCone || (record.flags & eCorboContact::LOWER_CONE);
      m_blockedUpperCone = m_blockedUpperCone || (record.flags & eCorboContact::UPPER_CONE);
      return;
    }
    int conflict = -1;
    for (int j = 0; j < i; ++j) {
      // Directions more than about 90 degrees apart conflict. Records without a push have a zero
      // direction and cannot, while those settled in an earlier pass keep theirs and still can.
      if (!(m_pushDirections[j].dot(direction) < CONFLICT_COSINE)) continue;
      conflict = j;
      const uint32_t both = record.flags | s_sorted[j].flags;
      m_cornerLowerCone = m_cornerLowerCone || (both & eCorboContact::LOWER_CONE);
      m_cornerUpperCone = m_cornerUpperCone || (both & eCorboContact::UPPER_CONE);
    }
    if (conflict >= 0) {
      // This replaces the sum with a unit direction, so while m_corner is set m_push is not a
      // distance. Later records are still examined, but just for whether they close the corner.
      m_push = cornerPush(i, conflict);
      m_corner = true;
      continue;
    }
    if (m_corner) continue;
    m_push += v;
    // A record that has pushed is settled and skipped by the next pass; the others stay active,
    // since a later push may bring the body into them.
    if (!v.isZero()) record.flags &= ~eCorboContact::ACTIVE;
  }
}

// ---- the cylinder traces ----

eDIACyilinderTrace::eDIACyilinderTrace(const ePoint3& start, const ePoint3& end, eCorboIA* handler, float x,
                                       float y, float z, bool destroyMode)
    : m_handler(handler), m_reference{x, y, z}, m_destroyMode(destroyMode) {
  // All hits on the line are needed, because classifyContact() has to compare them to find the
  // highest ground and the lowest ceiling.
  setFindAll(true);
  setSegment(start, end);
}

int eDIACyilinderTrace::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4& plane) {
  // classifyContact() expects points relative to the hero, so the hit is taken to world space and
  // the reference subtracted; the plane's offset is computed again below to match.
  const ePoint3 r = m_nodeTransform.transformPoint(point) - m_reference;
  const ePoint3 n = m_nodeTransform.rot.rotateVector(ePoint3{plane.x, plane.y, plane.z}).normalized();
  if (!m_destroyMode)
    m_handler->classifyContact(node, r, ePoint4{n.x, n.y, n.z, -n.dot(r)});
  else if (r.z < DESTROY_HEIGHT)
    sendDestroy(hitListener(), node);
  return GO_ON;
}

void eTraceCylinderAndGetClosest::traceSegment(const ePoint3& start, const ePoint3& end, float radius, float height) {
  // In the node's own frame the cylinder stands upright with its unscaled size, whatever the
  // node's rotation. setFrame() must have been called for this node first.
  const ePoint3 s = m_worldToLocal.transformPointCopy(start);
  const ePoint3 e = m_worldToLocal.transformPointCopy(end);
  traceUprightCylinder(s, e, radius, height, [&](const ePoint3& p, const ePoint4& plane) {
    onHit(p, ePoint3{plane.x, plane.y, plane.z});
    return 0;
  });
}

void eTraceCylinderAndGetClosest::onHit(const ePoint3& point, const ePoint3& normal) {
  const ePoint3 w = m_localToWorld.transformPointCopy(point);
  const float m = distance2D(w, m_reference);
  // Keeps the hit with the smallest horizontal distance to the reference over all segments traced
  // since found was cleared; on a tie the earlier one stays.
  if (found && !(m < bestDistance)) return;
  bestDistance = m;
  bestPoint = w;
  bestNormal = m_localToWorld.rotateVector(normal).normalized();
  found = 1;
}
