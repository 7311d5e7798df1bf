/*
 * Collides a body, a lower cone, a middle cylinder and an upper cone standing at m_position, with
 * cylinders and spheres of the scene. A query begins with prepare(); the visit methods then run
 * per node or gadget, turning overlaps with the body into contact planes in a shared static list.
 * A vertical line through m_position is tested as well, and classifyContact() sorts its hits by
 * height into ceiling, wall and ground. admitContact() stands between the node tests and the list:
 * it reports harm to the hero and holds back contacts while m_recording is off, which is how a
 * node being destroyed stops acting as an obstacle.
 */
#include "game/CorboIA.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/lang/Message.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"

// Static, so all instances share one list: the contacts of a query last until prepare() of any
// instance sets the count back to zero.
eCorboContact eCorboIA::s_nodeContacts[MAX_NODE_CONTACTS];
int eCorboIA::s_nodeContactCount = 0;
bool eCorboIA::s_destroyableSphereWarned = false;

namespace {
// Slope limits compared with the absolute z of a unit normal. A normal of z 0.9 leans about 26
// degrees and passes COS_35; one of z 0.7 leans about 46 degrees and passes only COS_65.
constexpr float COS_35 = 0.81915f;
constexpr float COS_65 = 0.42262f;
constexpr float TILTED_AXIS = 0.0001f;
constexpr float UNKNOWN_CASE_SLACK = 0.001f;
constexpr float DESTROY_HEIGHT = 1;

ePoint3 horizontalUnit(const ePoint3& from, const ePoint3& to) { return ePoint3{to.x - from.x, to.y - from.y, 0}.normalized(); }

void sendDestroy(eNode* from, eNode* to) {
  if (!from || !to) return;
  // The message lives on the stack, so it holds a reference of its own; a receiver that takes and
  // drops one then cannot bring the count to zero.
  eMsg message("destroy");
  message.ref();
  from->sendMsg(to, &message);
}
}  // namespace

eCorboIA::eCorboIA() {
  setExcludeMask(EXCLUDED_GROUPS);
  setTestAllGadgets(true);
}

// Without a shape the body shrinks to the point m_position with zero heights and radii, so the
// tests below must cope with a zero segment height.
ePoint3 eCorboIA::segmentBottom(int i) const { return m_shape ? m_shape->segmentBottom(m_position, i) : m_position; }
float eCorboIA::segmentHeight(int i) const { return m_shape ? m_shape->segmentHeight(i) : 0; }
float eCorboIA::radiusR() const { return m_shape ? m_shape->segmentRadius(0) : 0; }
ePoint3 eCorboIA::middle() const { return segmentBottom(1) + ePoint3{0, 0, segmentHeight(1) / 2}; }

// The points and normals of wall and ceiling keep old values here; they mean something only once
// wallKind or haveCeiling is set again. The ground normal starts upright.
void eCorboIA::prepare() {
  m_insideActor = false;
  m_recording = true;
  s_nodeContactCount = 0;
  clearTouched();
  haveCeiling = false;
  wallKind = groundKind = 0;
  groundNode = nullptr;
  groundSurface = nullptr;
  groundCode = ceilingCode = -1;
  groundNormal = ePoint3{0, 0, 1};
}

void eCorboIA::getBounds(eBox3& out) {
  // The thin column covers the vertical probe, which can reach beyond the shape; the shape's own
  // box is relative to m_position and is moved there before it is merged.
  out = eBox3{m_position + ePoint3{-0.1f, -0.1f, -PROBE_BELOW}, m_position + ePoint3{0.1f, 0.1f, PROBE_ABOVE}};
  if (!m_shape) return;
  eBox3 shape = eBox3::empty();
  m_shape->getBoxBound(shape);
  if (!shape.isEmpty()) out.extend(eBox3{shape.min + m_position, shape.max + m_position});
}

int eCorboIA::visitActor(Actor* actor) {
  // The old value is restored rather than cleared, so that leaving a nested actor still counts as
  // being inside the outer one. The node visitors read the flag when m_actorsOnly is set.
  const bool inside = m_insideActor;
  m_insideActor = true;
  int r = eIsectAction::visitActor(actor);
  m_insideActor = inside;
  return r;
}

