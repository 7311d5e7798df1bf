/*
 * Drives particle sets held as children: a step finds where the emitter is, advances the shared
 * m_global block and hands it to the sets, while emitParticle of the shape gives a new particle
 * its position, birth and direction. Looping emitters step when drawn, the others when updated.
 * Messages start, stop and rewind the emitter through m_stopped and the ENABLED flag, which are
 * kept in line by setStopped, update and restartEmitter. m_current, m_previous, m_rotation and
 * m_scale come from takePlacement and have to be fresh before particles are emitted.
 */
#include "effects/particles/ParticleEmiter.h"

#include <algorithm>
#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "effects/particles/ParticleSet.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/input/FrameState.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_ABSTRACT(eParticleEmiter, eParticleEmiter, &eParticleEmiter::classHandler)
E_IMPLEMENT_TABLE_CLASS(ePointEmiter, ePointEmiter, &eParticleEmiter::classHandler)
E_IMPLEMENT_TABLE_CLASS(eLineEmiter, eLineEmiter, &eParticleEmiter::classHandler)
E_IMPLEMENT_TABLE_CLASS(ePlaneEmiter, ePlaneEmiter, &eParticleEmiter::classHandler)
E_IMPLEMENT_TABLE_CLASS(eSphereEmiter, eSphereEmiter, &eParticleEmiter::classHandler)

namespace {
// Has to equal eParticleManager::HOLDER_NAME, or eligibleParent no longer recognises the manager's
// holders.
constexpr const char* PROXY_PARENT_NAME = "$pmt";
constexpr float DEFAULT_BOUND_RADIUS = 128;
constexpr int DEGREE_TENTHS = 10;
// cos a is read as sin(a + 90 degrees), so for angles up to 3599 the table must reach index 4499.
constexpr int COSINE_OFFSET = 900;
constexpr int FULL_TURN_TENTHS = 3600;
constexpr float OUTLINE_POINT_RADIUS = 8;
constexpr float OUTLINE_ARROW_LENGTH = 64;
constexpr float SPHERE_OUTLINE_ALPHA = 0.1f;

inline float sinTenths(int a) { return degreeSineTable[a]; }
inline float cosTenths(int a) { return degreeSineTable[a + COSINE_OFFSET]; }
// An angle drawn from spread or azimuth, in tenths of a degree; an archived range past a full turn (or below 0)
// wraps into the sine table.
inline int tenths(float u, float degrees) {
  // Half of 360 degrees gives 1800; three quarters of 720 gives 5400, which wraps to 1800; half of
  // -90 gives -450, which becomes 3150. Infinity and NaN are caught first because converting them
  // to int is undefined.
  const float v = u * degrees * DEGREE_TENTHS;
  if (!std::isfinite(v)) return 0;
  const int t = int(std::fmod(v, float(FULL_TURN_TENTHS)));
  return t < 0 ? t + FULL_TURN_TENTHS : t;
}

// e is the angle away from +z and a the turn about z, both in tenths: e = 0 gives (0, 0, 1)
// whatever a is, and e = 900 with a = 0 gives (1, 0, 0).
ePoint3 coneDirection(int a, int e) { return {cosTenths(a) * sinTenths(e), sinTenths(a) * sinTenths(e), cosTenths(e)}; }

// Rebuilds one level: the local placement is combined with the stored world of the nearest
// transform above, which is itself taken as up to date. Without inheritance the local placement
// already is the world.
eSRP recomputedWorld(eTransform* t, bool pivotWithoutInheritance) {
  if (pivotWithoutInheritance) return t->local();
  eSRP world = t->local();
  eNode* up = t->parent();
  while (up && !up->isKindOf<eTransform>()) up = up->parent();
  if (up) world.multiply(static_cast<eTransform*>(up)->world());
  return world;
}

// Accepts a bare float message or a boxed eFloat. found tells a real 0 from a message that carries
// no number.
float payloadFloat(eMsg* msg, bool& found) {
  found = true;
  if (msg->isKindOf<eFloatMsg>()) return static_cast<eFloatMsg*>(msg)->value;
  if (msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (v && v->isKindOf<eFloat>()) return static_cast<eFloat*>(v)->value;
  }
  found = false;
  return 0;
}
}  // namespace

// ---- eParticleEmiter ----

eParticleEmiter::eParticleEmiter() : m_stepCounter(int32_t(STEP_COUNTER_RANGE * randomFloat01())) {
  ++s_liveCount;
  setBound(eSphere{{0, 0, 0}, DEFAULT_BOUND_RADIUS});
  setStaticBound(true);
}

