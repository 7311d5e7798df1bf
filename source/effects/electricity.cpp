/*
 * Draws flickering electric arcs and beams as crossed ribbons whose vertices are rebuilt on every
 * draw, and runs the gadget that places such an arc in an actor. The gadget's begin builds the
 * mesh, material, bounds and optional sound emitter, and the modifier then bends the mesh from
 * noise sampled at the scene clock. The gadget's update only times the cycle and sends events;
 * showing the arc and starting or stopping its hum happen through the enable and disable messages.
 * An arc that is always active is shown on entering a state and skips the cycle.
 */
#include "effects/electricity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/effectHelpers.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/render/Noise.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SpatialEmiters.h"

E_IMPLEMENT_TABLE_CLASS(eElectricityModyfier, eElectricityModyfier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eElectricity, eElectricity, &eElectricity::handleClassMsg)

namespace {
// The arcs take pi as this in their sines.
constexpr float ARC_PI = 3.14f;
constexpr float END_SEGMENT_NARROWING = 0.3f;
constexpr float OUTER_STRIP_WIDTH = 0.8f;
constexpr float LATERAL_DROP = 0.6f;
// Neighbouring segments sample the noise this far apart, so that they do not bend in step.
constexpr float NOISE_SEGMENT_SPACING = 32;
// Shifts the beam's y noise away from the noise of its other axis; without it both axes would move
// together along a diagonal.
constexpr float SECOND_NOISE_OFFSET = 734;
constexpr float BEAM_BASE_WIDTH = 0.3f;
constexpr float BEAM_WIDTH_GROWTH = 0.7f;
constexpr float TEXTURE_REPEATS = 8;
constexpr float TEXTURE_EDGE = 0.99f;
constexpr float SETUP_GREY = 0.6f;
constexpr uint32_t EFFECT_MESH_FLAG = 0x20;

ePoint4 mix(const ePoint4& a, const ePoint4& b, float t) { return a * (1 - t) + b * t; }
ePoint4 offset(const ePoint4& p, const ePoint3& k, float f) { return {p.x + k.x * f, p.y + k.y * f, p.z + k.z * f, p.w}; }
}  // namespace

// Each strip holds two vertices per segment, one for either edge of the ribbon. Eight segments and
// four strips give 64 vertices in four strips of 16. The strip length is stored in 16 bits, so 2 *
// segments must stay below 65536.
eRefPtr<eGeoSet> buildArcGeoSet(int segments, int strips) {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(2 * segments * strips);
  eRefPtr<eIndexArray> lengths(new eIndexArray(strips));
  for (int s = 0; s < strips; ++s) (*lengths)[s] = uint16_t(2 * segments);
  set->setStripArray(lengths.get());
  return set;
}

// Replaces the mesh's geometry and installs this modifier on it. The unnamed point argument is
// ignored. Positions are not filled here; apply writes them at draw time.
void eElectricityModyfier::setup(eTriMesh* mesh, int segments, const ePoint3*, float amplitude, float width,
                                 const ePoint4& p0, const ePoint4& p1, int strips) {
  eRefPtr<eGeoSet> set = buildArcGeoSet(segments, strips);
  mesh->setGeoSet(set.get());
  mesh->setModifier(this);
  m_amplitude = amplitude;
  m_width = width;
  m_mesh = mesh;
  m_segments = segments;
  // A random phase makes arcs created together flicker differently.
  m_phase = randomFloat01() * PHASE_RANGE;
  const int perStrip = 2 * segments;
  for (int s = 0; s < strips; ++s)
    for (int j = 0; j < perStrip; ++j) {
      // Vertices are stored strip after strip, and even and odd ones are the two edges of the
      // ribbon. With 8 segments a strip has 16 vertices, so vertex 2 gets u = 8 * 2 / 16 * 0.99 =
      // 0.99, and v alternates between 0 and 0.99.
      const int v = s * perStrip + j;
      (*set->texCoords(0))[v] = {TEXTURE_REPEATS * float(j) / float(perStrip) * TEXTURE_EDGE,
                                 float(j % 2) * TEXTURE_EDGE};
      (*set->colours())[v] = {SETUP_GREY, SETUP_GREY, SETUP_GREY, 1};
    }
  m_p0 = p0;
  m_p1 = p1;
  fillElectricityNoiseTable();
}