// ---- contacts ----

eCorboContact eCorboIA::makeContactPlane(const ePoint3& direction, const ePoint3& point, float depth,
                                         float radius) const {
  // The contact is a horizontal segment through point - u * depth, at right angles to the
  // direction. With direction (1,0,0), point (5,0,0) and depth 2 its centre is (3,0,0) and it runs
  // along y.
  const ePoint3 u = direction.normalized();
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

// Returns whether the caller may add the contact. The energy message goes out before m_recording
// is looked at, so a hurting surface also hurts while contacts are held back.
bool eCorboIA::admitContact(const eCorboContact& contact) {
  const int32_t code = getCurrentSurface().word;
  if (code & eSurfaceProps::HURTING) {
    const ePoint3 ab = contact.b - contact.a;
    const float length2 = ab.squaredLength();
    // Projects m_position on the line through a and b, without clamping to the ends. For a (0,-1),
    // b (0,1) and position (2,0.5), t is 3/4 and q is (0,0.5). A segment of no length falls back
    // to a.
    const float t = length2 > 0 ? (m_position - contact.a).dot(ab) / length2 : 0;
    const ePoint3 q = contact.a + ab * t;
    if (Actor* hero = hitListener() && hitListener()->isKindOf<Actor>() ? static_cast<Actor*>(hitListener()) : nullptr)
      hero->sendFloatTripleMsg(hero, "decrease_energy_position", ePoint3{q.x, q.y, m_position.z});
  }
  if (!m_recording) return false;
  // Hurting and water surfaces normally give no contact. Two exceptions do: water while
  // m_skipWater is set, and a surface word that equals HURT_OBJECT as a whole.
  const bool special = (code & (eSurfaceProps::HURTING | eSurfaceProps::WATER)) &&
                       !((m_skipWater && (code & eSurfaceProps::WATER)) || code == HURT_OBJECT);
  return !special;
}

void eCorboIA::addContact(const eCorboContact& contact) {
  // A full list drops further contacts; the ones already stored stay valid.
  if (s_nodeContactCount == MAX_NODE_CONTACTS) {
    printf("overrun\n");
    return;
  }
  s_nodeContacts[s_nodeContactCount++] = contact;
}

// Point and plane are relative to m_position, so the height limits are heights above or below it.
// Of several hits the lowest ceiling and the highest ground are kept, while the last wall replaces
// the one before.
void eCorboIA::classifyContact(eNode* node, const ePoint3& point, const ePoint4& plane) {
  const eSurfaceProps& surface = getCurrentSurface();
  const int32_t code = surface.word;
  const ePoint3 normal{plane.x, plane.y, plane.z};
  const float steep = code == SWAMP_FLOOR ? COS_65 : COS_35;
  const bool water = (code & eSurfaceProps::WATER) != 0;
  // Comes before the height bands because they return early for water: the water point must be
  // noted even where water is neither wall nor ground.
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
    // Counts as a hit but leaves the wall fields alone, so the body is not told of a wall here.
    if (code == HURT_NO_RESPONSE) {
      setColliderHit(true);
      return;
    }
    if (water) return;
    wallPoint = point, wallKind = std::fabs(normal.z) > steep ? 1 : 2, groundCode = code, groundSurface = &surface;
    setColliderHit(true);
  } else {
    // Equal heights keep the first ground found. groundKind is the mark that groundPoint holds a
    // value from this query.
    if (groundKind != 0 && groundPoint.z >= point.z) return;
    if (code == HURT_NO_RESPONSE || (water && !(code & eSurfaceProps::HURTING)) || (water && m_skipWater)) return;
    // A hurting surface can become the ground point but not the ground node; groundNode then keeps
    // its former value.
    if (!(code & eSurfaceProps::HURTING)) groundNode = node;
    groundPoint = point, groundNormal = normal, groundCode = code, groundSurface = &surface;
    groundKind = std::fabs(normal.z) > steep ? 1 : 2;
    setColliderHit(true);
  }
}

