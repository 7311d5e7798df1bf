/*
 * A mark is recorded in one place and drawn in another. While the time window is open,
 * eMarks::postUpdate stores the bone's world transform as a sample; when the mesh is drawn,
 * eMarkModifier::apply rebuilds a strip of vertex pairs from all samples and fades it by age.
 * "reset" clears the samples and starts the mark clock at 0, and the window is measured on that
 * clock. begin has to create the mesh and modifier before messages or updates have any effect.
 */
#include "effects/Marks.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eMarkModifier, eMarkModifier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eMarks, eMarks, &eMarks::handleClassMsg)

namespace {
constexpr uint32_t EFFECT_MESH_FLAG = 0x20;
// In pairs per texture width, these are 8 for an animated strip and 16 for a fixed one.
constexpr float NEWEST_U_STEP = 0.125f;
constexpr float OLDEST_U_STEP = 0.0625f;

eBox3 cubeAround(const ePoint3& c, float h) { return {{c.x - h, c.y - h, c.z - h}, {c.x + h, c.y + h, c.z + h}}; }

eSRP interpolate(const eSRP& a, const eSRP& b, float f) {
  eSRP r;
  r.pos = a.pos + (b.pos - a.pos) * f;
  r.scale = a.scale + (b.scale - a.scale) * f;
  r.rot = eQuat::slerp(a.rot, b.rot, f);
  return r;
}
}  // namespace

// The geometry is sized once for the largest strip and drawn as a single strip, so apply must fill
// every vertex each time. The strip length is stored in 16 bits, which limits the number of
// segments. A negative count is treated as 0.
void eMarkModifier::init(eMarks* owner, eTriMesh* mesh, int numSegments, bool animateTexCoord) {
  m_owner = owner;
  m_mesh = mesh;
  const int segments = std::max(numSegments, 0);
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(VERTICES_PER_SAMPLE * segments);
  eRefPtr<eIndexArray> lengths(new eIndexArray(1));
  (*lengths)[0] = uint16_t(VERTICES_PER_SAMPLE * segments);
  set->setStripArray(lengths.get());
  m_samples.clear();
  for (int i = 0; i < segments; ++i) m_samples.append(eMarkSample{});
  m_sampleCount = 0;
  mesh->setGeoSet(set.get());
  mesh->setModifier(this);
  m_animateTexCoord = animateTexCoord;
}

// Samples are not recycled: once the array is full, new ones are refused and the start of the mark
// is kept until clearSamples.
bool eMarkModifier::addSample(const eMarkSample& sample) {
  if (m_sampleCount >= m_samples.count()) return false;
  m_samples[m_sampleCount++] = sample;
  return true;
}

// Full strength up to blendOffset, then a linear fall over blendTime. With the defaults 3 and 4,
// age 3 gives 1, age 5 gives 0.5 and age 7 gives 0. A blendTime of 0 or less cuts off at once and
// avoids the division.
float eMarkModifier::ageFade(float age) const {
  const float y = age - blendOffset;
  if (y < 0) return 1;
  if (blendTime <= 0) return 0;
  const float t = y / blendTime;
  return t <= 1 ? 1 - t : 0;
}

void eMarkModifier::apply(eGeoSet* set, eDrawContext& ctx) {
  e3fXArray* positions = set->positions();
  eColourArray* colours = set->colours();
  eTexCoordArray* texCoords = set->texCoords(0);
  if (!positions || !colours || !texCoords) return;
  const int pairs = positions->count() / 2;
  const int n = m_sampleCount;
  // Hidden while there is nothing to draw; postUpdate shows the mesh again with the next sample.
  if (n == 0 && m_mesh) m_mesh->clearFlags(eNode::SHOWN);
  const float now = ctx.currentTime;
  // The end of a fixed strip is softened only after recording has stopped, so that it stays joined
  // to the bone while the mark grows.
  const bool tailFades = !m_animateTexCoord && m_owner && !m_owner->isWindowOpen(sceneAnimStep());
  const float visibility = m_owner ? m_owner->visibility() : 1;
  ePoint3 p{0, 0, 0}, q{0, 0, 0};
  int k = 0;
  for (int s = 1; s < n; ++s) {
    const eMarkSample& a = m_samples[s - 1];
    const eMarkSample& b = m_samples[s];
    const bool last = s == n - 1;
    // A segment leaves out its end point, since the next one starts there. The last segment has no
    // successor and takes one more pair to reach f = 1.
    const int subSteps = last ? PAIRS_PER_SEGMENT + 1 : PAIRS_PER_SEGMENT;
    for (int j = 0; j < subSteps && k < pairs; ++j, ++k) {
      const float f = float(j) / PAIRS_PER_SEGMENT;
      const eSRP srp = interpolate(a.boneWorld, b.boneWorld, f);
      p = srp.pos;
      q = srp.transformPoint(offset2);
      // Time is interpolated as well, so the age fade runs smoothly along the strip instead of
      // jumping at samples.
      const float time = a.time + (b.time - a.time) * f;
      float factor = 1;
      // The first segment rises from transparent at the oldest sample. This comes before the tail
      // case, so a mark of only two samples has no tail fade.
      if (s == 1)
        factor = f;
      else if (last && tailFades)
        factor = std::max(float(3 - j) / PAIRS_PER_SEGMENT, 0.0f);
      // Three fades multiply: age, position in the strip and the gadget's visibility. Any one of
      // them at 0 makes the pair transparent.
      const float alpha = ageFade(now - time) * factor * visibility;
      // Animated coordinates count back from pair 4n - 4, where u is 0, so the texture slides
      // along as samples arrive: with n = 3, pair 0 has u = 1. Fixed coordinates depend on k alone
      // and stay put.
      const float u = m_animateTexCoord ? float(4 * n - k - 4) * NEWEST_U_STEP : float(k) * OLDEST_U_STEP;
      (*positions)[2 * k] = {p.x, p.y, p.z, 1};
      (*positions)[2 * k + 1] = {q.x, q.y, q.z, 1};
      (*texCoords)[2 * k] = {u, 0};
      (*texCoords)[2 * k + 1] = {u, 1};
      (*colours)[2 * k] = {1, 1, 1, alpha * outerAlpha};
      (*colours)[2 * k + 1] = {1, 1, 1, alpha * innerAlpha};
    }
  }
  // The strip length is fixed, so unused pairs are collapsed onto the last point with zero alpha;
  // otherwise vertices from an earlier, longer mark would still be drawn.
  for (; k < pairs; ++k) {
    (*positions)[2 * k] = {p.x, p.y, p.z, 1};
    (*positions)[2 * k + 1] = {q.x, q.y, q.z, 1};
    (*colours)[2 * k] = (*colours)[2 * k + 1] = {0, 0, 0, 0};
  }
}