// Besides returning the value, keeps the cell and fraction of the last lookup in the modifier.
float eElectricityModyfier::smoothNoise(float x) {
  eValueNoiseRecord record;
  const float value = smoothValueNoise(record, x);
  m_noiseIndex = record.cell;
  m_noiseFraction = record.fraction;
  return value;
}

// Rebuilds the four ribbons between the two end points. Colours are left alone, so the grey from
// setup stays. A set too small for all four strips is not touched, which prevents writes past its
// end.
void eElectricityModyfier::apply(eGeoSet* set, eDrawContext&) {
  e3fXArray* positions = set->positions();
  const int n = m_segments;
  if (!positions || n < 1 || positions->count() < ARC_STRIPS * 2 * n) return;
  // Time comes from the scene clock, not from a counter, so drawing the mesh twice in one tick
  // does not advance the flicker.
  const float t0 = sceneClock() + m_phase;
  // The line is cut into n + 1 parts, and a and b lie one part apart. With 8 segments, a runs from
  // 0 to 7/9 of the way and b from 1/9 to 8/9.
  const float step = 1.0f / float(n + 1);
  float e = 2 * electricityNoiseAt(t0) / float(n);
  float c = 0;
  const int perStrip = 2 * n;
  for (int i = 0; i < n; ++i) {
    const float c2 = c + step;
    ePoint4 a = mix(m_p0, m_p1, c), b = mix(m_p0, m_p1, c2);
    ePoint3 k1{0, m_width, 0}, k2{m_width, 0, 0};
    // The first and last segments are not displaced, only narrowed, so the arc stays pinned and
    // tapers at its ends. With one or two segments the whole arc is straight.
    if (i != 0 && i != n - 1) {
      const float l = electricityNoiseAt(t0 + NOISE_SEGMENT_SPACING * float(i + 1));
      // The sine makes the bend largest mid-arc. For amplitude 32, noise 0.5 and i = 3 of 8
      // segments, c2 is 4/9 and j is about 15.8, moving a by 7.9 in x and b by -9.5 in y.
      const float j = quantisedSin(ARC_PI * c2) * m_amplitude * l;
      // Both points are displaced from the unbent a, so it must be saved before a is overwritten.
      const ePoint4 from = a;
      a = {from.x + j / 2, from.y + e, from.z, from.w};
      b = {from.x - e / 2, from.y - LATERAL_DROP * j, from.z, from.w};
      // The next segment uses this bend as its e, which ties neighbouring segments together.
      e = j;
    } else {
      k1 = k1 * END_SEGMENT_NARROWING;
      k2 = k2 * END_SEGMENT_NARROWING;
    }
    // Two ribbons crossing at right angles follow a and two slightly narrower ones follow b, so
    // the arc has some thickness from different view directions. The width is added on both sides,
    // making a ribbon twice as wide as m_width.
    const ePoint4 sides[ARC_STRIPS][2] = {{offset(a, k1, 1), offset(a, k1, -1)},
                                           {offset(a, k2, 1), offset(a, k2, -1)},
                                           {offset(b, k1, OUTER_STRIP_WIDTH), offset(b, k1, -OUTER_STRIP_WIDTH)},
                                           {offset(b, k2, OUTER_STRIP_WIDTH), offset(b, k2, -OUTER_STRIP_WIDTH)}};
    for (int s = 0; s < ARC_STRIPS; ++s) {
      (*positions)[s * perStrip + 2 * i] = {sides[s][0].x, sides[s][0].y, sides[s][0].z, 1};
      (*positions)[s * perStrip + 2 * i + 1] = {sides[s][1].x, sides[s][1].y, sides[s][1].z, 1};
    }
    c = c2;
  }
}