// The clock, the current placement and the attachment are not copied, so a clone has to be
// attached anew. The sound emitter goes through the cloner, and the step counter gets its own
// random start.
eParticleEmiter::eParticleEmiter(const eParticleEmiter* source, Cloner& cloner)
    : eGroup(source, cloner),
      m_spread(source->m_spread),
      m_azimuth(source->m_azimuth),
      m_global(source->m_global),
      m_rotation(source->m_rotation),
      m_scale(source->m_scale),
      m_initiallyStopped(source->m_initiallyStopped),
      m_stopped(source->m_stopped),
      m_reservedInt(source->m_reservedInt),
      m_fade(source->m_fade),
      m_nearRange(source->m_nearRange),
      m_farRange(source->m_farRange),
      m_stepCounter(int32_t(STEP_COUNTER_RANGE * randomFloat01())),
      m_soundName(source->m_soundName),
      m_ownsSoundEmitter(source->m_ownsSoundEmitter),
      m_localSpace(source->m_localSpace),
      m_reservedByte(source->m_reservedByte) {
  ++s_liveCount;
  if (source->m_soundEmitter) m_soundEmitter = static_cast<eRefCounter*>(cloner.clone(source->m_soundEmitter.get()));
}

int eParticleEmiter::classHandler(eObject* object, eMsg* msg) {
  // A null object means the class itself is being asked for its messages; with an object the
  // request falls through to the group handler at the end.
  if (eEnumMsg* e = object ? nullptr : enumRequest(msg)) {
    for (const char* name : {"play", "restartThenPlay", "finishEmit", "startEmit", "kill", "stopEmit"})
      e->enumMessage(name, nullptr);
    e->enumMessage("setMasterBlend", eFloat::staticTypeInfo());
    return eGroup::handleGroupMsg(nullptr, msg);
  }
  auto* emitter = static_cast<eParticleEmiter*>(object);
  if (!emitter) return eGroup::handleGroupMsg(nullptr, msg);
  if (msg->is("play")) {
    emitter->setStopped(0);
  } else if (msg->is("restartThenPlay")) {
    emitter->restartThenPlay();
  } else if (msg->is("finishEmit")) {
    emitter->finishEmit();
  } else if (msg->is("startEmit")) {
    emitter->startEmit();
  } else if (msg->is("kill")) {
    emitter->restartEmitter(0);
  } else if (msg->is("stopEmit")) {
    // restartEmitter puts back the initial stopped state, so the explicit stop has to come after
    // it.
    emitter->restartEmitter(0);
    emitter->setStopped(1);
  } else if (msg->is("setMasterBlend")) {
    bool found = false;
    const float v = payloadFloat(msg, found);
    if (!found) return eGroup::handleGroupMsg(emitter, msg);
    emitter->m_global.alphaMultiplier = std::clamp(v, 0.0f, 1.0f);
  } else {
    return eGroup::handleGroupMsg(emitter, msg);
  }
  return 1;
}

// A parent is switched along with the emitter when it is a proxy or a manager's holder and has no
// other child; with siblings under it, they would be switched too.
eGroup* eParticleEmiter::eligibleParent() const {
  eGroup* p = parent();
  if (!p || p->childCount() != 1) return nullptr;
  return p->isKindOf<eProxy>() || p->name() == PROXY_PARENT_NAME ? p : nullptr;
}

void eParticleEmiter::setEnabled(bool on) {
  eGroup* p = eligibleParent();
  if (on) {
    setFlags(ENABLED);
    if (p) p->setFlags(ENABLED);
  } else {
    clearFlags(ENABLED);
    if (p) p->clearFlags(ENABLED);
  }
}

void eParticleEmiter::setInitiallyEnabled(bool on) {
  eGroup* p = eligibleParent();
  if (on) {
    setFlags(INITIALLY_ENABLED);
    if (p) p->setFlags(INITIALLY_ENABLED);
  } else {
    clearFlags(INITIALLY_ENABLED);
    if (p) p->clearFlags(INITIALLY_ENABLED);
  }
}

// Stopping leaves ENABLED alone, and the next update clears it. Playing has to set it here, since
// a disabled emitter needs switching on again.
void eParticleEmiter::setStopped(uint8_t stopped) {
  m_stopped = stopped;
  if (!stopped) setEnabled(true);
}

