/*
 * Draws a fading streak behind a moving actor. begin builds one mesh with its modifier and hangs
 * the mesh, disabled, in a scene group looked up by name. The startTrial message enables it and
 * resets the clock. Each update then passes end points, brightness and width to the modifier,
 * whose apply turns them into vertices. The two messages have an effect only once begin has made
 * the mesh.
 */
#include "effects/trialEffect.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "effects/effectHelpers.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eTrialEffectGadget, eTrialEffectGadget, &eTrialEffectGadget::handleClassMsg)

namespace {
constexpr uint32_t EFFECT_MESH_FLAG = 0x20;
constexpr ePoint2 STRIP_TEXCOORDS[eEnemyBulletModyfier::STRIP_LENGTH] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// The end points are kept with w = 0, so adding 1 here gives the written vertices w = 1.
ePoint4 along(const ePoint4& p, const ePoint3& side, float f) {
  return {p.x + side.x * f, p.y + side.y * f, p.z + side.z * f, p.w + 1};
}
}  // namespace

void eEnemyBulletModyfier::init(eTriMesh* mesh, float width, const ePoint4& start, const ePoint4& end,
                                float brightness) {
  m_halfWidth = width;
  m_startPoint = start;
  m_endPoint = end;
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLOURS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(VERTEX_COUNT);
  eRefPtr<eIndexArray> lengths(new eIndexArray(2));
  (*lengths)[0] = (*lengths)[1] = STRIP_LENGTH;
  set->setStripArray(lengths.get());
  for (int v = 0; v < VERTEX_COUNT; ++v) {
    // Each strip holds two start vertices and then two end ones: 0, 1, 4 and 5 lie at the start,
    // 2, 3, 6 and 7 at the end. apply writes in the same order.
    const bool atStart = v % STRIP_LENGTH < 2;
    (*set->positions())[v] = atStart ? start : end;
    (*set->colours())[v] = {1, 1, 1, 1};
    (*set->texCoords(0))[v] = STRIP_TEXCOORDS[v % STRIP_LENGTH];
  }
  set->rebuildAABBTree();
  mesh->setGeoSet(set.get());
  mesh->setModifier(this);
  m_brightness = brightness;
}

void eEnemyBulletModyfier::apply(eGeoSet* set, eDrawContext&) {
  e3fXArray* positions = set->positions();
  eColourArray* colours = set->colours();
  // The writes below are not checked one by one, so a set without both arrays, or with fewer than
  // eight entries in either, is left as it is.
  if (!positions || !colours || positions->count() < VERTEX_COUNT || colours->count() < VERTEX_COUNT) return;
  const ePoint3 s{m_startPoint.x, m_startPoint.y, m_startPoint.z}, e{m_endPoint.x, m_endPoint.y, m_endPoint.z};
  const ePoint3 d = (e - s).normalized();
  // s1 is perpendicular to d within the xy plane. For d = (1, 0, 0) it is (0, -1, 0) and s2
  // becomes (0, 0, -1), so the strips cross at right angles.
  const ePoint3 s1{d.y, -d.x, 0};
  const ePoint3 s2 = d.cross(s1);
  const float w = m_halfWidth;
  const ePoint3 sides[2] = {s1, s2};
  for (int strip = 0; strip < 2; ++strip) {
    // The end is twice as wide as the start: with w = 3 the start edges lie 3 to either side and
    // the end edges 6.
    const int v = strip * STRIP_LENGTH;
    (*positions)[v] = along(m_startPoint, sides[strip], -w);
    (*positions)[v + 1] = along(m_startPoint, sides[strip], w);
    (*positions)[v + 2] = along(m_endPoint, sides[strip], -2 * w);
    (*positions)[v + 3] = along(m_endPoint, sides[strip], 2 * w);
  }
  for (int v = 0; v < VERTEX_COUNT; ++v) (*colours)[v] = {m_brightness, m_brightness, m_brightness, 1};
}

eTrialEffectGadget::eTrialEffectGadget() = default;
eTrialEffectGadget::~eTrialEffectGadget() = default;

