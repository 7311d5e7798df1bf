/*
 * Draws water rings and splashes from a pool of slots that all gadgets of this class share in one
 * scene group. A slot holds three ring sets (ripples, small rings and big rings) along with splash
 * particles and a splash model. The first begin in a scene builds the pool and the first restart
 * after that fills the free list. A splash then borrows a slot, update runs its rings, and the
 * slot goes back once no ring is left. The last counted gadget to end tears the pool down.
 */
#include "effects/WaterCircles.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/effectHelpers.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_CLASS(eWaterCircles, eWaterCircles, &eWaterCircles::handleClassMsg)

namespace {
constexpr uint32_t RING_FLAGS = eNode::SHOWN | eNode::UPDATABLE | eNode::NOT_COMMITTED;
constexpr float RING_TURN_PER_INDEX = 20;
// The number of 16-bit angle units in one degree, 65536 / 360.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float RIPPLE_START = 0.5f, RIPPLE_GROWTH = 2.5f, RIPPLE_LIFE = 30;
constexpr float SMALL_START = 0.1f, SMALL_GROWTH = 1.3f, SMALL_INTERVAL = 0.5f;
constexpr float BIG_START = 1.0f, BIG_GROWTH = 8, BIG_INTERVAL = 8;
constexpr const char* SLOT_NAME_FORMAT = "wc%i";

int32_t angle16(float degrees) {
  const float units = degrees * DEGREES_TO_ANGLE16;
  // Converting an out-of-range float to an integer is undefined, so such values, and NaN, become
  // 0. In range the fraction is cut off: 20 degrees gives 3640.
  return units > -2147483648.0f && units < 2147483648.0f ? int32_t(units) : 0;
}

eRefPtr<eTriMesh> loadRingMesh(const char* archiveName) {
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(archiveName, &loadObjectsResource);
  if (!loaded || !loaded->isKindOf<eNode>()) return {};
  Cloner cloner;
  // The ring setup changes the mesh and moves it to another parent, so it works on a clone and
  // leaves the stored object as it was. The returned reference keeps the mesh alive when the rest
  // of the clone goes.
  eRefPtr<eNode> copy(cloner.cloneAs(static_cast<eNode*>(loaded.get())));
  eNode* mesh = findNodeOfType(copy.get(), eTriMesh::staticTypeInfo());
  return eRefPtr<eTriMesh>(static_cast<eTriMesh*>(mesh));
}

eRefPtr<eTransform> readyRing(eTransform* ring) {
  ring->setPosition({0, 0, 0});
  // Scale 0 keeps the ring invisible until step spawns it.
  ring->setScale(0);
  prepareSceneForDrawing(ring);
  return eRefPtr<eTransform>(ring);
}
}  // namespace

// ---- ring sets ----

void eWaterCircle::build(const char* archiveName, int count, eGroup* group) {
  // Makes count clones and then uses the prototype itself as the last ring, so a count of 32 gives
  // 33 rings. Without a mesh the set stays empty, and step and reset simply find nothing to do.
  m_ringGroup = group;
  eRefPtr<eTriMesh> mesh = loadRingMesh(archiveName);
  if (!mesh) {
    eLogf_Warning("objects/%s: no triangle mesh for the water rings; the rings stay empty", archiveName);
    return;
  }
  // The mesh still hangs below its cloned parent and must leave it before the prototype can take
  // it.
  mesh->detach();
  mesh->setVisibilityCtrl(nullptr);
  mesh->setALBox(nullptr);
  eRefPtr<eTransform> prototype(new eTransform("waterCircle", nullptr));
  prototype->setFlags(RING_FLAGS);
  prototype->setVisibilityCtrl(nullptr);
  prototype->attachChild(mesh.get());
  for (int i = 0; i < count; ++i) {
    Cloner cloner;
    // A ring's index is the array size just before it is added. Rings and ages are parallel
    // arrays, and the free and active lists store indices into them.
    m_freeRings.append(m_rings.count());
    m_rings.append(readyRing(cloner.cloneAs(prototype.get())));
    m_ages.append(0);
  }
  prepareSceneForDrawing(prototype.get());
  m_freeRings.append(m_rings.count());
  m_rings.append(prototype);
  m_ages.append(0);
  if (group)
    for (const eRefPtr<eTransform>& ring : m_rings) group->attachChild(ring.get());
}