bool eCorboIA::canRespondToHurtNoResponse(eNode*) {
  if (getCurrentSurface().word != HURT_NO_RESPONSE) return true;
  // The sight trace is costly and several parts of the body may ask about one sphere, so the
  // answer is cached. visitSphNode() resets it for the next sphere; without that, the answer would
  // carry over.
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
  setCurrentMaterial(nullptr);
  const ePoint3 g = gadget->getWorldPosition();
  const float rg = gadget->getRadius(), hg = gadget->getHeight();
  const ePoint3 m = middle(), b0 = segmentBottom(0);
  const float r = radiusR(), h0 = segmentHeight(0), h1 = segmentHeight(1);
  if (cylinderVersusCylinder(m, r, h1, g, rg, hg)) {
    onNodeHit(m);
    if (gadget->heroResponse())
      addContact(makeContactPlane(horizontalUnit(g, m), m, std::fabs(distance2D(g, m) - rg), r));
    gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
  }
  const float top = g.z + hg / 2;
  // Handles a gadget whose top ends within the lower cone. The strict comparisons also imply h0 >
  // 0, which the division below needs.
  if (b0.z < top && top < b0.z + h0) {
    // The cone widens linearly from its tip at b0: with r 0.5 and h0 0.4, a top 0.2 above the tip
    // gives c = 0.25.
    const float c = r * (top - b0.z) / h0;
    const float d = distance2D(g, b0);
    if (c + rg > d) {
      if (gadget->heroResponse()) {
        // When both axes coincide there is no direction to take, so a fixed one stands in.
        const ePoint3 v = d < 1e-6f ? ePoint3{0, 1, 0} : horizontalUnit(g, b0);
        // Both forms express the overlap c + rg - d. With rg 1 and c 0.25, d 1.1 puts the plane on
        // the gadget's edge, 0.1 from the tip, with radius 0.25; d 0.6 has the tip inside the
        // gadget, so the plane goes through the tip with radius 0.65.
        addContact(rg >= d ? makeContactPlane(-v, g, d, c + rg - d) : makeContactPlane(-v, g, rg, c));
      }
      gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
    }
  }
  // With m_position over the gadget's disc, its top and bottom faces are passed on as if the
  // vertical probe had hit them, and their heights decide the band.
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
  ++theIsectStats.cylNodeTests;
  // The sign bit of the surface word marks a destroyable material.
  const bool destroyable = getCurrentSurface().word < 0;
  const bool destroy = m_killerAttack == ATTACK_JUMP && destroyable;
  // With recording off, collideCylNode() still sets the collider hit but adds no contacts, so the
  // jump goes through the node it destroys.
  if (destroy) m_recording = false;
  collideCylNode(node);
  bool probeDestroys = false;
  if (m_killerAttack != NO_KILLER && destroyable) {
    if (m_killerAttack != ATTACK_JUMP) m_recording = true;
    probeDestroys = m_killerAttack == ATTACK_JUMP;
  }
  eDIACyilinderTrace probe(m_position - ePoint3{0, 0, PROBE_BELOW}, m_position + ePoint3{0, 0, PROBE_ABOVE}, this,
                           m_position.x, m_position.y, m_position.z, probeDestroys);
  // In destroy mode the probe sends its message from its own listener, and sendDestroy() does
  // nothing when that is null.
  probe.setHitListener(hitListener());
  probe.visitCylNode(node);
  if (colliderHit()) {
    markCurrentKind(TOUCHED);
    if (destroy) sendDestroy(hitListener(), node);
  }
  // Switched back on before the listener is told and before another node is visited, since nothing
  // else in this visit restores it after a destroying jump.
  m_recording = true;
  notifyHitListener(node);
  return GO_ON;
}

