/*
 * Breaks an actor's model into pieces that fly, bounce, spin and fade, and puts them back on
 * restart. begin walks the model once to fill the piece, part and skin lists and creates a detach
 * transform, disabled at first. Messages enable that transform and launch pieces, which move below
 * it with their world placement kept. postUpdate steps the launched pieces while the transform is
 * enabled and disables it once none is active, so its ENABLED flag is the switch of the whole
 * simulation.
 */
#include "effects/transformsExplosion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/OneShaft.h"
#include "effects/electricity.h"
#include "engine/gadgets/Anim.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/material/Texture.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eTransformExplosion, eTransformExplosion, &eTransformExplosion::handleClassMsg)

namespace {
// 65536 / 360: 90 degrees make 16384 steps.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
// A quarter of pi, so a circle launch strays by up to 45 degrees from its even share.
constexpr float CIRCLE_JITTER = 0.25f * float(M_PI);
constexpr float CIRCLE_SPREAD = 0.4f;
constexpr float CIRCLE_RISE = 0.5f, CIRCLE_RISE_BASE = 3;
constexpr float LIFT_SPREAD = 0.2f, LIFT_BASE = 0.5f;
constexpr float MENHIR_AWAY = 0.1f, MENHIR_JITTER = 0.6f, MENHIR_DOWN_DAMPING = 0.333f;
constexpr float AIR_DRAG = 0.0025f, ODD_PIECE_DRAG = 0.9f;
constexpr float SPIN_PER_SPEED = 0.4f;
constexpr float SHAFT_AMPLITUDE_SPREAD = 16, SHAFT_AMPLITUDE_BASE = 35;
constexpr float SHAFT_TIME_SPREAD = 10, SHAFT_TIME_BASE = 5;

// The shared query of every explosion's flight.
eSphereResponseIA& sphereQuery() {
  static eSphereResponseIA s_query;
  return s_query;
}

// Builds the pieces and the skin and part lists over a model.
struct PrepareLinks : eTraverseAction {
  eArray<eRefPtr<ePhysicInfo>>* pieces = nullptr;
  eArray<eNode*>* partNodes = nullptr;
  eArray<eNode*>* skinNodes = nullptr;
  eString partPrefix;
  eString skinPrefix;
  bool autoBuildXforms = false;

  // Matches the class itself; a derived class does not count.
  static bool isExactly(const eNode* node, eClassRow row) { return node->getTypeInfo() == &eClassTable::record(row); }

  // Records what restart needs to put the node back: its parent, controller and local placement.
  // explodePiece saves the placement again at launch.
  void addPiece(eTransform* node, eGroup* home, eSRPCtrl* ctrl) {
    eRefPtr<ePhysicInfo> piece(new ePhysicInfo);
    piece->node = node;
    piece->homeParent = home;
    piece->savedController = ctrl;
    piece->savedLocalSRP = node->local();
    pieces->append(piece);
  }

  int visit(eNode* node) override {
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    auto* group = static_cast<eGroup*>(node);
    for (int i = 0; i < group->childCount(); ++i) {
      eNode* child = group->child(i);
      // Existing transforms become pieces only without autoBuildXforms, and not when they hang
      // directly below an Actor.
      if (!group->isKindOf<Actor>() && !autoBuildXforms && isExactly(child, eClassRow::eTransform)) {
        auto* xform = static_cast<eTransform*>(child);
        addPiece(xform, group, xform->getCtrl());
      }
      if (!isExactly(child, eClassRow::eTriMesh)) continue;
      if (child->name().startsWith(partPrefix)) {
        // Once the walk reaches a transform built below, it finds the mesh just wrapped as its
        // child. Without this test that mesh would be wrapped again.
        if (autoBuildXforms && partNodes->indexOf(child) >= 0) continue;
        partNodes->append(child);
        if (autoBuildXforms) {
          eRefPtr<eNode> keep(child);
          auto* xform = new eTransform(AUTO_XFORM_NAME, nullptr);
          eRefPtr<eTransform> keepXform(xform);
          // Read while the mesh is still in the group, so that the new transform takes over the
          // mesh's slot and the siblings keep their order.
          const int index = group->indexOfChild(child);
          xform->attachChild(child);
          group->attachChild(xform, index);
          addPiece(xform, group, nullptr);
        }
      } else if (child->name().startsWith(skinPrefix)) {
        skinNodes->append(child);
      }
    }
    return CONTINUE;
  }
  static constexpr const char* AUTO_XFORM_NAME = eTransformExplosion::AUTO_XFORM;
};

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// Turns a world placement into one local to space, which has to be the node's parent for the
// result to hold. Without a space the world placement is used as the local one.
void setWorld(eTransform* node, const eSRP& world, const eTransform* space) {
  eSRP local = world;
  if (space) local.multiplyInverse(worldSRPOf(space));
  node->setSRP(local);
  node->invalidateBound();
}
}  // namespace