// The values apply at the next step to living rings too, so a shorter lifetime can end a ring at
// once.
void eWaterCircle::setParameters(float startScale, float growth, float lifetime, float spawnInterval) {
  m_startScale = startScale;
  m_growth = growth;
  m_lifetime = lifetime;
  m_spawnInterval = spawnInterval;
}

// Rebuilds the free list from scratch, which works whatever state the rings are in.
void eWaterCircle::reset() {
  m_freeRings.clear();
  m_activeRings.clear();
  for (int i = 0; i < m_rings.count(); ++i) {
    m_freeRings.append(i);
    m_rings[i]->setScale(0);
    m_rings[i]->clearFlags(eNode::ENABLED);
  }
  eScene* scene = eScene::current();
  // Counting from now makes the first ring wait a full spawn interval after a reset.
  m_lastSpawnTime = scene ? scene->anim().outerTime() : 0;
}

void eWaterCircle::step(float time, float dt, const ePoint3& position, const eQuat& rotation, bool spawn) {
  // The absolute difference lets spawning go on if the clock jumps back, for instance when a
  // scene's time starts again.
  if (std::abs(time - m_lastSpawnTime) > m_spawnInterval && spawn) {
    if (!m_freeRings.isEmpty()) {
      const int k = m_freeRings.last();
      m_freeRings.pop();
      m_activeRings.append(k);
      eTransform* ring = m_rings[k].get();
      ring->setPosition(position);
      ring->setRotation(rotation);
      ring->setScale(0);
      ring->setFlags(eNode::ENABLED);
      m_ages[k] = 0;
    }
    // The time is noted even when no ring was free, so the next attempt also waits a full
    // interval.
    m_lastSpawnTime = time;
  }
  // A ring spawned above is already in the active list, so it is aged and scaled in this same
  // call.
  for (int i = 0; i < m_activeRings.count();) {
    const int k = m_activeRings[i];
    eTransform* ring = m_rings[k].get();
    m_ages[k] += dt;
    if (m_ages[k] > m_lifetime) {
      m_freeRings.append(k);
      // The last active entry fills the gap. The index does not advance, because the entry moved
      // here has not been stepped yet.
      m_activeRings[i] = m_activeRings.last();
      m_activeRings.pop();
      ring->setScale(0);
      ring->clearFlags(eNode::ENABLED);
      continue;
    }
    const float u = m_ages[k] / m_lifetime;
    // Growth is linear over the lifetime: a ripple of age 15 out of 30 has scale 0.5 * 2.5 + 0.5 =
    // 1.75.
    ring->setScale(u * m_growth + m_startScale);
    eQuat turn;
    // Each ring turns slowly with age and starts 20 degrees further than the one before, so
    // overlapping rings do not look alike. Ring 3 at age 10 stands at 70 degrees.
    turn.setAxisAngle16(ePoint3{0, 0, 1}, angle16(m_ages[k] + RING_TURN_PER_INDEX * float(k)));
    ring->setRotation(turn);
    // Fully opaque for the first half of its life, then fading evenly: at three quarters the alpha
    // is 0.5.
    if (ring->childCount() > 0) ring->child(0)->setAlpha(u < 0.5f ? 1 : 1 - (u - 0.5f) * 2);
    ++i;
  }
}

// The rings leave the scene group before the references go, since the group holds its own.
void eWaterCircle::release() {
  for (const eRefPtr<eTransform>& ring : m_rings)
    if (ring->parent()) ring->detach();
  m_rings.freeStorage();
  m_ages.freeStorage();
  m_freeRings.freeStorage();
  m_activeRings.freeStorage();
  m_ringGroup = nullptr;
}

// ---- the gadget ----

eWaterCircles::SharedSlots& eWaterCircles::shared() {
  // One pool for the whole program, created on first use and reached by every gadget through this
  // call.
  static SharedSlots s_shared;
  return s_shared;
}

eWaterCircles::eWaterCircles() = default;

eWaterCircles::~eWaterCircles() {
  // Covers a gadget destroyed without end. It lowers the count but does not tear the pool down.
  if (m_counted) --shared().users;
}

