/*
 * Draws one subtree once for each tree record, under that record's placement, and simulates a
 * two-dimensional spring bend for each. innerDraw() drives the simulation: it computes the wind,
 * feeds a running push into the pushed tree's velocity, steps each bend and draws the trees that
 * pass the sphere test. pushTree() only records the push, which later draws apply. rebuild()
 * prepares a changed model: it measures the height, optionally flattens the meshes, refreshes the
 * bounds and sets up the collision cylinder. m_template, the bound of a single unplaced tree, is
 * shared by culling, bounding and the box.
 */
#include "engine/geometry/Forest.h"

#include <cmath>
#include <numbers>

#include "core/lang/ClassTable.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/render/BendOSM.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/LightControl.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/physics/IsectAction.h"

E_IMPLEMENT_TABLE_CLASS(eForest, eForest, nullptr)

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr float WIND_PERIOD = 50;
constexpr float WIND_SCALE = 0.3f;
constexpr float WIND_SWAY = 0.7f;
constexpr float GUST_SCALE = 0.25f;
constexpr float BEND_DAMPING_RATE = 0.1f;
constexpr float BEND_STIFFNESS = 0.1f;  // 1 / 10

// The vector in the tree's frame: turned by the inverse of its rotation.
ePoint3 intoTreeFrame(const eForestTree& tree, const ePoint3& v) { return tree.rotation.inverse().rotateVector(v); }

}  // namespace

eRefPtr<eNode> loadForestModel(const eString& name) {
  eRefPtr<eRefCounter> object = eResourceStorage::instance().getObject(name, &loadObjectsResource);
  // A name that yields no object and one that yields something other than a node both give a null
  // reference.
  if (!object || !object->isKindOf<eNode>()) return eRefPtr<eNode>();
  return eRefPtr<eNode>(static_cast<eNode*>(object.get()));
}

eForest::eForest() = default;

eForest::~eForest() { m_trees.freeStorage(); }

float eForest::sceneTime() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().outerTime() : 0;
}

float eForest::sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 0;
}

// One cycle lasts 2 * PI * WIND_PERIOD, about 314 time units. The gust term is 0 at both ends of
// its window, so the curve has no jump. At phi = PI / 6 the result is 0.3 * 0.35 = 0.105; at PI /
// 2 the gust is -0.5 and the result 0.3 * (0.7 - 0.5) = 0.06.
float eForest::windStrength(float t) {
  const float phi = std::fmod(t / WIND_PERIOD, 2 * PI);
  float gust = 0;
  if (phi > PI / 6 && phi < 5 * PI / 6) gust = GUST_SCALE * (std::cos(3 * (phi - PI / 6)) - 1);
  return WIND_SCALE * (WIND_SWAY * std::sin(phi) + gust);
}

// Puts the tree at the spring's rest position for this wind, the same target stepBend() pulls
// towards, with no velocity left over.
void eForest::resetBend(eForestTree& tree, const ePoint3& wind) {
  const ePoint3 v = intoTreeFrame(tree, wind);
  tree.bendYaw = std::atan2(v.y, v.x);
  tree.bendTheta = std::sqrt(v.x * v.x + v.y * v.y);
  tree._velX = 0;
  tree._velY = 0;
}

// Treats the bend as the vector (c, d) with length bendTheta and direction bendYaw. The distance
// to the wind vector accelerates it, damping shrinks the old velocity, and the new velocity then
// moves the bend. Working in x and y avoids trouble where the yaw wraps round.
void eForest::stepBend(eForestTree& tree, const ePoint3& wind, float dt, float damping) {
  const ePoint3 v = intoTreeFrame(tree, wind);
  const float c = tree.bendTheta * std::cos(tree.bendYaw);
  const float d = tree.bendTheta * std::sin(tree.bendYaw);
  tree._velX = (v.x - c) * dt * BEND_STIFFNESS + tree._velX * damping;
  tree._velY = (v.y - d) * dt * BEND_STIFFNESS + tree._velY * damping;
  const float x = c + dt * tree._velX;
  const float y = d + dt * tree._velY;
  tree.bendYaw = std::atan2(y, x);
  tree.bendTheta = std::sqrt(x * x + y * y);
}

