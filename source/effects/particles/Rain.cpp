/*
 * Turns eSnow's quads into rain and adds drops, splashes and sound. The quads come from eSnow with
 * other parameters, while begin builds two fixed pools of nodes, the collision box and the scene
 * group. An update with an observer and a hero traces one random column of the box, and a hit
 * moves an index from a free list to an active one. Ageing later hands the index back, so nodes
 * are reused rather than created during play. The alpha that eSnow fades gates new drops, scales
 * their opacity and sets the volume target.
 */
#include "effects/particles/Rain.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/ResourceStorage.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"

// Rain has no handler of its own; eSnow's answers for it, so showSystem and hideSystem work on
// rain too.
E_IMPLEMENT_TABLE_CLASS(eRain, eRain, &eSnow::classHandler)
E_IMPLEMENT_TABLE_CLASS(eRainSoundCallback, eRainSoundCallback, &defaultClassHandler)

namespace {
// The rain's collision box around its centre; wider towards -x.
constexpr eALBoxCoords RAIN_BOX{{-612, -512, -500, 512, 512, 150}};
// 65536 / (2 * pi): a full turn is 65536 units, so pi / 2 comes to about 16384.
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float SPLASH_BASE_SCALE = 0.8f;
constexpr float SPLASH_SCALE_SPREAD = 0.3f;
constexpr float DROP_BASE_SCALE = 0.25f;
constexpr float DROP_SCALE_PER_INDEX = 0.01f;

eTransform* readyPoolNode(eTransform* node) {
  node->setPosition({0, 0, 0});
  // Scale 0 keeps a pooled node out of sight until spawnAt gives it a size.
  node->setScale(0);
  node->invalidateBound();
  prepareSceneForDrawing(node);
  return node;
}

// count − 1 clones of the prototype, then the prototype itself.
void fillPool(eTransform* prototype, int count, eArray<eRefPtr<eTransform>>& nodes, eArray<float>& ages,
              eArray<int>& free) {
  // The prototype goes in last because readyPoolNode changes it, and clones taken after that would
  // start from the altered node. With count 61, indices 0 to 59 are clones and 60 is the
  // prototype.
  for (int i = 0; i < count; ++i) {
    eTransform* node = prototype;
    if (i < count - 1) {
      Cloner cloner;
      node = cloner.cloneAs(prototype);
    }
    free.append(nodes.count());
    nodes.append(eRefPtr<eTransform>(readyPoolNode(node)));
    ages.append(0);
  }
}

// Takes the last free index into the active list; -1 when the pool is used up.
int takeFree(eArray<int>& free, eArray<int>& active) {
  // An index sits in either the free or the active list, so it must leave one as it enters the
  // other.
  if (free.count() == 0) return -1;
  const int index = free.last();
  free.pop();
  active.append(index);
  return index;
}

eRefPtr<eTransform> loadDropPrototype() {
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(eRain::DROP_ARCHIVE, &loadObjectsResource);
  if (!loaded || !loaded->isKindOf<eNode>()) {
    eLogf_Warning("objects/%s: the rain drop cannot be read; the rain shows no drops", eRain::DROP_ARCHIVE);
    return {};
  }
  Cloner cloner;
  // Works on a copy, so removing the collision box below leaves the object held by the storage as
  // it was.
  eRefPtr<eNode> copy(cloner.cloneAs(static_cast<eNode*>(loaded.get())));
  auto* mesh = static_cast<eTriMesh*>(findNodeOfType(copy.get(), &eClassTable::record(eClassRow::eTriMesh)));
  if (!mesh) {
    eLogf_Warning("objects/%s: no triangle mesh for the rain drop; the rain shows no drops", eRain::DROP_ARCHIVE);
    return {};
  }
  mesh->setALBox(nullptr);
  eRefPtr<eTransform> drop(new eTransform("rainDrop", nullptr));
  drop->clearFlags(eNode::UPDATABLE);
  drop->attachChild(mesh);
  return drop;
}

eRefPtr<eTransform> loadSplashPrototype() {
  const eString path = getBuildDirectory() + eRain::SPLASH_ARCHIVE;
  eObject* loaded = loadArchive(Archive::Source::file(path.c_str()), eRain::SPLASH_MIN_VERSION,
                                eRain::SPLASH_CURRENT_VERSION);
  if (!loaded || !loaded->isKindOf<eNode>()) {
    // Covers both failures: deleting null does nothing, and an object of the wrong class has no
    // other owner yet.
    delete loaded;
    eLogf_Warning("%s: the rain splash cannot be read; the rain shows no splashes", path.c_str());
    return {};
  }
  eRefPtr<eNode> hold(static_cast<eNode*>(loaded));
  Cloner cloner;
  eRefPtr<eTransform> splash(new eTransform("rainDropParticles", nullptr));
  splash->setFlags(eNode::UPDATABLE);
  // The clone becomes child 0, where spawnAt looks for the emitter to restart.
  splash->attachChild(cloner.cloneAs(hold.get()));
  return splash;
}
}  // namespace