int eTrialEffectGadget::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // Answered before object is cast or read, so listing the properties needs no gadget instance.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("textureName", offsetof(eTrialEffectGadget, textureName),
                      "\\particle\\TEXTURES\\crossboweffect.tga");
    e->enumMessage("startTrial", nullptr);
    e->enumMessage("stopTrial", nullptr);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eTrialEffectGadget*>(object);
  if (!g || !g->m_mesh) return defaultClassHandler(object, msg);
  if (msg->is("startTrial")) return g->startTrail(), 1;
  if (msg->is("stopTrial")) return g->m_mesh->clearFlags(eNode::ENABLED), 1;
  return defaultClassHandler(object, msg);
}

void eTrialEffectGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_modifier = new eEnemyBulletModyfier;
  m_mesh = new eTriMesh;
  m_modifier->init(m_mesh.get(), INITIAL_WIDTH, {0, 0, 0, 0}, {0, 0, 0, 0}, 1);
  eRefPtr<eMaterial> material = sharedImageMaterial(textureName, twoSidedBlendFlags(eMaterial::TM_ADDITIVE));
  if (eTexture* texture = material->layer(0))
    texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  m_mesh->setMaterial(material.get());
  m_mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  m_mesh->setFlags(EFFECT_MESH_FLAG);
  // apply moves the vertices later, so update derives the box and sphere from the end points and
  // sets them by hand.
  m_mesh->setStaticBound(true);
  m_mesh->setALBox(nullptr);
  m_mesh->setName(MESH_NAME);
  m_group = nullptr;
  if (eScene* scene = eScene::current()) {
    eNode* found = scene->findByName(GROUP_NAME);
    // A node that has the name but is not a group is passed over and a new group is made. Without
    // a current scene the mesh stays unattached.
    if (found && found->isKindOf<eGroup>()) {
      m_group = static_cast<eGroup*>(found);
    } else {
      m_group = new eGroup(GROUP_NAME, nullptr);
      scene->attachChild(m_group.get());
    }
    m_group->attachChild(m_mesh.get());
  }
  m_mesh->clearFlags(eNode::ENABLED);
}

void eTrialEffectGadget::startTrail() {
  m_mesh->setFlags(eNode::ENABLED);
  m_start = m_end = owner() ? worldPositionOf(owner()) : ePoint3{0, 0, 0};
  m_elapsed = 0;
  m_active = true;
  m_frameCount = 0;
}

void eTrialEffectGadget::update(eAnimate*) {
  if (!m_active || !m_mesh || !owner()) return;
  const ePoint3 position = worldPositionOf(owner());
  // A zero clock marks the first update of a flight, so the streak starts where the owner is now
  // and not where it was when the message came.
  if (m_elapsed == 0) m_start = position;
  m_elapsed += owner()->anim().lastStep();
  m_end = position;
  // On the second update the owner has usually moved, which gives a direction to pull along. A
  // start at x = 0 with the end at x = 100 moves to x = 16.
  if (m_frameCount == 1) m_start = m_start + (m_end - m_start).normalized() * START_PULL;
  m_modifier->setStartPoint({m_start.x, m_start.y, m_start.z, 0});
  m_modifier->setEndPoint({m_end.x, m_end.y, m_end.z, 0});
  // The first update is drawn black because the streak has no length yet. Later, at 4 elapsed
  // units, brightness is (1 - 0.5) * 0.6 = 0.3.
  m_modifier->setBrightness(m_frameCount != 0 ? (1 - FADE_RATE * m_elapsed) * PEAK_BRIGHTNESS : 0);
  m_modifier->setHalfWidth(m_elapsed * WIDTH_RATE);
  const eBox3 box{{std::min(m_start.x, m_end.x) - BOUND_MARGIN, std::min(m_start.y, m_end.y) - BOUND_MARGIN,
                   std::min(m_start.z, m_end.z) - BOUND_MARGIN},
                  {std::max(m_start.x, m_end.x) + BOUND_MARGIN, std::max(m_start.y, m_end.y) + BOUND_MARGIN,
                   std::max(m_start.z, m_end.z) + BOUND_MARGIN}};
  m_mesh->setBoxBound(box);
  eSphere sphere;
  sphBoundFromBox(box, sphere);
  m_mesh->setBound(sphere);
  // The clock goes back to zero here, and m_active keeps update from running again until the next
  // startTrail.
  if (m_elapsed > LIFETIME) {
    m_active = false;
    m_elapsed = 0;
  }
  ++m_frameCount;
}

void eTrialEffectGadget::restart() {
  // The mesh is tested because it exists only after begin.
  Gadget::restart();
  m_active = false;
  if (m_mesh) m_mesh->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
}