ePhysicInfo::ePhysicInfo() {
  const float z = randomFloat01();
  const float y = randomFloat01();
  const float x = randomFloat01();
  // The three components are not negative, so the first spin axis lies in the positive octant; a
  // hit replaces it later. The start rotation has angle 0 and turns nothing.
  spinAxis = ePoint3{x, y, z}.normalized();
  startRotation.setAxisAngleVec(spinAxis, 0);
}

void ePhysicInfo::fade(float amount) {
  if (!touched) return;
  fadeValue = std::max(fadeValue - amount, 0.0f);
  // Twice the fade value: 1 gives 2, 0.5 gives 1 and 0.25 gives 0.5, so the alpha handed over
  // drops below 1 only in the second half of the fade.
  if (node) node->setAlpha(2 * fadeValue);
}

eTransformExplosion::eTransformExplosion() = default;
// Leaves the update list here too, so that a gadget destroyed without end is not called by it.
eTransformExplosion::~eTransformExplosion() { m_updates.leave(this); }

int eTransformExplosion::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    using T = eTransformExplosion;
    e->enumMessage("activate", nullptr);
    e->enumMessage("detachXform", eTransform::staticTypeInfo());
    e->enumMessage("restartHierarchy", nullptr);
    e->enumStringProp("hierarchyRoot", offsetof(T, hierarchyRoot), "");
    e->enumStringProp("skinName", offsetof(T, skinName), "?????");
    e->enumStringProp("partsPrefix", offsetof(T, partsPrefix), "??????");
    e->enumBoolProp("useShaft", offsetof(T, useShaft), false);
    e->enumFloatProp("dumpFactor", offsetof(T, dumpFactor), 0.4f);
    e->enumFloatProp("gravityFactor", offsetof(T, gravityFactor), 5);
    e->enumFloatProp("power", offsetof(T, power), 35);
    e->enumFloatProp("rotationFactor", offsetof(T, rotationFactor), 2);
    e->enumFloatProp("blendTime", offsetof(T, blendTime), 10);
    e->enumFloatProp("partSize", offsetof(T, partSize), 32);
    e->enumBoolProp("menhirParamters", offsetof(T, menhirParamters), false);
    e->enumBoolProp("autoBuildXforms", offsetof(T, autoBuildXforms), false);
    e->enumBoolProp("explodeOnCircle", offsetof(T, explodeOnCircle), false);
    e->enumBoolProp("canHideSkin", offsetof(T, canHideSkin), true);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eTransformExplosion*>(object);
  // The detach transform exists only after begin; until then the messages below go to the default
  // handler.
  if (!g || !g->m_detachXform) return defaultClassHandler(object, msg);
  if (msg->is("restartHierarchy")) {
    g->restart();
    g->m_detachXform->clearFlags(eNode::ENABLED);
    return 1;
  }
  if (msg->is("activate")) {
    g->m_detachXform->setFlags(eNode::ENABLED);
    // The parts appear as the skin goes; restart does the reverse.
    for (eNode* n : g->m_partNodes) n->setFlags(eNode::ENABLED);
    if (g->canHideSkin)
      for (eNode* n : g->m_skinNodes) n->clearFlags(eNode::ENABLED);
    g->explodeAll();
    return 1;
  }
  if (msg->is("detachXform")) {
    g->m_detachXform->setFlags(eNode::ENABLED);
    // Launches the piece whose node came with the message, unless it was launched already. An
    // unknown transform or a missing payload launches nothing.
    if (eTransform* x = payloadAs<eTransform>(msg))
      for (const eRefPtr<ePhysicInfo>& p : g->m_pieces)
        if (p->node == x && !p->flying && !p->exploded) {
          g->explodePiece(p.get());
          break;
        }
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eTransformExplosion::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const Gadget* anim = actor->findGadget(Anim::staticTypeInfo());
  const eString prefix = anim ? static_cast<const Anim*>(anim)->prefix() : eString();
  PrepareLinks links;
  links.pieces = &m_pieces;
  links.partNodes = &m_partNodes;
  links.skinNodes = &m_skinNodes;
  // Part and skin names are looked up with the Anim gadget's prefix in front, if the actor has
  // such a gadget.
  links.partPrefix = prefix + partsPrefix;
  links.skinPrefix = prefix + skinName;
  links.autoBuildXforms = autoBuildXforms;
  eNode* root = actor;
  if (!hierarchyRoot.isEmpty()) {
    root = findNode(actor, hierarchyRoot);
    if (!root) eFatal("Cannot find %s node in actor %s", hierarchyRoot.c_str(), actor->name().c_str());
  }
  root->accept(links);
  eScene* scene = eScene::current();
  // The environment is found by name, so several explosions in a scene share one; each adds its
  // own transform below it. Without a scene the transform hangs below the actor.
  eNode* env = scene ? findNode(scene, DETACH_ENVIRONMENT) : nullptr;
  if (env && env->isKindOf<eEnvironment>()) {
    m_detachEnv = static_cast<eEnvironment*>(env);
  } else if (scene) {
    m_detachEnv = new eEnvironment(DETACH_ENVIRONMENT);
    scene->attachChild(m_detachEnv);
  }
  m_detachXform = new eTransform(eString(DETACH_PREFIX) + actor->name(), nullptr);
  if (m_detachEnv)
    m_detachEnv->attachChild(m_detachXform);
  else
    actor->attachChild(m_detachXform);
  m_detachXform->clearFlags(eNode::ENABLED);
  if (useShaft) createShafts();
  m_updates.join(this);
}

