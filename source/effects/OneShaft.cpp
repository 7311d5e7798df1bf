/*
 * Runs one electric beam from a source node to a target node or a fixed point. The countdown set
 * by start drives it: while time is left, update follows both ends, refits the bound and fades the
 * alpha; afterwards it hides the mesh, lets the sparks linger and parks the countdown at IDLE.
 * init must come first, since aiming, starting and updating use the mesh, modifier and sparks
 * transform without a null check.
 */
#include "effects/OneShaft.h"

#include <algorithm>

#include "core/lang/Cloner.h"
#include "effects/effectHelpers.h"
#include "effects/electricity.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"

namespace {
constexpr uint32_t EFFECT_MESH_FLAG = 0x20;
constexpr int BEAM_STRIPS = eShaftElectricityModyfier::BEAM_STRIPS;

eBox3 boxAround(const ePoint3& a, const ePoint3& b, float margin) {
  // The margin gives even a beam along one axis a box with volume: (0,0,0) and (100,0,0) with
  // margin 64 give (-64,-64,-64) to (164,64,64).
  return {{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::min(a.z, b.z) - margin},
          {std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin, std::max(a.z, b.z) + margin}};
}
}  // namespace

eOneShaft::eOneShaft() = default;
eOneShaft::~eOneShaft() = default;

void eOneShaft::init(eMaterial* material, eNode* sparksPrototype, int segments, eGroup* group) {
  m_modifier = new eShaftElectricityModyfier;
  m_mesh = new eTriMesh;
  m_group = group;
  m_mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  m_mesh->clearFlags(eNode::SHOWN);
  m_mesh->setMaterial(material);
  m_mesh->setFlags(EFFECT_MESH_FLAG);
  m_mesh->setStaticBound(true);
  m_mesh->setALBox(nullptr);
  m_mesh->setName("Shaft");
  m_mesh->clearFlags(eNode::UPDATABLE | eNode::SHOWN);
  setBeamBound({-1, -1, -1}, {1, 1, 1});
  if (group) group->attachChild(m_mesh.get());
  const ePoint4 corner{1, 1, 1, 1};
  m_modifier->setup(m_mesh.get(), segments, nullptr, INITIAL_AMPLITUDE, INITIAL_WIDTH, corner, corner, BEAM_STRIPS);
  m_remaining = 0;
  m_modifier->frequency = eShaftElectricityModyfier::DEFAULT_FREQUENCY;
  m_modifier->lateralMode = false;
  fade = DEFAULT_FADE;
  if (sparksPrototype) {
    Cloner cloner;
    m_sparks = cloner.cloneAs(sparksPrototype);
    beginScene(m_sparks.get());
    prepareSceneForDrawing(m_sparks.get());
    m_sparks->setFlags(eNode::NOT_COMMITTED);
  }
  m_sparksTransform = new eTransform;
  if (group) group->attachChild(m_sparksTransform.get());
  if (m_sparks) m_sparksTransform->attachChild(m_sparks.get());
  m_sparksTransform->clearFlags(eNode::UPDATABLE);
}

void eOneShaft::restartSparks() {
  if (m_sparks) restartThenPlayEmitters(m_sparks.get());
}

void eOneShaft::aimAtNode(eNode* node) {
  m_targetNode = node;
  // Below a target group the sparks move along with it, and position zero puts them at its origin.
  if (node && node->isKindOf<eGroup>()) static_cast<eGroup*>(node)->attachChild(m_sparksTransform.get());
  m_sparksTransform->setPosition({0, 0, 0});
  m_sparksTransform->invalidateBound();
  m_sparksTransform->setScale(NODE_SPARKS_SCALE);
  m_sparksTransform->invalidateBound();
  m_sparksTransform->setFlags(eNode::UPDATABLE | eNode::SHOWN);
  restartSparks();
}

void eOneShaft::aimAtPoint(float x, float y, float z) {
  m_targetPoint = {x, y, z};
  m_sparksTransform->setPosition(m_targetPoint);
  m_sparksTransform->invalidateBound();
  m_sparksTransform->setScale(POINT_SPARKS_SCALE);
  m_sparksTransform->invalidateBound();
  m_sparksTransform->setFlags(eNode::UPDATABLE | eNode::SHOWN);
  // An earlier aimAtNode may have hung the sparks below a target, so they return to the group.
  if (m_group) m_group->attachChild(m_sparksTransform.get());
  restartSparks();
  m_targetNode = nullptr;
}

void eOneShaft::start(float time) {
  m_remaining = time;
  m_total = time;
  m_mesh->setFlags(eNode::UPDATABLE);
}

void eOneShaft::reset() {
  m_mesh->clearFlags(eNode::SHOWN | eNode::UPDATABLE);
  m_sparksTransform->clearFlags(eNode::UPDATABLE);
  m_modifier->setEndPoints({0, 0, 0}, {0, 0, 0});
  m_remaining = IDLE;
}

void eOneShaft::update(float step) {
  if (m_remaining > 0 && m_source) {
    m_remaining = std::max(m_remaining - step, 0.0f);
    // With fade 0.9 the alpha falls from 1 at the start to 0.55 at half time and 0.1 at the end.
    // Only start makes m_remaining positive, so m_total is not zero here.
    m_modifier->alpha = m_remaining / m_total * fade + (1 - fade);
    const ePoint3 s = worldPositionOf(m_source);
    const ePoint3 t = m_targetNode ? worldPositionOf(m_targetNode) : m_targetPoint;
    if (s.distance(t) <= MAX_LENGTH) {
      m_mesh->setFlags(eNode::SHOWN);
      m_modifier->setEndPoints(s, t);
      setBeamBound(s, t);
    } else {
      // A beam over the length limit is hidden and collapsed onto its source, but its time keeps
      // running.
      m_mesh->clearFlags(eNode::SHOWN);
      m_modifier->setEndPoints(s, s);
    }
    return;
  }
  m_remaining -= step;
  m_mesh->clearFlags(eNode::SHOWN);
  // An idle beam passes here too: -1000 less the step is set back to IDLE, so the value does not
  // drift.
  if (m_remaining < -SPARKS_AFTERGLOW) {
    m_sparksTransform->clearFlags(eNode::UPDATABLE | eNode::SHOWN);
    m_remaining = IDLE;
  }
}

void eOneShaft::setBeamBound(const ePoint3& a, const ePoint3& b) {
  const eBox3 box = boxAround(a, b, BOUND_MARGIN);
  m_mesh->setBoxBound(box);
  eSphere sphere;
  sphBoundFromBox(box, sphere);
  m_mesh->setBound(sphere);
}