// Takes effect at the next apply, which reads both points afresh, so a beam can follow moving
// objects.
void eShaftElectricityModyfier::setEndPoints(const ePoint3& a, const ePoint3& b) {
  m_p0 = {a.x, a.y, a.z, 1};
  m_p1 = {b.x, b.y, b.z, 1};
}

void eShaftElectricityModyfier::apply(eGeoSet* set, eDrawContext&) {
  e3fXArray* positions = set->positions();
  eColourArray* colours = set->colours();
  const int n = m_segments;
  // At least two segments are needed because the step divides by n - 1.
  if (!positions || !colours || n < 2 || positions->count() < BEAM_STRIPS * 2 * n) return;
  const float t = sceneClock() + m_phase;
  const float step = 1.0f / float(n - 1);
  const int perStrip = 2 * n;
  const ePoint3 p0{m_p0.x, m_p0.y, m_p0.z}, p1{m_p1.x, m_p1.y, m_p1.z};
  for (int i = 0; i < n; ++i) {
    const float f = float(i) * step, h = f + step;
    // Runs from p1 at the first point to p0 at the last, and both ends stay exactly on the given
    // points.
    ePoint3 m = p1 + (p0 - p1) * f;
    if (i != 0 && i != n - 1) {
      // Uses h, one step ahead of f. At the last displaced point h is 1, so the sine is almost 0
      // and the beam closes smoothly on p0.
      const float s = quantisedSin(ARC_PI * h);
      const float j = m_amplitude * s;
      const float k = float(i + 1);
      if (lateralMode) {
        m.x += electricityNoise(frequency * (t + k)) * j;
        // This term has no noise: it bows the beam steadily towards positive z, most strongly in
        // the middle. In this mode z gets only the bow, while the jitter goes to x and y.
        m.z += 0.5f * j * s;
        m.y += electricityNoise(frequency * (t + SECOND_NOISE_OFFSET + k)) * j;
      } else {
        m.z += electricityNoise(DEFAULT_FREQUENCY * (t + k)) * j + 0.5f * j * s;
        m.y += electricityNoise(DEFAULT_FREQUENCY * (t + SECOND_NOISE_OFFSET + k)) * j;
      }
    }
    // The beam widens from p1 towards p0. With 8 segments h runs from 1/7 to 8/7, so the half
    // width grows from 0.4 to 1.1 times m_width.
    const float wd = m_width * (BEAM_BASE_WIDTH + BEAM_WIDTH_GROWTH * h);
    const ePoint3 k1{0, 0, wd}, k2{wd, 0, 0};
    const ePoint3 sides[BEAM_STRIPS][2] = {{m + k1, m - k1}, {m + k2, m - k2}};
    for (int s = 0; s < BEAM_STRIPS; ++s)
      for (int side = 0; side < 2; ++side) {
        const int v = s * perStrip + 2 * i + side;
        (*positions)[v] = {sides[s][side].x, sides[s][side].y, sides[s][side].z, 1};
        (*colours)[v] = {1, 1, 1, alpha};
      }
  }
}

eElectricity::eElectricity() = default;
eElectricity::~eElectricity() = default;