void eTransformExplosion::createShafts() {
  eScene* scene = eScene::current();
  eNode* found = scene ? findNode(scene, SHAFTS_GROUP) : nullptr;
  if (found && found->isKindOf<eGroup>()) {
    m_shaftsGroup = static_cast<eGroup*>(found);
  } else if (scene) {
    m_shaftsGroup = new eGroup(SHAFTS_GROUP, nullptr);
    scene->attachChild(m_shaftsGroup);
  }
  eRefPtr<eRefCounter> sparks = eResourceStorage::instance().getObject(SPARKS_ARCHIVE, &loadParticleResource);
  // Stays null if the resource is missing or is no node; the shafts are then initialised without a
  // prototype.
  eNode* prototype = sparks && sparks->isKindOf<eNode>() ? static_cast<eNode*>(sparks.get()) : nullptr;
  eRefPtr<eMaterial> material = sharedImageMaterial(SHAFT_IMAGE, twoSidedBlendFlags(eMaterial::TM_ADDITIVE));
  if (eTexture* texture = material->layer(0)) {
    texture->setFlags((texture->flags() | eTexture::NO_MIPMAPS) & ~eTexture::LINEAR_MAG);
    if (texture->bitmap()) texture->bitmap()->setNoMipmaps(true);
  }
  for (int i = 0; i < SHAFT_COUNT; ++i) {
    eRefPtr<eOneShaft> shaft(new eOneShaft);
    m_shafts.append(shaft);
    shaft->init(material.get(), prototype, SHAFT_SEGMENTS, m_shaftsGroup);
    // Gives an amplitude from 35 to 51.
    shaft->modifier()->setAmplitude(randomFloat01() * SHAFT_AMPLITUDE_SPREAD + SHAFT_AMPLITUDE_BASE);
  }
}

void eTransformExplosion::explodeAll() {
  if (useShaft) {
    if (!theGadgetHost().getHero()) return;
    const int n = m_pieces.count();
    if (n > 0)
      for (int i = 0; i < EXPLOSION_SHAFTS && i < m_shafts.count(); ++i) {
        const float f1 = randomFloat01(), f2 = randomFloat01();
        // The cap keeps a random value of 1 inside the list: with 8 pieces, 1.0 gives 8 and is cut
        // to 7, while 0.5 gives 4.
        const int a = std::min(int(f2 * float(n)), n - 1), b = std::min(int(f1 * float(n)), n - 1);
        // A shaft needs two different nodes that are still in place; otherwise it is not started
        // this time.
        if (m_pieces[a]->exploded || m_pieces[b]->exploded || m_pieces[a]->node == m_pieces[b]->node) continue;
        m_shafts[i]->setSource(m_pieces[b]->node);
        m_shafts[i]->aimAtNode(m_pieces[a]->node);
        m_shafts[i]->start(randomFloat01() * SHAFT_TIME_SPREAD + SHAFT_TIME_BASE);
      }
  }
  // The launches come after the shafts, since explodePiece sets the exploded flag that would rule
  // out the pairs above.
  for (const eRefPtr<ePhysicInfo>& p : m_pieces)
    if (!p->flying && !p->exploded) explodePiece(p.get());
}