eMarks::eMarks() = default;
eMarks::~eMarks() { m_updates.leave(this); }

int eMarks::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    // The properties marked APPLY_POLL have no field offset here; begin asks the state for their
    // values and uses the members as fallback.
    e->enumStringProp("bone1Name", Property::APPLY_POLL, "<undefined bone1Name>");
    e->enumStringProp("bone2Name", Property::APPLY_POLL, "");
    e->enumIntProp("numSegments", Property::APPLY_POLL, 20);
    e->enumStringProp("textureName", Property::APPLY_POLL, "<unspecified textureName for gadget eMarks>");
    e->enumStringProp("textureName2", Property::APPLY_POLL, "");
    e->enumIntProp("blendMode", offsetof(eMarks, blendMode), 2);
    e->enumFloatProp("innerAlpha", offsetof(eMarks, innerAlpha), 1);
    e->enumFloatProp("outerAlpha", offsetof(eMarks, outerAlpha), 1);
    e->enumFloatProp("startFrame", offsetof(eMarks, startFrame), 0);
    e->enumFloatProp("endFrame", offsetof(eMarks, endFrame), 30);
    e->enumFloatProp("offset2.x", offsetof(eMarks, offset2) + offsetof(ePoint3, x), 0);
    e->enumFloatProp("offset2.y", offsetof(eMarks, offset2) + offsetof(ePoint3, y), -100);
    e->enumFloatProp("offset2.z", offsetof(eMarks, offset2) + offsetof(ePoint3, z), 0);
    e->enumBoolProp("isActive", offsetof(eMarks, isActive), true);
    e->enumBoolProp("animateTexCoord", offsetof(eMarks, animateTexCoord), false);
    e->enumFloatProp("blendOffset", offsetof(eMarks, blendOffset), 3);
    e->enumFloatProp("blendTime", offsetof(eMarks, blendTime), 4);
    e->enumIntConst("TM_BLEND", eMaterial::TM_BLEND);
    e->enumIntConst("TM_OPAQUE", eMaterial::TM_OPAQUE);
    e->enumIntConst("TM_ADDITIVE", eMaterial::TM_ADDITIVE);
    for (const char* name : {"reset", "stop", "makeInvisible", "makeVisible", "setTexture1", "setTexture2"})
      e->enumMessage(name, nullptr);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eMarks*>(object);
  // Before begin there is no mesh, so the messages below go to the default handler.
  if (!g || !g->m_mesh) return defaultClassHandler(object, msg);
  if (msg->is("reset")) {
    g->m_markTime = 0;
    g->m_modifier->clearSamples();
    return 1;
  }
  // The samples stay, so the strip already recorded goes on fading by age.
  if (msg->is("stop")) return g->m_markTime = CLOSED, 1;
  if (msg->is("makeInvisible")) return g->m_visibility = 0, 1;
  if (msg->is("makeVisible")) return g->m_visibility = 1, 1;
  if (msg->is("setTexture1")) return g->m_mesh->setMaterial(g->m_material1.get()), 1;
  if (msg->is("setTexture2")) return g->m_mesh->setMaterial(g->m_material2.get()), 1;
  return defaultClassHandler(object, msg);
}