int eElectricity::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // A property request is answered before the object is looked at, so it also works with a null
  // object. The two events listed here are those update sends, and the two messages are handled
  // below.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("alwaysActive", offsetof(eElectricity, alwaysActive), false);
    e->enumBoolProp("emitSound", offsetof(eElectricity, emitSound), false);
    e->enumIntProp("numSegments", offsetof(eElectricity, numSegments), 8);
    e->enumFloatProp("minX", offsetof(eElectricity, minX), 0);
    e->enumFloatProp("minY", offsetof(eElectricity, minY), 0);
    e->enumFloatProp("minZ", offsetof(eElectricity, minZ), 0);
    e->enumFloatProp("maxX", offsetof(eElectricity, maxX), 0);
    e->enumFloatProp("maxY", offsetof(eElectricity, maxY), 0);
    e->enumFloatProp("maxZ", offsetof(eElectricity, maxZ), 0);
    e->enumFloatProp("preDelay", offsetof(eElectricity, preDelay), 0);
    e->enumIntProp("blendMode", offsetof(eElectricity, blendMode), 2);
    e->enumIntConst("MATERIAL_BLEND", eMaterial::TM_BLEND);
    e->enumIntConst("MATERIAL_OPAQUE", eMaterial::TM_OPAQUE);
    e->enumIntConst("MATERIAL_ADDITIVE", eMaterial::TM_ADDITIVE);
    e->enumStringProp("textureName", offsetof(eElectricity, textureName), "");
    e->enumFloatProp("activeTime", offsetof(eElectricity, activeTime), 90);
    e->enumFloatProp("notActiveTime", offsetof(eElectricity, notActiveTime), 30);
    e->enumFloatProp("radius", offsetof(eElectricity, radius), 32);
    e->enumFloatProp("width", offsetof(eElectricity, width), 16);
    e->enumEvent("isActive", nullptr);
    e->enumEvent("isNotActive", nullptr);
    e->enumMessage("enableElectricity", nullptr);
    e->enumMessage("disableElectricity", nullptr);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eElectricity*>(object);
  if (!g) return defaultClassHandler(object, msg);
  if (msg->is("enableElectricity")) return g->enableElectricity(), 1;
  if (msg->is("disableElectricity")) return g->disableElectricity(), 1;
  return defaultClassHandler(object, msg);
}

void eElectricity::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_modifier = new eElectricityModyfier;
  m_mesh = new eTriMesh;
  m_mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  // Sorting each axis lets the corners be given in any order: minX 50 and maxX 10 give an arc from
  // 10 to 50. After that, only a NaN can fail the check below.
  m_minCorner = {std::min(minX, maxX), std::min(minY, maxY), std::min(minZ, maxZ)};
  m_maxCorner = {std::max(minX, maxX), std::max(minY, maxY), std::max(minZ, maxZ)};
  if (!(m_minCorner.x <= m_maxCorner.x && m_minCorner.y <= m_maxCorner.y && m_minCorner.z <= m_maxCorner.z))
    eFatal("Electricity: min > max !");
  m_modifier->setup(m_mesh.get(), numSegments, nullptr, radius, width,
                    {m_minCorner.x, m_minCorner.y, m_minCorner.z, 1}, {m_maxCorner.x, m_maxCorner.y, m_maxCorner.z, 1},
                    eElectricityModyfier::ARC_STRIPS);
  // Any mode other than blend or additive is treated as opaque.
  const int32_t mode = blendMode == eMaterial::TM_BLEND || blendMode == eMaterial::TM_ADDITIVE ? blendMode
                                                                                               : eMaterial::TM_OPAQUE;
  // An arc without an image is drawn in its vertex colours.
  eRefPtr<eMaterial> material = textureName.isEmpty() ? eRefPtr<eMaterial>(new eMaterial)
                                                      : sharedImageMaterial(textureName, twoSidedBlendFlags(mode));
  // Needed for the plain material, which was created without these flags.
  material->setFlags(twoSidedBlendFlags(mode));
  actor->attachChild(m_mesh.get());
  m_mesh->setMaterial(material.get());
  m_mesh->setFlags(EFFECT_MESH_FLAG);
  m_mesh->setStaticBound(true);
  // The modifier moves vertices after the bounds are set, so the box is padded by hand. The arc
  // bends in x and y but not in z, hence the smaller z margin: with width 16 and radius 32 it is
  // 48 in x and y and 16 in z.
  const float side = width + radius;
  const eBox3 box{{m_minCorner.x - side, m_minCorner.y - side, m_minCorner.z - width},
                  {m_maxCorner.x + side, m_maxCorner.y + side, m_maxCorner.z + width}};
  m_mesh->setBoxBound(box);
  eSphere sphere;
  sphBoundFromBox(box, sphere);
  m_mesh->setBound(sphere);
  m_mesh->setALBox(nullptr);
  m_mesh->setName("Electricity");

  // The diagonal between the corners sizes both the actor's box and the sound emitter. A diagonal
  // of 100 gives a cube from -50 to 50 around the actor's origin, which is then transformed into
  // world space.
  const float d = (m_maxCorner - m_minCorner).length();
  const eBox3 cube{{-d / 2, -d / 2, -d / 2}, {d / 2, d / 2, d / 2}};
  const eBox3 world = worldSRPOf(actor).toMatrix().transformBox(cube);
  actor->setALBox(new eALBox(actor, eALBoxCoords{{world.min.x, world.min.y, world.min.z, world.max.x, world.max.y,
                                                  world.max.z}}));
  m_active = true;
  // Loading here means enableElectricity, which asks for the same sample, need not load it in the
  // middle of play.
  findOrLoadSample(SAMPLE_NAME, false, false);
  if (emitSound) {
    m_emitter = new eSndEmiterOmni(d, std::max(2 * d, MIN_OUTER_RADIUS));
    m_emitter->setName("electr sound emiter");
    actor->attachChild(m_emitter);
    m_sound = nullptr;
  }
  // The bit is added to the existing mask, so the cylinder's other collision settings are kept.
  if (eNode* cylinder = actor->findByType(eCylNode::staticTypeInfo()))
    cylinder->setCollisionMask(uint16_t(cylinder->collisionMask() | CYLINDER_NO_COLLIDE_BIT));
}