bool eParticleEmiter::anyLiveParticles() const {
  for (int i = 0; i < childCount(); ++i)
    if (child(i)->isKindOf<eParticleSet>() && static_cast<eParticleSet*>(child(i))->liveCount() > 0) return true;
  return false;
}

// Answers false when there is no transform to emit from, and the step is then dropped. In local
// space the particles stay about the origin, and innerDraw applies the placement as a matrix
// instead.
bool eParticleEmiter::takePlacement(eTransform* transform) {
  if (m_localSpace) {
    m_current = m_previous = {0, 0, 0};
    m_rotation = eQuat::identity();
    m_scale = 1;
    return true;
  }
  if (m_attachNode) {
    // When the attach node or the watched one is hidden, emission is ended but the emitter stays
    // enabled until its last particle has died, so that the effect fades out instead of vanishing.
    if (!m_attachNode->hasFlags(SHOWN) || (m_watchNode && !m_watchNode->hasFlags(SHOWN))) {
      finishEmit();
      if (!anyLiveParticles()) {
        setEnabled(false);
        setInitiallyEnabled(false);
      }
    }
    // An attach node that is not a transform leaves m_current and m_previous as they were;
    // rotation and scale then come from the transform passed in.
    if (m_attachNode->isKindOf<eTransform>()) {
      auto* attach = static_cast<eTransform*>(m_attachNode.get());
      m_current = attach->world().transformPoint(m_attachOffset);
      m_previous = attach->previousWorld().transformPoint(m_attachOffset);
      transform = attach;
    }
  } else {
    if (!transform) return false;
    m_current = transform->world().pos;
    m_previous = transform->previousWorld().pos;
  }
  if (!transform) return false;
  m_rotation = transform->world().rot;
  m_scale = transform->world().scale;
  return true;
}

void eParticleEmiter::step(float time, eTransform* transform) {
  eScene* home = applicationScene ? applicationScene() : nullptr;
  m_otherScene = home && home != eScene::current() ? 1 : 0;
  // A negative m_lastTime, set by restartEmitter, marks a clock with no earlier time to measure
  // from. Later steps are clamped, so a long pause counts as MAX_STEP and a clock that runs
  // backwards as MIN_STEP.
  if (m_lastTime < 0) {
    m_lastTime = time;
    m_step = FIRST_STEP;
  } else {
    m_step = std::clamp(time - m_lastTime, MIN_STEP, MAX_STEP);
    m_lastTime = time;
  }
  if (m_stopped) return;
  if (!takePlacement(transform)) return;
  m_global.scale = m_scale;
  m_advanced = 1;
  m_global.advance(m_step);
  // The type is compared exactly, so classes derived from eParticleSet are not emitted here,
  // although the restart, start and finish loops do reach them.
  for (int i = 0; i < childCount(); ++i)
    if (child(i)->getTypeInfo() == eParticleSet::staticTypeInfo())
      static_cast<eParticleSet*>(child(i))->emit(m_global.block());
  ++m_stepCounter;
}

void eParticleEmiter::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eGroup::update(anim, step, time, parentWorld, moved);
  // The parameter step hides the method of that name, hence this->. A looping emitter is left to
  // innerDraw, so it is stepped once for each time it is drawn.
  if (!m_global.loop && !m_stopped) this->step(time, getParentTransform());
  if (m_global.isFinished() || m_stopped) setEnabled(false);
}

void eParticleEmiter::innerDraw(eDrawContext& ctx) {
  if (m_global.loop) step(ctx.currentTime, ctx.currentTransform);
  if (m_stopped) return;
  if (!m_localSpace) {
    eGroup::innerDraw(ctx);
  } else {
    eMatrix4 m;
    if (m_attachNode && m_attachNode->isKindOf<eTransform>()) {
      static_cast<eTransform*>(m_attachNode.get())->world().writeMatrix(m);
      const ePoint3 p = m.transformPointCopy(m_attachOffset);
      // Replaces the translation of the matrix with the attach offset taken into world space,
      // keeping the node's rotation and scale.
      m.m[12] = p.x, m.m[13] = p.y, m.m[14] = p.z;
    } else if (eTransform* t = getParentTransform()) {
      t->world().writeMatrix(m);
    } else {
      m = eMatrix4::identity();
    }
    const eMatrix4* saved = activeInstanceMatrix;
    // The pointer refers to a local matrix, so the old one must be put back before this block
    // ends.
    activeInstanceMatrix = &m;
    eGroup::innerDraw(ctx);
    activeInstanceMatrix = saved;
  }
  if (isKeyToggled(DEBUG_OUTLINE_KEY)) drawOutline(ctx);
}