bool eRainSoundCallback::onSoundUpdate(eSound* sound, eAnimate*, float, float time) {
  if (rainCurrentVolume != rainTargetVolume) {
    // Nine tenths of the old volume stay: with a target of 1 it runs 0, 0.1, 0.19, 0.271. The sine
    // then moves the result between 0.59 and 0.99 of that.
    rainCurrentVolume = KEEP * rainCurrentVolume + (1 - KEEP) * rainTargetVolume;
    sound->setVolume((BASE_VOLUME + SWELL * std::sin(SWELL_DEGREES_PER_TICK * time * E_DEG_TO_RAD)) *
                     rainCurrentVolume);
  }
  return true;
}

eRain::eRain() { setRainDefaults(); }

eRain::eRain(const eRain* source, Cloner& cloner) : eSnow(source, cloner) {
  // Parameters come first, since setupParticles places the flakes from them. Pools, sound and
  // group aren't taken from the source; the copy gets its own in begin.
  setRainDefaults();
  setupParticles(0);
}

// Defined here, where the classes that the header only forward-declares are complete.
eRain::~eRain() = default;

void eRain::setRainDefaults() {
  setParameters(500, 200, 60, 0.00072f, 1300, 0.1f, 1, 0.0045f);
  m_soundStarted = false;
}

eObject* eRain::clone(Cloner& cloner) { return new eRain(this, cloner); }

// A constant replaces the snow's sway, so the rain doesn't swing with time.
void eRain::clusterOffset(ePoint3& out, float, int) { out = {CLUSTER_OFFSET_X, CLUSTER_OFFSET_Y, 0}; }

void eRain::setupParticles(int unused) {
  // Must run first: it sizes the arrays that the loop overwrites. The w values run from 12 to just
  // under 14, with 13 halfway.
  eSnow::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    const float g = 0.8f + 0.2f * randomFloat01();
    colours()[i] = {g, g, g, 1};
    rotations()[i] = {0, 0, 0, 1};
    positions()[i].w = 12 + 2 * float(i) / float(n);
  }
}

void eRain::createDefaultMaterial() { setMaterialFromImage("misc/rainDrop.tga", true, false); }

void eRain::begin() {
  eSnow::begin();
  // An emitter already found means the pools exist; running on would append a second set to them.
  if (m_soundEmitter) return;
  m_soundEmitter = getSceneAmbientSoundEmitter(eScene::current());
  findOrLoadSample(SOUND_NAME, false, false);
  m_soundCallback = new eRainSoundCallback;
  // The pools take their own references, so the prototypes outlive these temporaries. One that
  // failed to load is null and leaves its pool empty, which spawnAt treats as used up.
  buildPools(loadDropPrototype().get(), loadSplashPrototype().get());
  buildCollisionBox();
  m_rainGroup = new eEnvironment("UntitledEnvironment");
  m_rainGroup->setName(GROUP_NAME);
  if (eScene* scene = eScene::current()) scene->attachChild(m_rainGroup.get());
}

void eRain::buildPools(eTransform* dropPrototype, eTransform* splashPrototype) {
  m_activeDrops.clear();
  m_activeSplashes.clear();
  if (dropPrototype) fillPool(dropPrototype, DROP_COUNT, m_drops, m_dropAges, m_freeDrops);
  if (splashPrototype) fillPool(splashPrototype, SPLASH_COUNT, m_splashes, m_splashAges, m_freeSplashes);
}

void eRain::buildCollisionBox() {
  // The box exists for traceOneDrop, which moves it and traces the colliders through it.
  setALBox(new eALBox(this, RAIN_BOX));
  setCollisionMask(COLLIDES_WITH_NOTHING);
  setBoxBound(eBox3{{RAIN_BOX.v[0], RAIN_BOX.v[1], RAIN_BOX.v[2]}, {RAIN_BOX.v[3], RAIN_BOX.v[4], RAIN_BOX.v[5]}});
  if (eScene* scene = eScene::current()) {
    eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
    request->node = this;
    request->box = RAIN_BOX;
    scene->collisionMgr().queueAxisListRequest(request.get());
  }
}

void eRain::restart(eAnimate* anim) {
  eSnow::restart(anim);
  setFlags(UPDATABLE);
  m_soundStarted = false;
}

int eRain::accept(eTraverseAction& action) {
  if (const int answer = eSnow::accept(action)) return answer;
  // The pool nodes aren't attached to the rain itself, so they get the action here, idle ones
  // included.
  for (const eRefPtr<eTransform>& drop : m_drops) drop->accept(action);
  for (const eRefPtr<eTransform>& splash : m_splashes) splash->accept(action);
  return 0;
}