int eWaterCircles::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // Enumeration is answered before the object is used, because the object may be null.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("on", nullptr);
    e->enumMessage("off", nullptr);
    e->enumMessage("splash", nullptr);
    e->enumMessage("splashAtBone", eTransform::staticTypeInfo());
    e->enumStringProp("boneName", offsetof(eWaterCircles, boneName), "Undefined bone i eWaterCircles habdler");
    e->enumIntProp("numCircles", offsetof(eWaterCircles, numCircles), 32);
    e->enumFloatProp("zOffset", offsetof(eWaterCircles, zOffset), 0);
    e->enumBoolProp("playSound", offsetof(eWaterCircles, playSound), false);
    e->enumBoolProp("splashAtBoneOnly", offsetof(eWaterCircles, splashAtBoneOnly), false);
    e->enumFloatProp("bigCirclesTime", offsetof(eWaterCircles, bigCirclesTime), 80);
    e->enumFloatProp("bigCirclesScale", offsetof(eWaterCircles, bigCirclesScale), 1);
    e->enumFloatProp("smallCirclesTime", offsetof(eWaterCircles, smallCirclesTime), 40);
    e->enumFloatProp("smallCirclesScale", offsetof(eWaterCircles, smallCirclesScale), 1);
    e->enumGadgetProp("history", offsetof(eWaterCircles, history), eHistory::staticTypeInfo());
    e->enumStringProp("waterSplashName", offsetof(eWaterCircles, waterSplashName), "water_splash.ar");
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eWaterCircles*>(object);
  if (!g) return defaultClassHandler(object, msg);
  if (msg->is("on")) return g->m_ripplesOn = true, 1;
  if (msg->is("off")) return g->m_ripplesOn = false, 1;
  if (msg->is("splash")) {
    // A gadget limited to bones refuses a plain splash with -1, while handled messages return 1.
    if (g->splashAtBoneOnly) return -1;
    if (g->owner()) g->splashAt(worldPositionOf(g->owner()) + ePoint3{0, 0, g->zOffset + SPLASH_RAISE});
    return 1;
  }
  if (msg->is("splashAtBone")) {
    if (eTransform* bone = payloadAs<eTransform>(msg)) {
      g->splashAt(worldPositionOf(bone) + ePoint3{0, 0, g->zOffset});
      // The bone is kept, so later ripples also start from it unless a history is set.
      g->m_boneNode = bone;
    }
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eWaterCircles::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_slotIndex = -1;
  // Runs once per begin and end pair; end clears the flag.
  if (!m_slotsBuilt) {
    m_slotsBuilt = true;
    m_boneNode = nullptr;
    if (!splashAtBoneOnly && !history) {
      m_boneNode = findNode(actor, boneName);
      if (!m_boneNode) error("Cannot find bone %s.", boneName.c_str());
    }
    SharedSlots& s = shared();
    eScene* scene = eScene::current();
    eNode* found = scene ? scene->findChild(GROUP_NAME) : nullptr;
    // A shared group that is not the one found in the current scene belongs to another scene, so
    // the pool is emptied before a new one is built.
    if (s.group && found != s.group.get()) tearDownSlots();
    if (found && found == s.group.get()) {
      m_circlesGroup = s.group;
      // The pool is shared, so the ring sizes and times of the gadget that began last apply to
      // every slot.
      refreshSplashParameters();
    } else {
      buildSlots();
      m_ripplesOn = false;
      m_smallRingsOn = false;
      m_slotIndex = -1;
    }
    // Counted at most once, and only with a group, so that end and the destructor can each undo
    // exactly what was done here.
    if (!m_counted && m_circlesGroup) {
      ++s.users;
      m_counted = true;
    }
  }
  actor->setVisibilityCtrl(nullptr);
}

// With scale 1, small rings grow from 0.1 to 1.4 and big rings from 1 to 9. Ripples are left out
// because update sets their values every frame.
void eWaterCircles::refreshSplashParameters() {
  for (Slot& slot : shared().slots) {
    if (slot.smallRings)
      slot.smallRings->setParameters(SMALL_START, smallCirclesScale * SMALL_GROWTH, smallCirclesTime, SMALL_INTERVAL);
    if (slot.bigRings)
      slot.bigRings->setParameters(BIG_START, bigCirclesScale * BIG_GROWTH, bigCirclesTime, BIG_INTERVAL);
  }
}