void eCorboIA::collideCylNode(eCylNode* node) {
  const eSRP f = m_nodeTransform;
  const ePoint3 u = f.rot.rotateVector(ePoint3{0, 0, 1});
  // The node's origin is the middle of its base, so the centre lies half a height along the axis.
  // The signed scale gives the side; the sizes below use its absolute value.
  const ePoint3 c = f.pos + f.rot.rotateVector(ePoint3{0, 0, f.scale * node->height() / 2});
  const float half = std::fabs(f.scale) * node->height() / 2;
  const ePoint3 m = middle();
  ePoint3 w = m - c;
  // Removing the part along the axis leaves the direction from the axis to the body, which leads
  // to the rim points nearest to it.
  w -= u * w.dot(u);
  w.normalize();
  const float reach = std::fabs(f.scale) * node->radius();
  const ePoint3 topRim = c + u * half + w * reach;
  const ePoint3 bottomRim = c - u * half + w * reach;
  // Left unscaled on purpose of the trace: traceSegment() works in the node's local frame, where
  // the scale is already taken out.
  const float a = node->radius(), b = node->height();
  // A leaning node is probed in up to three horizontal directions: against its lean, toward its
  // centre, and across its lean. One direction alone can miss the side of a tilted cylinder.
  if (ePoint2{u.x, u.y}.length() > TILTED_AXIS) collideShapeWithCylinder(-ePoint3{u.x, u.y, 0}, topRim, bottomRim, f, a, b);
  const ePoint3 toward = horizontalUnit(m, c);
  collideShapeWithCylinder(toward, topRim, bottomRim, f, a, b);
  const ePoint3 axis = ePoint3{u.x, u.y, 0}.normalized();
  // Takes the part along the lean out of toward: axis (1,0) and toward (0.6,0.8) leave (0,1).
  const ePoint3 across = (toward - axis * toward.dot(axis)).normalized();
  if (!across.isZero()) collideShapeWithCylinder(across, topRim, bottomRim, f, a, b);
}