void eParticleEmiter::drawOutline(eDrawContext& ctx) {
  ctx.unbindMaterial();
  ctx.loadTransform();
  glColor4f(1, 1, 1, 1);
  drawDebugArrow({0, 0, 0}, {0, 0, OUTLINE_ARROW_LENGTH});
}

// Rewinds to the initial state. m_lastTime = -1 makes the next step a first one, and prewarm goes
// on to the particle sets. If the emitter starts out stopped, it also ends up disabled.
void eParticleEmiter::restartEmitter(int prewarm) {
  m_global.rewind();
  setStopped(m_initiallyStopped);
  m_lastTime = -1;
  m_step = FIRST_STEP;
  // Called by its class name because the loop below restarts the children itself.
  eNode::restart(nullptr);
  for (int i = 0; i < childCount(); ++i) {
    if (child(i)->isKindOf<eParticleSet>())
      static_cast<eParticleSet*>(child(i))->restartSet(prewarm);
    else
      child(i)->restart(nullptr);
  }
  if (m_stopped) {
    setEnabled(false);
    setInitiallyEnabled(false);
  }
}

void eParticleEmiter::restartThenPlay() {
  // The parent may have been moved just now, as the manager does with its holders. Setting the
  // previous world to the same value keeps a point emitter from spreading its first particles
  // between the old place and the new: after a move from 0 to 1000, weight 0.5 would give 500.
  if (eTransform* t = getParentTransform()) {
    const eSRP world = recomputedWorld(t, false);
    t->setWorldSRP(world);
    t->setPreviousWorldSRP(world);
  }
  if (m_attachNode) setBound(eSphere{{0, 0, 0}, ATTACHED_BOUND_RADIUS});
  restartEmitter(0);
  // restartEmitter may leave an initially stopped emitter stopped and disabled; this undoes both.
  setStopped(0);
  if (m_soundEmitter && !m_soundName.isEmpty() && m_soundEmitter->isKindOf<eSndEmiter>())
    static_cast<eSndEmiter*>(m_soundEmitter.get())->playSample(findOrLoadSample(m_soundName.c_str(), false, false), 1, 1, 0,
                                                               nullptr);
}

void eParticleEmiter::detachChildSoundEmitter() {
  for (int i = 0; i < childCount(); ++i) {
    if (child(i)->isKindOf<eSndEmiter>()) {
      // Detaching changes the child list being walked, so the loop ends with the first sound
      // emitter found.
      child(i)->detach();
      return;
    }
  }
}

void eParticleEmiter::begin() {
  eGroup::begin();
  // Fetches the sample ahead of time; the result is dropped, and restartThenPlay asks for it again
  // by name.
  if (!m_soundName.isEmpty()) findOrLoadSample(m_soundName.c_str(), false, false);
}

// Resumes without rewinding: the sets are started at the present m_global.time. A pivot that
// doesn't inherit its placement uses its local one as the world.
void eParticleEmiter::startEmit() {
  setStopped(0);
  if (eTransform* t = getParentTransform()) {
    const bool plainPivot = t->isKindOf<ePivot>() && !t->hasFlags(ePivot::SRP_INHERITANCE);
    const eSRP world = recomputedWorld(t, plainPivot);
    t->setWorldSRP(world);
    t->setPreviousWorldSRP(world);
  }
  for (int i = 0; i < childCount(); ++i)
    if (child(i)->isKindOf<eParticleSet>()) static_cast<eParticleSet*>(child(i))->start(m_global.time);
}

void eParticleEmiter::finishEmit() {
  for (int i = 0; i < childCount(); ++i)
    if (child(i)->isKindOf<eParticleSet>()) static_cast<eParticleSet*>(child(i))->finish();
}

void eParticleEmiter::attach(eNode* attachNode, eNode* watchNode, const ePoint3& offset) {
  m_attachNode = attachNode;
  m_watchNode = watchNode;
  m_attachOffset = offset;
}

// m_fade is 0 near the camera and 1 far from it. With ranges 100 and 300 and factor 2 the fade
// runs from 200 to 600, so a distance of 300 gives 0.25. Without a camera, or in another scene, it
// is 0.
void eParticleEmiter::updateDistanceFade(const ePoint3& position, float factor) {
  m_reservedInt = 0;
  eObserver* camera = applicationCamera ? applicationCamera() : nullptr;
  if (m_otherScene || !camera) {
    m_fade = 0;
    return;
  }
  const ePoint3 d = camera->world().pos - position;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float s = std::fabs(factor);
  if (distance < s * m_nearRange)
    m_fade = 0;
  else if (distance > s * m_farRange)
    m_fade = 1;
  else
    m_fade = (distance - s * m_nearRange) / (s * (m_farRange - m_nearRange));
}