void eElectricity::enterState(State* state) {
  Gadget::enterState(state);
  if (alwaysActive && m_mesh) m_mesh->setFlags(eNode::SHOWN);
}

// Rearms the delay and the cycle timer, but m_active keeps its value, so the cycle continues in
// the phase it was in.
void eElectricity::restart() {
  Gadget::restart();
  m_sound = nullptr;
  m_preDelayLeft = preDelay;
  m_cycleTimer = 0;
}

void eElectricity::update(eAnimate* anim) {
  if (alwaysActive) return;
  const float dt = anim ? anim->lastStep() : 0;
  // The step that uses up the delay is not carried over; the cycle starts counting at the next
  // update.
  if (m_preDelayLeft > 0) {
    m_preDelayLeft -= dt;
    return;
  }
  m_cycleTimer += dt;
  // The comparison is strict and the timer restarts at 0, dropping any overshoot. With activeTime
  // 90 and steps of 1, isNotActive goes out on the 91st update, and with notActiveTime 30 isActive
  // follows 31 updates later. As begin sets m_active, isNotActive is the first event.
  if (m_active && m_cycleTimer > activeTime) {
    m_cycleTimer = 0;
    m_active = false;
    if (owner()) sendMsgByName(owner(), "isNotActive");
  } else if (!m_active && m_cycleTimer > notActiveTime) {
    m_cycleTimer = 0;
    m_active = true;
    if (owner()) sendMsgByName(owner(), "isActive");
  }
}

void eElectricity::stopSound() {
  if (m_sound) m_sound->stop();
}

void eElectricity::enableElectricity() {
  if (m_mesh) m_mesh->setFlags(eNode::SHOWN);
  if (!emitSound || !m_emitter) return;
  // Stops the previous hum first, so that repeated enable messages do not layer sounds.
  stopSound();
  m_sound = m_emitter->playSample(findOrLoadSample(SAMPLE_NAME, false, false), 1, 1, 0, nullptr);
  // The volume is set only when a sound was actually returned.
  if (m_sound) m_sound->setVolume(HUM_VOLUME);
}

// Unlike stopSound, this also marks the sound finished and drops the reference, so a second
// disable finds no sound and returns early.
void eElectricity::disableElectricity() {
  if (m_mesh) m_mesh->clearFlags(eNode::SHOWN);
  if (!emitSound || !m_sound) return;
  m_sound->stop();
  m_sound->markFinished();
  m_sound = nullptr;
}