// Without a current scene nothing is built and the gadget keeps no group, which makes update,
// splashAt and restart skip their work.
void eWaterCircles::buildSlots() {
  eScene* scene = eScene::current();
  if (!scene) return;
  SharedSlots& s = shared();
  s.group = new eEnvironment("UntitledEnvironment");
  s.group->setName(GROUP_NAME);
  scene->attachChild(s.group.get());
  m_circlesGroup = s.group;
  eRefPtr<eRefCounter> splashParticles =
      eResourceStorage::instance().getObject(SPLASH_PARTICLES, &loadParticleResource);
  for (int i = 0; i < SLOT_COUNT; ++i) {
    Slot& slot = s.slots[i];
    slot.group = new eGroup(eString::format(SLOT_NAME_FORMAT, i), nullptr);
    s.group->attachChild(slot.group.get());
    slot.ripples = new eWaterCircle;
    slot.ripples->build(RING_ARCHIVE, numCircles, slot.group.get());
    slot.smallRings = new eWaterCircle;
    slot.smallRings->build(RING_ARCHIVE, SMALL_RINGS, slot.group.get());
    slot.bigRings = new eWaterCircle;
    slot.bigRings->build(RING_ARCHIVE, BIG_RINGS, slot.group.get());
    slot.splashHolder = new eTransform("waterSplash", nullptr);
    // Slot 0 uses the object loaded before the loop; each later slot asks for it again.
    if (i > 0) splashParticles = eResourceStorage::instance().getObject(SPLASH_PARTICLES, &loadParticleResource);
    // The particles must be attached before the pivot, because splashAt treats the first child as
    // the emitters unless it is the pivot.
    if (splashParticles && splashParticles->isKindOf<eNode>())
      slot.splashHolder->attachChild(static_cast<eNode*>(splashParticles.get()));
    slot.group->attachChild(slot.splashHolder.get());
    eRefPtr<eRefCounter> model = eResourceStorage::instance().getObject(waterSplashName, &loadObjectsResource);
    slot.splashModel = model && model->isKindOf<eNode>() ? static_cast<eNode*>(model.get()) : nullptr;
    if (slot.splashModel) slot.splashModel->setName(waterSplashName);
    slot.splashPivot = new ePivot("waterSplashPivot", nullptr);
    slot.splashHolder->attachChild(slot.splashPivot.get());
    slot.splashPivot->anim().addTrack(new eTrack("default", 0, SPLASH_TRACK_END, LOOP_SINGLE));
    slot.splashPivot->anim().playTrack(0, 0, 0, 0);
    slot.splashPivot->setFlags(ePivot::CTRL_ON);
    slot.splashPivot->setInitialSRP(eSRP::identity());
    if (slot.splashModel) slot.splashPivot->attachChild(slot.splashModel.get());
    // The holder stays hidden until a splash switches it on.
    slot.splashHolder->clearFlags(eNode::ENABLED);
  }
  refreshSplashParameters();
  // An emitter of this name already in the scene is reused, otherwise one is added at the front.
  // Teardown only forgets it and leaves it in the scene.
  eNode* emitter = findNode(scene, "&SceneAmbSndEmtr");
  if (!emitter) {
    emitter = new eSndEmiterAmb;
    emitter->setName("&SceneAmbSndEmtr");
    scene->attachChild(emitter, 0);
  }
  s.ambientEmitter = emitter;
  s.sampleAvailable = findOrLoadSample(SPLASH_SAMPLE, false, false) != nullptr;
  // No slot is free yet. The built flag tells the next restart to reset the slots and put them in
  // the free list, and until then a splash finds none.
  s.freeSlots.clear();
  s.built = true;
}

void eWaterCircles::tearDownSlots() {
  SharedSlots& s = shared();
  for (Slot& slot : s.slots) {
    for (eRefPtr<eWaterCircle>* set : {&slot.ripples, &slot.smallRings, &slot.bigRings})
      if (*set) {
        (*set)->release();
        *set = nullptr;
      }
    if (slot.splashPivot && slot.splashModel) {
      if (slot.splashModel->parent() != slot.splashPivot.get())
        eFatal("%s not found.", slot.splashModel->name().c_str());
      // The local reference keeps the model alive while the slot and the pivot let go of it. A
      // count of 1 afterwards means nobody else uses the model, and only then is the hook called.
      eRefPtr<eNode> model = slot.splashModel;
      slot.splashModel = nullptr;
      model->detach();
      if (model->refCount() == 1 && unrefPhysiqueBonesHook) unrefPhysiqueBonesHook(model.get());
    }
    if (slot.splashPivot && slot.splashPivot->parent()) slot.splashPivot->detach();
    slot.splashPivot = nullptr;
    slot.splashHolder = nullptr;
    slot.group = nullptr;
  }
  s.freeSlots.freeStorage();
  if (s.group && s.group->parent()) s.group->detach();
  s.group = nullptr;
  s.ambientEmitter = nullptr;
  s.built = false;
  // Gadgets still holding the old group no longer match the shared one, so their end does not
  // lower the new count.
  s.users = 0;
}