void eParticleEmiter::setBoundFromBox(const eBox3& box) {
  // A box whose max.x lies below its min.x counts as empty and gives radius -1. Otherwise the
  // sphere reaches the corners: (0, 0, 0) to (6, 8, 0) gives centre (3, 4, 0) and radius 5.
  if (box.max.x < box.min.x) {
    setBound(eSphere{{0, 0, 0}, -1});
    return;
  }
  const ePoint3 c{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
  const ePoint3 h{box.max.x - c.x, box.max.y - c.y, box.max.z - c.z};
  setBound(eSphere{c, std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z)});
}

// The tilt is drawn evenly between 0 and m_spread, so directions crowd towards the axis.
ePoint3 eParticleEmiter::drawDirection() const {
  const int a = tenths(randomFloat01(), m_azimuth);
  const int e = tenths(randomFloat01(), m_spread);
  return m_rotation.rotateVector(coneDirection(a, e));
}

// The order of the calls is the archive's layout, so a new field needs a version test and a value
// for older archives, as the later blocks have.
void eParticleEmiter::serialize(Archive& ar) {
  eGroup::serialize(ar);
  for (float* f : {&m_lastTime, &m_step, &m_spread, &m_azimuth, &m_current.x, &m_current.y, &m_current.z})
    ar.serializeFloat(*f);
  m_global.serialize(ar);
  ar.SerializeBytes(&m_rotation, int32_t(sizeof(eQuat)));
  if (ar.version() >= VERSION_STOPPED)
    ar.serializeByte(m_stopped);
  else if (ar.isLoading())
    m_stopped = 0;
  ar.serializeByte(m_initiallyStopped);
  // On loading, the stopped state read above gives way to the initial one.
  if (ar.isLoading()) m_stopped = m_initiallyStopped;
  ar.serializeInt(m_reservedInt);
  ar.serializeFloat(m_nearRange);
  ar.serializeFloat(m_farRange);
  ar.serializeInt(m_stepCounter);
  // A non-looping emitter is left stopped, to wait for a message that plays it; this happens on
  // saving as well as on loading.
  if (!m_global.loop) {
    m_initiallyStopped = 1;
    setStopped(1);
  }
  if (ar.version() >= VERSION_SOUND) {
    ar.serializeByte(m_ownsSoundEmitter);
    serializeString(ar, m_soundName);
    ar.serializeRef(m_soundEmitter);
    if (ar.isLoading() && !m_ownsSoundEmitter && !m_soundEmitter) detachChildSoundEmitter();
  } else if (ar.isLoading()) {
    m_soundName = eString();
    m_ownsSoundEmitter = 0;
    m_soundEmitter.release();
  }
  if (ar.version() >= VERSION_LOCAL_SPACE) {
    ar.serializeByte(m_localSpace);
    ar.serializeByte(m_reservedByte);
  } else if (ar.isLoading()) {
    m_localSpace = m_reservedByte = 0;
  }
}

// ---- shapes ----

ePointEmiter::ePointEmiter() { m_spread = 5, m_azimuth = 360; }

void ePointEmiter::emitParticle(eParticle& p, float birth, float weight) {
  // weight 1 is the present position and 0 the previous one, so particles born within one step are
  // spread along the path moved.
  p.position = m_current * weight + m_previous * (1 - weight);
  p.birth = birth;
  p.direction = drawDirection();
}

void ePointEmiter::drawOutline(eDrawContext& ctx) {
  eParticleEmiter::drawOutline(ctx);
  drawDebugSphere({0, 0, 0}, OUTLINE_POINT_RADIUS, false);
}

eLineEmiter::eLineEmiter() { m_spread = 30, m_azimuth = 360; }

eLineEmiter::eLineEmiter(const eLineEmiter* source, Cloner& cloner)
    : eParticleEmiter(source, cloner), m_length(source->m_length) {}

// The ends are relative to m_current, which emitParticle adds. Length 100 at scale 2 without
// rotation gives x = -100 and 100.
void eLineEmiter::computeEnds(const eQuat& rotation, float scale) {
  m_endA = rotation.rotateVector(ePoint3{-m_length / 2 * scale, 0, 0});
  m_endB = rotation.rotateVector(ePoint3{m_length / 2 * scale, 0, 0});
}