void eForest::setNumTrees(int n) {
  if (n < 0) n = 0;
  while (m_trees.count() > n) m_trees.removeOrdered(m_trees.count() - 1);
  m_trees.setCapacity(n);
  while (m_trees.count() < n) m_trees.append(eForestTree());
  // Both point into the tree array, where a resize can move or remove the tree they name.
  m_pushed = nullptr;
  m_lastPushed = nullptr;
  invalidateBound();
}

// The caller may move the tree through the returned reference, so the bound is dropped beforehand.
eForestTree& eForest::getTree(int i) {
  invalidateBound();
  return m_trees[i];
}

void eForest::pushTree(int i, const ePoint3& worldPoint) {
  if (i < 0 || i >= m_trees.count()) return;
  const float now = sceneTime();
  // NO_PUSH_TIME lies so far below ordinary scene times that the first push passes; later ones
  // must wait out PUSH_INTERVAL.
  if (!(now > m_lastPushTime + PUSH_INTERVAL)) return;
  eForestTree& tree = m_trees[i];
  const ePoint3 local = tree.srp().inverse().transformPoint(worldPoint);
  if (local.z < 0 || local.z >= m_height) return;
  const float d = std::sqrt(local.x * local.x + local.y * local.y);
  // A hit exactly on the trunk axis has no direction away from it; dividing by d would give NaN,
  // so such a push has no effect.
  if (d > 0) {
    m_pushDirection[0] = -local.x / d;
    m_pushDirection[1] = -local.y / d;
  } else {
    m_pushDirection[0] = m_pushDirection[1] = 0;
  }
  m_pushProgress = 0;
  m_pushed = &tree;
  m_lastPushed = &tree;
  m_lastPushTime = now;
}

void eForest::stepPush(float now) {
  if (!m_pushed) return;
  const float s = now - m_lastPushTime;
  // Adds only the part of the push that built up since the last call, so the total does not depend
  // on the frame rate. Calls at s = 0.4 and s = 1.2 add 0.5 * 0.4 = 0.2 and 0.5 * (1 - 0.4) = 0.3,
  // together PUSH_STRENGTH.
  const float grow = PUSH_STRENGTH * (std::fmin(s, PUSH_DURATION) - m_pushProgress);
  m_pushed->_velX += m_pushDirection[0] * grow;
  m_pushed->_velY += m_pushDirection[1] * grow;
  m_pushProgress = s;
  if (s > PUSH_DURATION) m_pushed = nullptr;
}

void eForest::innerDraw(eDrawContext& ctx) {
  if (childCount() == 0) {
    eGroup::innerDraw(ctx);
    return;
  }
  // Called for its side effect: recomputing a stale bound also refreshes m_template, which the
  // culling test below reads.
  getBound();
  const ePoint3 wind{0, windStrength(ctx.currentTime), 0};
  // After a gap in drawing the old bends are out of date, so the trees start at rest in the
  // present wind. With the last wind frame 10, frame 11 carries on and frame 12 resets.
  if (m_lastWindFrame < ctx.frameNumber - 1)
    for (eForestTree& tree : m_trees) resetBend(tree, wind);
  m_lastWindFrame = ctx.frameNumber;
  if (ctx.passFilter & DRAW_PASS_BITS & ~PASS_NO_BEND) stepPush(sceneTime());

  const bool lit = ctx.lightingOn;
  if (lit) ctx.setLighting(false);
  ctx.loadTransform();
  const bool bend = !(ctx.passFilter & PASS_NO_BEND);
  if (!bend && m_collisionNode)
    if (eNode* above = m_collisionNode->parent(); above && above->isKindOf<eTransform>())
      static_cast<eTransform*>(above)->setSRP(eSRP::identity());
  if (bend) {
    // The program is set up by the first draw, when a GL context surely exists.
    if (!m_bendChecked) initBendProgram();
    m_bendChecked = true;
    float offset[3];
    for (int i = 0; i < 3; ++i) offset[i] = lightAddColor[i] + treeLightOffset[i];
    setForestLightDefaults(ctx);
    setForestLights(m_bendLighting, offset, ctx);
    bindBendProgram();
  }

  const float dt = sceneStep();
  const float damping = std::exp(-BEND_DAMPING_RATE * dt);
  for (eForestTree& tree : m_trees) {
    ctx.matrixStack.push();
    ctx.matrixStack.multiplySRP(tree.srp());
    const bool visible = (ctx.testSphere(m_template.centre, m_template.radius) & eObserver::CULL_MASK) != 0;
    // Culled trees are stepped too, so one that comes into view already has a current bend.
    stepBend(tree, wind, dt, damping);
    if (visible) {
      ctx.loadMatrixStackTop();
      if (bend) {
        setBend(ctx, tree.bendTheta, tree.bendYaw, m_height);
        setBendLightColors(tree.ambient, tree.diffuse, treeLightScale);
      }
      if (ctx.forestAxes) ctx.drawDebugAxes(DEBUG_AXES_LENGTH);
      eGroup::innerDraw(ctx);
    }
    ctx.matrixStack.pop();
  }
  if (bend) unbindBendProgram();
  // The loop may have loaded a single tree's matrix, so later drawing must not take the node's own
  // transform as still loaded.
  ctx.invalidateLoadedTransform();
  if (lit) ctx.setLighting(true);
}