void eRain::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eSnow::update(anim, step, time, parentWorld, moved);
  const eTransform* observer = theGadgetHost().getObserverNode();
  const Actor* hero = theGadgetHost().getHero();
  // Without both nodes nothing below runs, so active drops and splashes keep their age meanwhile.
  if (!observer || !hero) return;
  if (!m_soundStarted) {
    if (auto* emitter = static_cast<eSndEmiter*>(m_soundEmitter))
      emitter->playSampleWithCallback(findOrLoadSample(SOUND_NAME, false, false), m_soundCallback.get());
    m_soundStarted = true;
  }
  // Comes before ageing, so a new drop gets its first size and opacity in the same update.
  traceOneDrop((observer->local().pos + hero->local().pos) * 0.5f);
  if (m_soundCallback) m_soundCallback->rainTargetVolume = currentAlpha();
  ageDrops(step);
  ageSplashes(step);
}

void eRain::traceOneDrop(const ePoint3& centre) {
  eALBox* box = getALBox();
  if (!box) return;
  box->setCenter(centre);
  const eALBoxCoords b = box->getBox();
  const float r1 = randomFloat01();
  const float r2 = randomFloat01();
  // Starts at the top of the box. With x from -612 to 512, r2 = 0.5 gives -50.
  const ePoint3 p{b.v[0] + (b.v[3] - b.v[0]) * r2, b.v[1] + (b.v[4] - b.v[1]) * r1, b.v[5]};
  eVerticalTrace trace;
  trace.setVerticalRange(p, TRACE_ABOVE, -TRACE_BELOW, TRACE_ABOVE);
  trace.traverseColliders(*box);
  if (trace.belowCode() != eFreeDirTrace::NO_HIT) spawnAt(trace.belowPoint(), trace.belowNormal());
}

eQuat eRain::landingOrientation(ePoint3 n) {
  // Both sides of a surface count as ground: (0, 0, -1) becomes (0, 0, 1), which gives two zero
  // angles and no tilt.
  if (n.z < 0) n = n * -1.0f;
  eQuat aroundY, aroundX;
  aroundY.setAxisAngle16({0, 1, 0}, int32_t(-std::atan2(n.x, n.z) * RADIANS_TO_ANGLE16));
  aroundX.setAxisAngle16({1, 0, 0}, int32_t(std::atan2(n.y, std::fabs(n.z)) * RADIANS_TO_ANGLE16));
  eQuat q = aroundY * aroundX;
  return q.normalize();
}

void eRain::spawnAt(const ePoint3& hitPoint, const ePoint3& hitNormal) {
  // An alpha of exactly 0.95 is still too low. The free check guarantees that takeFree below
  // returns a valid drop index.
  if (m_freeDrops.count() == 0 || !(currentAlpha() > DROP_MIN_ALPHA)) return;
  const ePoint3 landing = hitPoint + ePoint3{0, 0, LANDING_RAISE};
  const int d = takeFree(m_freeDrops, m_activeDrops);
  eTransform* drop = m_drops[d].get();
  drop->setPosition(landing);
  drop->setRotation(landingOrientation(hitNormal));
  drop->setScale(1);
  m_dropAges[d] = 0;
  if (m_rainGroup) m_rainGroup->attachChild(drop);
  const int s = takeFree(m_freeSplashes, m_activeSplashes);
  // The splash pool is much smaller than the drop pool; when it runs out, the drop lands without a
  // splash.
  if (s < 0) return;
  eTransform* splash = m_splashes[s].get();
  splash->setPosition(landing);
  splash->setRotation(eQuat::identity());
  splash->setScale(SPLASH_BASE_SCALE + SPLASH_SCALE_SPREAD * randomFloat01());
  if (m_rainGroup) m_rainGroup->attachChild(splash);
  m_splashAges[s] = 0;
  // A reused splash has already played, so its emitter must start over.
  if (splash->childCount() > 0 && splash->child(0)->isKindOf<eParticleEmiter>())
    static_cast<eParticleEmiter*>(splash->child(0))->restartThenPlay();
}

void eRain::ageDrops(float step) {
  for (int i = 0; i < m_activeDrops.count();) {
    const int d = m_activeDrops[i];
    const float age = m_dropAges[d] += step;
    eTransform* drop = m_drops[d].get();
    if (age > DROP_LIFE) {
      m_freeDrops.append(d);
      // The swap puts another entry at i, so i must not advance or that entry would miss this
      // step.
      m_activeDrops.removeSwap(i);
      drop->setScale(0);
      continue;
    }
    // At age 7.5 the first drop in the list has scale 0.5 + 0.25 = 0.75 and half the rain's alpha.
    // The place in the list varies the size: place 20 adds 0.2.
    drop->setScale(age / DROP_FADE + DROP_BASE_SCALE + DROP_SCALE_PER_INDEX * float(i));
    drop->setAlpha((1 - age / DROP_FADE) * currentAlpha());
    ++i;
  }
}

void eRain::ageSplashes(float step) {
  for (int i = 0; i < m_activeSplashes.count();) {
    const int s = m_activeSplashes[i];
    if ((m_splashAges[s] += step) > SPLASH_LIFE) {
      // Only the index moves; the node keeps its scale and place until spawnAt takes it again.
      m_freeSplashes.append(s);
      m_activeSplashes.removeSwap(i);
      continue;
    }
    ++i;
  }
}