// Shoots horizontal segments from the body's axis along u and keeps the hit nearest to the axis,
// once for the middle cylinder and once for the lower cone, so a call adds at most two contacts.
// The upper cone is not probed.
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
  // A node shorter than the middle segment can lie between the two end probes; heights of its rims
  // that fall within the segment are probed too.
  for (float z : {topRim.z, bottomRim.z})
    if (std::fabs(z - m.z) <= h1 / 2) probeAt(z, r);
  auto admit = [&](eCorboContact contact, uint32_t part) {
    if (m_recording) contact.flags = (contact.flags & eCorboContact::ACTIVE) | part;
    if (admitContact(contact)) addContact(contact);
    // Set even if the contact was refused, because visitCylNode() relies on it to mark the node
    // and to send the destroy message.
    setColliderHit(true);
  };
  if (probe.found) admit(makeContactPlane(ePoint3{probe.bestNormal.x, probe.bestNormal.y, 0}.normalized(),
                                          probe.bestPoint, 0, r),
                         eCorboContact::CYLINDER);
  // Clearing found makes onHit() accept the next hit whatever bestDistance still holds from the
  // cylinder pass.
  probe.found = 0;
  probe.setReference(b0);
  const ePoint3 coneTop{b0.x, b0.y, b0.z + h0};
  probe.traceSegment(coneTop, coneTop + u * r, a, b);
  for (float z : {topRim.z, bottomRim.z})
    if (h0 != 0 && std::fabs(z - (b0.z + h0 / 2)) <= h0 / 2) {
      // The probe is as long as the cone is wide at that height: with r 0.4 and h0 0.5, a rim 0.25
      // above the tip gets 0.2.
      const ePoint3 s{b0.x, b0.y, z};
      probe.traceSegment(s, s + u * (r * (z - b0.z) / h0), a, b);
    }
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
  if (cylinderVersusSphere(m, r, m.z - h1 / 2, m.z + h1 / 2, s, rs)) {
    onNodeHit(s);
    const float d = distance2D(s, m);
    // Centres on one vertical line give no horizontal direction, so no contact is made, though the
    // gadget is still told of the touch.
    if (gadget->heroResponse() && d != 0) addContact(makeContactPlane(horizontalUnit(s, m), m, std::fabs(d - rs), r));
    gadget->setTouchedBy(eCollision::NORMAL_CONTACT, hitListener());
  }
  const float k = distance2D(m_position, s);
  if (gadget->heroResponse() && gadget->canStandOn() && k < rs) {
    // Height of the sphere's surface above its centre at m_position: radius 5 and distance 3 give
    // 4. The normal is then (3,4)/5 with z 0.8, just under COS_35, so as ordinary ground this spot
    // is of kind 2.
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
  ++theIsectStats.sphNodeTests;
  const bool destroyable = getCurrentSurface().word < 0;
  if (destroyable && !s_destroyableSphereWarned) {
    s_destroyableSphereWarned = true;
    printf("WARNING : destroyable material on eSphNode[%s]\n          some artifacts may ocurre...\n",
           node->name().c_str());
  }
  // Must come before the first part is tested, as the cached answer belongs to the sphere visited
  // before.
  m_hurtNoResponse = Cached::UNSET;
  const bool destroy = m_killerAttack >= ATTACK_PUNCH && m_killerAttack <= ATTACK_INFINITY_ROLL && destroyable;
  if (destroy) m_recording = false;
  const ePoint3 c = m_nodeTransform.pos;
  const float rho = node->radius() * std::fabs(m_nodeTransform.scale);
  const float top = c.z + rho, bottom = c.z - rho;
  const ePoint3 b0 = segmentBottom(0), b1 = segmentBottom(1), b2 = segmentBottom(2);
  const float h0 = segmentHeight(0), h1 = segmentHeight(1), h2 = segmentHeight(2);
  collideSphere(SpherePart{top, bottom, b0.x, b0.y, b0.z, h0, radiusR(), node}, c, rho);
  // The upper cone is passed upside down, from its tip with a negative height, so one routine
  // serves both cones: b2.z 1.4 and h2 0.3 become base 1.7 and height -0.3, with the wide end at
  // 1.4.
  collideSphere(SpherePart{top, bottom, b2.x, b2.y, b2.z + h2, -h2, m_shape ? m_shape->segmentRadius(1) : 0, node}, c,
                rho);
  if (top < b1.z + h1 && bottom > b1.z) {
    const ePoint3 v = b1 - c;
    const float l = v.length();
    if (l != 0 && canRespondToHurtNoResponse(node)) {
      const eCorboContact contact = makeContactPlane(v / l, b1, std::fabs(l - rho), radiusR());
      setColliderHit(true);
      if (admitContact(contact)) addContact(contact);
    }
  }
  if (colliderHit()) {
    markCurrentKind(TOUCHED);
    if (destroy) sendDestroy(hitListener(), node);
  }
  notifyHitListener(node);
  if (m_recording) {
    const float k = distance2D(m_position, c);
    if (k < rho) {
      const float e = std::sqrt(rho * rho - k * k);
      const ePoint3 p{0, 0, c.z + e - m_position.z};
      // A hit that comes from the standing test alone is subject to the sight test; one that the
      // body made earlier must not be withdrawn by it.
      const bool before = colliderHit();
      classifyContact(node, p, makePlane(ePoint3{m_position.x - c.x, m_position.y - c.y, e}.normalized(), p));
      if (!before && colliderHit()) setColliderHit(canRespondToHurtNoResponse(node));
    }
  }
  if (destroy) m_recording = true;
  return GO_ON;
}