eRefPtr<eMaterial> eMarks::makeMaterial(const eString& name) const {
  eRefPtr<eMaterial> material = sharedImageMaterial(name, twoSidedBlendFlags(blendMode));
  if (eTexture* texture = material->layer(0)) {
    int32_t flags = texture->flags();
    // v runs only from 0 to 1, so T is clamped in both cases. A fixed strip needs S unclamped,
    // because its u grows past 1 after 16 pairs and the texture has to repeat.
    flags = animateTexCoord ? flags | eTexture::CLAMP_S | eTexture::CLAMP_T
                            : (flags & ~eTexture::CLAMP_S) | eTexture::CLAMP_T;
    texture->setFlags(flags);
  }
  material->uploadTextures();
  return material;
}

eTransform* eMarks::findBone(const eString& name) {
  eNode* bone = findNodeByNameAndType(owner(), name, eTransform::staticTypeInfo());
  if (!bone) error("Cannot find bone '%s'", name.c_str());
  return static_cast<eTransform*>(bone);
}

void eMarks::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_updates.join(this);
  m_modifier = new eMarkModifier;
  m_mesh = new eTriMesh;
  const int segments = state ? state->getGadgetIntProp(this, "numSegments", numSegments) : numSegments;
  m_modifier->init(this, m_mesh.get(), segments, animateTexCoord);
  // These are copies: changing the gadget's fields after begin doesn't reach the modifier.
  m_modifier->innerAlpha = innerAlpha;
  m_modifier->outerAlpha = outerAlpha;
  m_modifier->blendOffset = blendOffset;
  m_modifier->blendTime = blendTime;
  m_modifier->offset2 = offset2;
  auto stringProp = [&](const char* name, const eString& fallback) {
    return state ? state->getGadgetStringProp(this, name, fallback) : fallback;
  };
  m_material1 = makeMaterial(stringProp("textureName", textureName));
  const eString second = stringProp("textureName2", textureName2);
  // Without a second texture both pointers share one material, so "setTexture2" keeps the same
  // look instead of setting a null material.
  m_material2 = second.isEmpty() ? m_material1 : makeMaterial(second);
  m_mesh->setMaterial(m_material1.get());
  m_mesh->setBoxBound(cubeAround({0, 0, 0}, INITIAL_BOUND));
  m_mesh->setFlags(EFFECT_MESH_FLAG);
  m_mesh->setStaticBound(true);
  m_mesh->setALBox(nullptr);
  if (eScene* scene = eScene::current()) {
    // Marks share one group under the scene, made by the first gadget that finds none.
    eNode* found = scene->findChild(GROUP_NAME);
    eGroup* group = found && found->isKindOf<eGroup>() ? static_cast<eGroup*>(found) : nullptr;
    if (!group) {
      group = new eGroup(GROUP_NAME, nullptr);
      group->setFlags(eNode::NOT_COMMITTED);
      scene->attachChild(group);
    }
    group->attachChild(m_mesh.get());
  }
  m_bone1 = findBone(stringProp("bone1Name", bone1Name));
  const eString secondBone = stringProp("bone2Name", bone2Name);
  m_bone2 = secondBone.isEmpty() ? nullptr : findBone(secondBone);
  m_visibility = 1;
}

// Half a step of tolerance at each end makes both frames count despite rounding: with startFrame
// 2, endFrame 5 and dt 1, the clock values 2, 3, 4 and 5 are inside, which gives four samples.
bool eMarks::isWindowOpen(float dt) const {
  return isActive && startFrame - dt / 2 <= m_markTime && m_markTime < endFrame + dt / 2;
}

void eMarks::postUpdate() {
  if (!m_bone1 || !m_mesh) return;
  const eSRP world = worldSRPOf(m_bone1);
  const ePoint3 bonePoint = world.pos;
  const ePoint3 secondPoint = m_bone2 ? worldPositionOf(m_bone2) : world.transformPoint(offset2);
  const float dt = sceneAnimStep();
  if (isWindowOpen(dt)) {
    m_mesh->setFlags(eNode::SHOWN);
    m_modifier->addSample(eMarkSample{bonePoint, secondPoint, world, sceneTime()});
    // The bound is centred on the newest bone position and stays there once recording stops, so
    // RECORDING_BOUND has to be large enough to cover the older part of the strip.
    m_mesh->setBoxBound(cubeAround(bonePoint, RECORDING_BOUND));
    m_mesh->setBound(eSphere{bonePoint, RECORDING_BOUND});
  }
  // Advanced after the test, so the first update after "reset" is checked at time 0. The clock
  // also runs while the window is closed, which is how it gets to startFrame.
  m_markTime += dt;
}

void eMarks::end() {
  m_updates.leave(this);
  Gadget::end();
}

void eMarks::restart() {
  Gadget::restart();
  // A restart can come before begin, when there is no modifier or mesh yet.
  if (!m_modifier) return;
  m_modifier->clearSamples();
  // Unlike "reset", this does not start the clock at 0. The visibility is left alone, so a mark
  // hidden by "makeInvisible" stays hidden.
  m_markTime = CLOSED;
  m_mesh->setMaterial(m_material1.get());
}