void eLineEmiter::innerDraw(eDrawContext& ctx) {
  // Runs before the base draw because that is where a looping emitter emits; the rotation and
  // scale are those of the last placement taken.
  computeEnds(m_rotation, m_scale);
  eParticleEmiter::innerDraw(ctx);
}

void eLineEmiter::restart(eAnimate* anim) {
  eParticleEmiter::restart(anim);
  // No scale or rotation here: in local space the draw matrix supplies both.
  if (m_localSpace) {
    m_endA = {-m_length / 2, 0, 0};
    m_endB = {m_length / 2, 0, 0};
  } else if (eTransform* t = getParentTransform()) {
    computeEnds(t->world().rot, t->world().scale);
  }
}

void eLineEmiter::emitParticle(eParticle& p, float birth, float) {
  const float v = randomFloat01();
  // v picks an even spot between the ends; the weight is ignored, so movement within a step is not
  // smoothed.
  p.position = m_endA * (1 - v) + m_endB * v + m_current;
  p.birth = birth;
  p.direction = drawDirection();
}

void eLineEmiter::drawOutline(eDrawContext& ctx) {
  eParticleEmiter::drawOutline(ctx);
  drawDebugLine({-m_length / 2, 0, 0}, {m_length / 2, 0, 0});
}

void eLineEmiter::serialize(Archive& ar) {
  eParticleEmiter::serialize(ar);
  for (float* f : {&m_length, &m_endA.x, &m_endA.y, &m_endA.z, &m_endB.x, &m_endB.y, &m_endB.z}) ar.serializeFloat(*f);
}

// With no spread the direction is the emitter's rotated +z, square to the plane.
ePlaneEmiter::ePlaneEmiter() { m_spread = 0, m_azimuth = 0; }

ePlaneEmiter::ePlaneEmiter(const ePlaneEmiter* source, Cloner& cloner)
    : eParticleEmiter(source, cloner), m_width(source->m_width), m_height(source->m_height) {}

void ePlaneEmiter::emitParticle(eParticle& p, float birth, float) {
  // Width 64 at scale 1 gives x from 32 down to -32; the point is then rotated out of the
  // emitter's own plane.
  const float x = (m_width / 2 - randomFloat01() * m_width) * m_scale;
  const float y = (m_height / 2 - randomFloat01() * m_height) * m_scale;
  p.position = m_rotation.rotateVector(ePoint3{x, y, 0}) + m_current;
  p.birth = birth;
  p.direction = drawDirection();
}

void ePlaneEmiter::drawOutline(eDrawContext& ctx) {
  eParticleEmiter::drawOutline(ctx);
  drawDebugBox(eBox3{{-m_width / 2, -m_height / 2, 0}, {m_width / 2, m_height / 2, 0}}, false);
}

void ePlaneEmiter::serialize(Archive& ar) {
  eParticleEmiter::serialize(ar);
  ar.serializeFloat(m_width);
  ar.serializeFloat(m_height);
}

eSphereEmiter::eSphereEmiter(const eSphereEmiter* source, Cloner& cloner)
    : eParticleEmiter(source, cloner), m_radius(source->m_radius), m_inward(source->m_inward) {}

void eSphereEmiter::emitParticle(eParticle& p, float birth, float) {
  p.birth = birth;
  // Both angles cover a full turn, so points lie denser near the poles on the z axis. The
  // emitter's rotation is not applied, and n serves as both the place on the sphere and the
  // direction.
  const int a = int(randomFloat01() * FULL_TURN_TENTHS);
  const int e = int(randomFloat01() * FULL_TURN_TENTHS);
  const ePoint3 n = coneDirection(a, e);
  p.position = n * (m_scale * m_radius) + m_current;
  p.direction = m_inward ? n * -1.0f : n;
}

// Does not call the base version, so no arrow is drawn, and the drawing state has to be set up
// here.
void eSphereEmiter::drawOutline(eDrawContext& ctx) {
  ctx.unbindMaterial();
  ctx.loadTransform();
  glColor4f(1, 1, 1, SPHERE_OUTLINE_ALPHA);
  drawDebugSphere({0, 0, 0}, m_radius, false);
}

void eSphereEmiter::serialize(Archive& ar) {
  eParticleEmiter::serialize(ar);
  ar.serializeFloat(m_radius);
  ar.serializeByte(m_inward);
}