void eTransformExplosion::explodePiece(ePhysicInfo* p) {
  if (p->exploded || !m_detachXform) return;
  const Actor* hero = theGadgetHost().getHero();
  eTransform* n = p->node;
  // Taken before the controller and the parent change, because setWorld below restores exactly
  // this placement under the new parent.
  const eSRP world = worldSRPOf(n);
  p->startRotation = world.rot;
  p->savedLocalSRP = n->local();
  // Without its controller the node follows only the placement that stepPiece writes; restart
  // gives the controller back.
  n->setCtrl(nullptr);
  eRefPtr<eNode> keep(n);
  n->attachTo(m_detachXform);
  setWorld(n, world, m_detachXform);
  if (explodeOnCircle) {
    const float count = float(m_pieces.count());
    const float r1 = randomFloat01();
    // Spreads the launches evenly around the circle: with 8 pieces the third one (launch count 2)
    // gets 90 degrees plus the jitter.
    const float angle = float(m_launchCount) * 2 * float(M_PI) / count + r1 * CIRCLE_JITTER;
    const float r2 = randomFloat01(), r3 = randomFloat01(), r4 = randomFloat01();
    // Upwards dominates: z lies between 3 and 3.5, while x and y stay between -0.4 and 0.8. With a
    // power of 35 the piece rises at 105 to 122.5.
    const ePoint3 v{std::cos(angle) * CIRCLE_SPREAD + r2 * CIRCLE_SPREAD,
                    std::sin(angle) * CIRCLE_SPREAD + r3 * CIRCLE_SPREAD, r4 * CIRCLE_RISE + CIRCLE_RISE_BASE};
    ++m_launchCount;
    p->velocity = v * power;
  } else {
    // Without a hero the pieces fly away from the owner's centre.
    const ePoint3 from = hero ? worldPositionOf(hero) : worldPositionOf(owner());
    ePoint3 d = world.pos - from;
    d.z = 0;
    d.normalize();
    // Added to a horizontal unit vector, a lift of 0.5 to 0.7 makes the launch climb at about 27
    // to 35 degrees.
    d.z = randomFloat01() * LIFT_SPREAD + LIFT_BASE;
    d.normalize();
    if (menhirParamters) {
      ePoint3 f = worldSRPOf(owner()).rot.rotateVector({0, -1, 0});
      if (f.z < 0) f.z *= MENHIR_DOWN_DAMPING;
      const float j1 = randomFloat01() * MENHIR_JITTER - MENHIR_JITTER / 2;
      const float j2 = randomFloat01() * MENHIR_JITTER - MENHIR_JITTER / 2;
      // Here power scales the jitter and the owner's tilt, not the direction away, which adds only
      // a tenth of a unit. With a power of 35 the sideways jitter reaches 10.5 either way.
      p->velocity = {MENHIR_AWAY * d.x + power * j1, MENHIR_AWAY * d.y + power * j2, MENHIR_AWAY * d.z + power * f.z};
    } else {
      p->velocity = d * power;
    }
  }
  // Full fade value and no touch yet: the piece stays opaque until its first hit or until it falls
  // below the limit.
  p->fadeValue = 1;
  p->flying = true;
  p->exploded = true;
  p->touched = false;
  n->setAlpha(1);
}