void eForest::computeBound() {
  eGroup::computeBound();
  // Saved before setCompareBound-style replacement below: at this point the bound covers one
  // unplaced tree, and afterwards it covers the whole forest.
  m_template = boundAsIs();
  if (m_template.radius < 0 || m_trees.count() == 0) return;
  eBox3 box = eBox3::empty();
  for (const eForestTree& tree : m_trees)
    box.extendBySphere({tree.srp().transformPoint(m_template.centre), std::fabs(tree.scale) * m_template.radius});
  // The box over all tree spheres supplies the starting centre, and the sphere then grows from
  // radius 0 until it takes in each tree. The absolute scale keeps the radius positive for
  // mirrored trees.
  eSphere bound{box.getCenter(), 0};
  for (const eForestTree& tree : m_trees)
    bound.extend({tree.srp().transformPoint(m_template.centre), std::fabs(tree.scale) * m_template.radius});
  setBoundSphere(bound);
}

void eForest::restart(eAnimate* anim) {
  eGroup::restart(anim);
  m_lastPushTime = NO_PUSH_TIME;
  m_pushed = nullptr;
  m_pushDirection[0] = m_pushDirection[1] = 0;
  m_pushProgress = 0;
  m_lastPushed = nullptr;
  // windStrength(0) is 0, so the trees restart upright.
  const ePoint3 calm{0, windStrength(0), 0};
  for (eForestTree& tree : m_trees) resetBend(tree, calm);
  m_lastWindFrame = 0;
}

void eForest::rebuild(bool skipFlattening) {
  m_height = eBendOSM::computeHeight(this);
  if (!skipFlattening) {
    if (eNode* actor = findNodeOfType(this, &eClassTable::record(eClassRow::Actor)); actor && actor != this)
      actor->detach();
    if (forestFlattenHook) forestFlattenHook(this);
  }

  invalidateBound();
  getBound();
  eBox3 box = eBox3::empty();
  for (const eForestTree& tree : m_trees)
    box.extendBySphere({tree.srp().transformPoint(m_template.centre), std::fabs(tree.scale) * m_template.radius});
  if (!box.isEmpty())
    setALBox(new eALBox(this, eALBoxCoords{{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}}));

  eNode* cylinder = findNodeOfType(this, eCylNode::staticTypeInfo());
  if (cylinder) {
    cylinder->setALBox(nullptr);
    if (eGroup* above = cylinder->parent(); above && above != this && above->isKindOf<eTransform>()) {
      // Detaching can drop the last reference to the transform; this one keeps it alive until it
      // is attached directly under the forest.
      eRefPtr<eGroup> keep(above);
      above->detach();
      attachChild(above);
    }
  } else {
    auto* made = new eCylNode;
    made->setSize(CYLINDER_RADIUS_FACTOR * m_height, m_height);
    made->setCollisionMask(0);
    auto* xform = new eTransform(COLLISION_XFORM_NAME, nullptr);
    attachChild(xform);
    xform->attachChild(made);
    cylinder = made;
  }
  m_collisionNode = cylinder;
  // Read before collision is turned off for the subtree and put back afterwards, so the cylinder
  // keeps its own mask; a cylinder made here keeps 0.
  const uint16_t mask = cylinder->collisionMask();
  // The forest keeps the box just made: the broad phase finds the trees through it.
  turnCollisionOff(this, true, false);
  cylinder->setCollisionMask(mask);
}

E_ISECT_ACCEPT int eForest::acceptIsect(eIsectAction& action) { return action.visitForest(this); }