// Needs a held slot, since the index is used without a check. More free entries than slots means
// that a slot was returned twice.
void eWaterCircles::returnSlot() {
  SharedSlots& s = shared();
  Slot& slot = s.slots[m_slotIndex];
  if (slot.group) slot.group->clearFlags(eNode::ENABLED);
  s.freeSlots.append(m_slotIndex);
  if (s.freeSlots.count() > SLOT_COUNT) error("Water splash free groups number exceed !!");
  m_slotIndex = -1;
}

void eWaterCircles::update(eAnimate*) {
  Actor* hero = theGadgetHost().getHero();
  Actor* actor = owner();
  // Without a slot nothing is drawn. As only splashAt takes one, "on" alone starts no ripples
  // before a splash.
  if (m_slotIndex < 0 || !hero || !actor || !m_circlesGroup) return;
  Slot& slot = shared().slots[m_slotIndex];
  if (!slot.ripples) return;
  ePoint3 source;
  if (history)
    source = {actor->local().pos.x, actor->local().pos.y, history->topHeight};
  else
    source = m_boneNode ? worldPositionOf(m_boneNode) : worldPositionOf(actor);
  // Compares with the source of the previous update, so the spawn interval depends on whether the
  // source has moved since then.
  const bool still = source.distance(m_lastSourcePosition) < STILL_DISTANCE;
  slot.ripples->setParameters(RIPPLE_START, RIPPLE_GROWTH, RIPPLE_LIFE, still ? STILL_INTERVAL : MOVING_INTERVAL);
  m_lastSourcePosition = source;
  const float time = actor->anim().outerTime();
  const float step = actor->anim().lastStep();
  const eQuat heroRotation = worldSRPOf(hero).rot;
  // The numbers are drawn on every update with a slot, even when no ring is spawned. The offsets
  // are centred: 0 gives minus half the spread, 0.5 gives none.
  const float r1 = randomFloat01(), r2 = randomFloat01();
  slot.ripples->step(time, step,
                     {source.x + r2 * RIPPLE_SPREAD - RIPPLE_SPREAD / 2, source.y + r1 * RIPPLE_SPREAD - RIPPLE_SPREAD / 2,
                      source.z + zOffset},
                     heroRotation, m_ripplesOn);
  const float r3 = randomFloat01(), r4 = randomFloat01();
  slot.smallRings->step(time, step,
                        {m_splashPosition.x + (r4 * SMALL_SPREAD - SMALL_SPREAD / 2) * SMALL_SPREAD_SCALE,
                         m_splashPosition.y + (r3 * SMALL_SPREAD - SMALL_SPREAD / 2) * SMALL_SPREAD_SCALE,
                         m_splashPosition.z},
                        heroRotation, m_smallRingsOn);
  slot.bigRings->step(time, step, m_splashPosition, heroRotation, m_bigRingsOn);
  m_smallRingsTimer -= step;
  // An expired timer only stops new rings; those already out live to their end.
  if (m_smallRingsTimer < 0) m_smallRingsOn = false;
  m_bigRingsTimer -= step;
  if (m_bigRingsTimer < 0) m_bigRingsOn = false;
  m_splashModelTime += step;
  // Hides the splash model once its time is up, while particles and rings carry on.
  if (m_splashModelTime > SPLASH_MODEL_TIME && m_splashModelTime < SPLASH_MODEL_LATE) {
    if (slot.splashPivot) slot.splashPivot->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
    m_splashModelTime = SPLASH_MODEL_DONE;
  }
  // The slot is kept as long as any of its three sets has a living ring, then it goes back for
  // other gadgets to use.
  if (slot.ripples->activeCount() + slot.smallRings->activeCount() + slot.bigRings->activeCount() > 0)
    slot.group->setFlags(eNode::ENABLED);
  else
    returnSlot();
}