void eTransformExplosion::stepPiece(ePhysicInfo* p, int index, float dt) {
  eTransform* n = p->node;
  if (explodeOnCircle) {
    const float f = index % 2 ? ODD_PIECE_DRAG : 1.0f;
    const float s = p->velocity.length();
    // Drag grows with the square of the speed: at 100 an even piece is slowed by 25 and an odd one
    // by 22.5, which pulls neighbours apart. Gravity is part of this sum, so the later gravity
    // step is left to the other mode.
    const ePoint3 a = p->velocity.normalized() * (-(f * AIR_DRAG) * s * s) + ePoint3{0, 0, -gravityFactor};
    p->velocity = p->velocity + a * dt;
  }
  const eSRP world = worldSRPOf(n);
  ePoint3 q = world.pos + p->velocity * dt;
  ePoint3 d{0, 0, 0};
  Actor* actor = owner();
  if (actor && actor->getALBox()) {
    eSphereResponseIA& query = sphereQuery();
    // Tests the place the piece is about to take, not the one it has; the displacement then pushes
    // the sphere out of what it hit. Without a collision box the piece flies on freely.
    query.beginQuery(partSize, q.x, q.y, q.z);
    query.setHitListener(actor);
    query.setReferenceDirection((p->velocity * dt).normalized());
    query.setExcludeMask(EXCLUDED_COLLIDERS);
    query.traverseColliders(*actor->getALBox());
    query.resolveContacts();
    d = query.getDisplacement();
    q = q + d;
  }
  if (d.length() > HIT_THRESHOLD) {
    p->touched = true;
    const ePoint3 normal = d.normalized();
    const ePoint3 w = p->velocity.normalized();
    // The new axis is perpendicular to both travel and normal. The present rotation becomes the
    // start and the angle returns to 0, so the piece changes its spin without a visible jump.
    p->spinAxis = w.cross(normal).normalized();
    p->startRotation = world.rot;
    p->spinAngle = 0;
    // Mirrors the velocity at the contact plane.
    p->velocity = p->velocity - normal * (2 * p->velocity.dot(normal));
    const float c = p->velocity.normalized().dot(normal);
    // The loss depends on the angle of the bounce. With a dumpFactor of 0.4, a head-on hit (c = 1)
    // keeps 0.4 of the speed and a grazing one (c near 0) about 0.6.
    p->velocity = p->velocity * (((1 - c) * 0.5f + 1) * dumpFactor);
    if (dt > p->velocity.length() || p->fadeValue < FADED) p->flying = false;
  }
  // Time fades a piece only after its first touch. With a blendTime of 10 the fade value is 0.5
  // after 5 units of time, and 0 after 10.
  if (blendTime > 0 && p->touched) {
    p->fadeValue = std::max(p->fadeValue - dt / blendTime, 0.0f);
    n->setAlpha(2 * p->fadeValue);
  }
  if (!explodeOnCircle) p->velocity.z -= gravityFactor * dt;
  if (p->velocity.z < FALL_LIMIT) {
    p->flying = false;
    p->touched = true;
    // The fade value is at most 1 after launch, so this brings it to 0 and hides the piece at
    // once.
    p->fadeValue = std::max(p->fadeValue - 1, 0.0f);
    n->setAlpha(2 * p->fadeValue);
  }
  const float omega = clampf(p->velocity.length() * SPIN_PER_SPEED, MIN_SPIN, MAX_SPIN);
  const ePoint3 u = p->spinAxis.normalized();
  const float units = p->spinAngle * DEGREES_TO_ANGLE16;
  // Converting a float outside the 32-bit range is undefined, so such an angle counts as 0.
  const int32_t angle = units > -2147483648.0f && units < 2147483648.0f ? int32_t(units) : 0;
  eQuat spin;
  spin.setAxisAngle16(u, angle);
  eQuat r;
  r.setProduct(p->startRotation, spin);
  // The angle grows after its use, so the step of a hit still shows the rotation the piece had at
  // impact.
  p->spinAngle += rotationFactor * omega * 2 * dt;
  setWorld(n, eSRP{r, q, world.scale}, m_detachXform);
}

void eTransformExplosion::postUpdate() {
  if (!m_detachXform || !m_detachXform->hasFlags(eNode::ENABLED)) return;
  const float dt = sceneAnimStep();
  if (useShaft)
    for (int i = 0; i < UPDATED_SHAFTS && i < m_shafts.count(); ++i) m_shafts[i]->update(dt);
  int active = 0;
  for (int i = 0; i < m_pieces.count(); ++i) {
    ePhysicInfo* p = m_pieces[i].get();
    // A piece that has stopped flying is stepped on until it has faded, so that it does not stay
    // half transparent.
    if (!p->exploded || (!p->flying && p->fadeValue < FADED)) continue;
    ++active;
    stepPiece(p, i, dt);
  }
  // Also ends the shaft updates, as they run only while the transform is enabled.
  if (active == 0) m_detachXform->clearFlags(eNode::ENABLED);
}

void eTransformExplosion::restart() {
  Gadget::restart();
  // The next circle launch starts at angle 0 again.
  m_launchCount = 0;
  for (const eRefPtr<ePhysicInfo>& p : m_pieces) {
    eTransform* n = p->node;
    n->setCtrl(p->savedController.get());
    // The saved values are local to the home parent, which the node rejoins below. A piece that
    // was not launched since begin returns to the placement recorded there.
    n->setScale(p->savedLocalSRP.scale);
    n->invalidateBound();
    n->setRotation(p->savedLocalSRP.rot);
    n->invalidateBound();
    n->setPosition(p->savedLocalSRP.pos);
    n->invalidateBound();
    eRefPtr<eNode> keep(n);
    if (p->homeParent) n->attachTo(p->homeParent);
    n->setAlpha(1);
    p->flying = false;
    // Lets the piece be launched again; both launching messages pass over exploded pieces.
    p->exploded = false;
  }
  for (eNode* node : m_partNodes) node->clearFlags(eNode::ENABLED);
  for (eNode* node : m_skinNodes) node->setFlags(eNode::ENABLED);
}

void eTransformExplosion::end() {
  // Leaves the list before the base class ends, so that no update reaches an ended gadget.
  m_updates.leave(this);
  Gadget::end();
}