// base is the cone's tip and u the height of its wide end, for either sign of the height. The
// first case is a sphere that spans the wide end, the second one that meets the flank or spans the
// tip.
void eCorboIA::collideSphere(const SpherePart& part, const ePoint3& c, float rho) {
  const ePoint3 axis{part.x, part.y, 0};
  const float g = distance2D(axis, c);
  const ePoint3 w = horizontalUnit(axis, c);
  const float t = part.base, h = part.height, rp = part.radius;
  const float u = t + h;
  if (part.sphereTop > u && u > part.sphereBottom) {
    if (rho + rp < g) return;
    const ePoint3 a{part.x, part.y, u};
    if (!canRespondToHurtNoResponse(part.node)) return;
    const float dz = u - c.z;
    // The sphere is cut at height u: radius 5 and dz 3 leave a half width of 4, so with its centre
    // 6 away the plane lies 2 from the axis. The case condition keeps dz below rho, so the root is
    // real.
    const eCorboContact contact = makeContactPlane(-w, a, g - std::sqrt(rho * rho - dz * dz), rp);
    setColliderHit(true);
    if (admitContact(contact)) addContact(contact);
  } else if ((part.sphereTop < u && part.sphereBottom > t) || (part.sphereTop > t && part.sphereBottom < t)) {
    const ePoint3 d{rp * w.x, rp * w.y, h};
    // Normal of the flank facing the sphere, lying in the vertical plane through the axis and c.
    // For rp and h both 0.4 on the lower cone it points outward and down at 45 degrees. f is the
    // foot of c on that flank.
    const ePoint3 p = d.cross(w).cross(d).normalized();
    const ePoint3 base{part.x, part.y, t};
    const ePoint3 f = c - p * p.dot(c - base);
    if (!((f - c).length() < rho)) return;
    const float cr = h != 0 ? (f.z - t) * rp / h : 0;
    const ePoint3 a{c.x, c.y, f.z};
    if (!canRespondToHurtNoResponse(part.node)) return;
    setColliderHit(true);
    // A negative radius means that the foot lies beyond the tip; the hit stands, but there is no
    // cone there to place a contact on.
    if (cr < 0) return;
    const float dz = f.z - c.z;
    const eCorboContact contact = makeContactPlane(w, a, std::sqrt(rho * rho - dz * dz), cr);
    if (admitContact(contact)) addContact(contact);
  } else if (!(u <= part.sphereBottom || part.sphereTop <= t + UNKNOWN_CASE_SLACK)) {
    // What is left are exact ties, such as a sphere top equal to u, since the cases above compare
    // strictly. They are logged and make no contact.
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

// ---- the cylinder traces ----

eDIACyilinderTrace::eDIACyilinderTrace(const ePoint3& start, const ePoint3& end, eCorboIA* handler, float x,
                                       float y, float z, bool destroyMode)
    : m_handler(handler), m_reference{x, y, z}, m_destroyMode(destroyMode) {
  // The trace must not stop at its first hit: classifyContact() has to see ceiling and ground
  // alike to choose among them.
  setFindAll(true);
  setSegment(start, end);
}

int eDIACyilinderTrace::onTriangleHit(const ePoint3& point, eNode* node, int32_t, const ePoint4& plane) {
  // classifyContact() expects points relative to the body's position, so the hit is taken to world
  // space and the reference subtracted; the plane's distance is rebuilt for that shifted point.
  const ePoint3 r = m_nodeTransform.transformPoint(point) - m_reference;
  const ePoint3 n = m_nodeTransform.rot.rotateVector(ePoint3{plane.x, plane.y, plane.z}).normalized();
  if (!m_destroyMode)
    m_handler->classifyContact(node, r, ePoint4{n.x, n.y, n.z, -n.dot(r)});
  else if (r.z < DESTROY_HEIGHT)
    sendDestroy(hitListener(), node);
  return GO_ON;
}

void eTraceCylinderAndGetClosest::traceSegment(const ePoint3& start, const ePoint3& end, float radius, float height) {
  // Radius and height are the node's own, unscaled sizes, so the segment is brought into the local
  // frame instead of scaling the cylinder.
  const ePoint3 s = m_worldToLocal.transformPointCopy(start);
  const ePoint3 e = m_worldToLocal.transformPointCopy(end);
  traceUprightCylinder(s, e, radius, height, [&](const ePoint3& p, const ePoint4& plane) {
    onHit(p, ePoint3{plane.x, plane.y, plane.z});
    return 0;
  });
}

void eTraceCylinderAndGetClosest::onHit(const ePoint3& point, const ePoint3& normal) {
  const ePoint3 w = m_localToWorld.transformPointCopy(point);
  // Distance is horizontal and in world space, so hits from probes at different heights and under
  // any node scale compare fairly. On a tie the earlier hit stays.
  const float m = distance2D(w, m_reference);
  if (found && !(m < bestDistance)) return;
  bestDistance = m;
  bestPoint = w;
  bestNormal = m_localToWorld.rotateVector(normal).normalized();
  found = 1;
}