void eWaterCircles::splashAt(const ePoint3& position) {
  m_splashModelTime = 0;
  SharedSlots& s = shared();
  if (!m_circlesGroup || s.group != m_circlesGroup) return;
  // A gadget that already holds a slot reuses it: the splash moves to the new position and its
  // timers start again, while rings already out stay where they are. If no slot is free, the
  // splash is dropped.
  if (m_slotIndex == -1) {
    if (s.freeSlots.isEmpty()) return;
    m_slotIndex = s.freeSlots.last();
    s.freeSlots.pop();
  }
  Slot& slot = s.slots[m_slotIndex];
  slot.splashHolder->setFlags(eNode::ENABLED);
  m_splashPosition = position;
  slot.splashHolder->setPosition(position);
  if (slot.splashHolder->childCount() > 0 && slot.splashHolder->child(0) != slot.splashPivot.get())
    restartThenPlayEmitters(slot.splashHolder->child(0));
  m_smallRingsTimer = SMALL_RINGS_TIME;
  m_smallRingsOn = true;
  m_bigRingsTimer = BIG_RINGS_TIME;
  m_bigRingsOn = true;
  slot.splashPivot->setFlags(eNode::ENABLED);
  slot.group->setFlags(eNode::ENABLED);
  // Plays the track from its start, so a second splash does not continue the first one's
  // animation.
  slot.splashPivot->anim().playTrack(0, 0, 0, 0);
  playSplashSound();
}

float eWaterCircles::distanceVolume(float d) {
  // Full volume up to FULL_VOLUME_DISTANCE, then a linear fall over FADE_DISTANCE. The result
  // never drops below MIN_VOLUME, so a distant splash keeps that level.
  float v = d <= FULL_VOLUME_DISTANCE ? 1 : std::clamp(1 - (d - FULL_VOLUME_DISTANCE) / FADE_DISTANCE, 0.0f, 1.0f);
  return std::clamp(v, MIN_VOLUME, 1.0f);
}

void eWaterCircles::playSplashSound() {
  const SharedSlots& s = shared();
  // sampleAvailable was found when the pool was built, so a missing sample is not searched for at
  // every splash.
  if (!playSound || !s.sampleAvailable || !s.ambientEmitter || !owner()) return;
  // Heard from the listener: the observer, or the origin without one.
  const eTransform* listener = theGadgetHost().getObserverNode();
  const ePoint3 ear = listener ? worldPositionOf(listener) : ePoint3{0, 0, 0};
  // The distance is measured from the owner, not from the point of the splash.
  const float v = distanceVolume(worldPositionOf(owner()).distance(ear));
  static_cast<eSndEmiter*>(s.ambientEmitter)
      ->playSample(findOrLoadSample(SPLASH_SAMPLE, false, false), SPLASH_VOLUME * v, 1.0f, 0.0f, nullptr);
}

void eWaterCircles::restart() {
  Gadget::restart();
  SharedSlots& s = shared();
  if (m_circlesGroup && s.group == m_circlesGroup) {
    // Only the first restart after a build resets all slots and fills the free list. Clearing the
    // flag keeps the restarts of other gadgets from taking slots that are in use.
    if (s.built) {
      s.built = false;
      s.freeSlots.clear();
      for (int i = 0; i < SLOT_COUNT; ++i) {
        Slot& slot = s.slots[i];
        slot.group->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
        if (slot.splashPivot) slot.splashPivot->setFlags(ePivot::CTRL_ON);
        slot.splashHolder->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
        slot.ripples->reset();
        slot.smallRings->reset();
        slot.bigRings->reset();
        s.freeSlots.append(i);
      }
    }
    // Later restarts give back only this gadget's own slot, with its rings reset so that the next
    // user starts with none showing.
    if (m_slotIndex != -1) {
      Slot& slot = s.slots[m_slotIndex];
      slot.group->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
      if (slot.splashPivot) {
        slot.splashPivot->setFlags(ePivot::CTRL_ON);
        slot.splashHolder->clearFlags(eNode::ENABLED);
      }
      slot.ripples->reset();
      slot.smallRings->reset();
      slot.bigRings->reset();
      s.freeSlots.append(m_slotIndex);
      m_slotIndex = -1;
    }
  }
  // Ripples stay off after a restart until an "on" message arrives.
  m_ripplesOn = false;
}

void eWaterCircles::end() {
  if (m_circlesGroup) {
    m_slotsBuilt = false;
    SharedSlots& s = shared();
    if (s.group == m_circlesGroup) {
      // The slot goes back before the count drops, because the teardown empties the free list and
      // the slots.
      if (m_slotIndex != -1) returnSlot();
      if (m_counted && --s.users == 0) tearDownSlots();
    }
    // Cleared so that the destructor does not lower the count a second time.
    m_counted = false;
    m_circlesGroup = nullptr;
  }
  Gadget::end();
}
