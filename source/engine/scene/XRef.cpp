/*
 * Shows one loaded scene at many places without copying it. While the outer scene is drawn, a
 * proxy does not draw anything; it leaves two matrices with its target, and the manager later
 * replays the target's root once per recorded pair. The recordings live until the manager has
 * drawn the D2 pass, so proxies must have recorded before the manager draws. Work on a referenced
 * scene makes its root the current scene for that time and then puts the former one back. Targets
 * are shared through counted references, and a separate proxy count sizes the matrix buffer.
 */
#include "engine/scene/XRef.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/Billboard.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eXRefTarget, eXRefTarget, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eXRefProxy, eXRefProxy, nullptr)
E_IMPLEMENT_TABLE_CLASS(eXRefManager, eXRefManager, nullptr)

const eMatrix4* currentXRefWorldMatrix = nullptr;

namespace {

// Existing nodes are found by these two names, so changing either would make a scene saved earlier
// gain a second environment or manager next to the stored one.
constexpr const char* XREF_ENV_NAME = "$XRefEnv";
constexpr const char* XREF_MANAGER_NAME = "$XRefManager";
constexpr const char* ROOT_NAME_PREFIX = "$root of ";
constexpr const char* PRINT_RULE = " ----------------- ";

// Remembers the current scene on construction and restores it on destruction, so early returns
// restore it as well. It has to be declared before setCurrent is called. The pointer is not
// counted, so the kept scene must outlive the keeper.
struct CurrentSceneKeeper {
  eScene* kept = eScene::current();
  ~CurrentSceneKeeper() { eScene::setCurrent(kept); }
};

const eTypeInfo* soundEmitterType() { return &eClassTable::record(eClassRow::eSndEmiter); }

// Loader handed to the resource storage by factory. A null result and an object of another class
// both end in eFatal; no return follows, so the function relies on that call not coming back.
eRefPtr<eRefCounter> loadXRefScene(const eString& name) {
  eObject* loaded =
      loadArchive(Archive::Source::file(name.c_str()), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eRefCounter> scene = ownLoaded(loaded);
  if (scene && scene->isKindOf<eScene>()) return scene;
  eFatal("%s: holds no scene.", name.c_str());
}

eDirectionalLight* makeLight(const char* name, const float diffuse[4], const ePoint3& direction) {
  auto* light = new eDirectionalLight(name, nullptr);
  for (int i = 0; i < 4; ++i) light->diffuse[i] = diffuse[i];
  // The colour part is zero, so these lights add no ambient light of their own.
  const float ambient[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) light->ambient[i] = ambient[i];
  light->direction = direction;
  return light;
}

}  // namespace

// ---- eXRefTarget ----

eXRefTarget::eXRefTarget(const eString& name, eScene* root) : m_root(root), m_name(name) {
  if (m_root) m_root->setName(eString(ROOT_NAME_PREFIX) + m_name);
}

eXRefTarget::~eXRefTarget() = default;

void eXRefTarget::detachSoundEmitters() {
  if (!m_root) return;
  // The search starts again from the root after each removal, because detaching changes the tree
  // being searched. The root itself has to end the loop: it is not detached here, so the search
  // would find it again forever.
  while (eNode* emitter = findNodeOfType(m_root.get(), soundEmitterType())) {
    if (emitter == m_root.get()) break;
    printf("WARNING: killing eSndEmiter: %s\n", emitter->getFullName().c_str());
    emitter->detach();
  }
}

// The proxy count is not stored; proxies rebuild it through setTarget when they load. The name
// comes before the root in the stream, which lets the loaded root be renamed from it at once.
void eXRefTarget::serialize(Archive& ar) {
  serializeString(ar, m_name);
  if (ar.isSaving()) {
    CurrentSceneKeeper keeper;
    eScene::setCurrent(m_root.get());
    ar.serializeRef(m_root);
    return;
  }
  ar.serializeRef(m_root);
  if (m_root) m_root->setName(eString(ROOT_NAME_PREFIX) + m_name);
  // Frame numbers of an earlier run mean nothing after loading; -1 lets the next draw update the
  // scene.
  m_lastUpdateFrame = -1;
  m_skippedFrames = 0;
  detachSoundEmitters();
}

eRefPtr<eXRefProxy> eXRefTarget::createProxy() { return eRefPtr<eXRefProxy>(new eXRefProxy(this)); }

void eXRefTarget::removeProxy() {
  // The count is an unsigned 16-bit value, so lowering it at 0 would wrap to 65535 and make
  // prepare reserve a huge buffer.
  if (m_proxyCount > 0) --m_proxyCount;
}

void eXRefTarget::prepare() {
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_root.get());
  prepareSceneForDrawing(m_root.get());
  const int bones = findMaxBonesInSkinning(m_root.get());
  // The check comes before the narrowing below: at most 38 bones get through, which fits the 8-bit
  // field.
  if (bones > MAX_BONES) eFatal("%s: too many matrices for xref scene.", m_name.c_str());
  m_boneCount = uint8_t(bones);
  m_spare = 0;
  findSingleMaterials(m_singleMaterials, m_root.get());
  m_firstBillboard = static_cast<eBillboard*>(findNodeOfType(m_root.get(), eBillboard::staticTypeInfo()));
  // Room for one recording per counted proxy, so 10 proxies reserve 20 matrices. This is no limit,
  // as record appends when more are needed.
  m_matrices.reserve(MATRICES_PER_RECORD * m_proxyCount);
}

// m_slotsUsed, not the array's count, tells how much is valid; the array keeps its size across
// resets and old entries are overwritten. With 4 slots used, the array is filled up to at least 6
// entries, the pair goes to 4 and 5, and 6 slots are then in use.
void eXRefTarget::record(const eMatrix4& stackTop, const eMatrix4& world) {
  if (m_slotsUsed >= MATRICES_PER_RECORD * MAX_RECORDS)
    eFatal("%s: more than %i recordings of an xref scene between two draws (MAX_RECORDS).", m_name.c_str(),
           MAX_RECORDS);
  while (m_matrices.count() < m_slotsUsed + MATRICES_PER_RECORD) m_matrices.append(eMatrix4::identity());
  m_matrices[m_slotsUsed] = stackTop;
  m_matrices[m_slotsUsed + 1] = world;
  m_slotsUsed += MATRICES_PER_RECORD;
}

// Replays the root for the recordings made so far and leaves them in place, so a later pass can
// use them again. Without recordings the scene is not updated either, and its clock stands still
// until a proxy records again.
void eXRefTarget::draw(eDrawContext& ctx, bool allowUpdate) {
  if (!m_root || !m_root->hasFlags(ctx.passFilter)) return;
  if (m_slotsUsed < 1) {
    ++m_skippedFrames;
    return;
  }
  m_skippedFrames = 0;
  // Taken before the switch, because the time step comes from the outer scene's animation and not
  // from the referenced one.
  eScene* previous = eScene::current();
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_root.get());
  // The frame number limits the update to one per frame, however many passes draw the target. The
  // scene advances from its own outer time, so a target at 5.0 with an outer step of 0.04 goes to
  // 5.04.
  if (m_lastUpdateFrame != ctx.frameNumber && allowUpdate) {
    const float step = previous ? previous->anim().lastStep() : 0;
    m_root->update(step, m_root->anim().outerTime() + step);
    m_lastUpdateFrame = ctx.frameNumber;
  }
  ctx.matrixStack.push();
  for (int i = 0; i + 1 < m_slotsUsed; i += MATRICES_PER_RECORD) {
    const eMatrix4& m = m_matrices[i];
    // The recorded matrix replaces the stack top instead of multiplying it, as it already holds
    // the full transform at the proxy. The second argument is the length of the matrix's first
    // three elements, for example 2 for (0, 2, 0), which stands for the scale if that is uniform.
    ctx.matrixStack.load(m, std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]));
    currentXRefWorldMatrix = &m_matrices[i + 1];
    m_root->outerDraw(ctx);
    currentXRefWorldMatrix = nullptr;
    // The next recording loads another stack top, so the transform loaded for this one must not be
    // taken as still valid.
    ctx.invalidateLoadedTransform();
  }
  ctx.matrixStack.pop();
}

void eXRefTarget::beginTarget() {
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_root.get());
  // Allows an update at the next draw even if its frame number equals the last one seen.
  m_lastUpdateFrame = -1;
  beginScene(m_root.get());
}

void eXRefTarget::endTarget() {
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_root.get());
  endScene(m_root.get());
}

void eXRefTarget::restartTarget() {
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_root.get());
  m_skippedFrames = 0;
  m_lastUpdateFrame = -1;
  m_root->restart(nullptr);
}

// ---- eXRefProxy ----

eXRefProxy::eXRefProxy() {
  clearFlags(UPDATABLE | DRAW_PASS_ALL);
  // Recording in D1 is enough, because the manager keeps the pairs for its other passes until D2
  // is done.
  setFlags(DRAW_PASS_D1 | DRAW_PASS_DA);
  updateBound();
}

eXRefProxy::eXRefProxy(eXRefTarget* target) : eXRefProxy() { setTarget(target); }

// The copy shares the source's target. It is linked through setTarget so that the target's proxy
// count includes the copy.
eXRefProxy::eXRefProxy(const eXRefProxy* source, Cloner& cloner) : eNode(source, cloner) {
  setTarget(source->m_target.get());
}

eXRefProxy::~eXRefProxy() { setTarget(nullptr); }

// Keeps the reference and the target's proxy count in step. The old target is told before the
// assignment, which may release the last reference to it. Setting the same target again returns
// early, so the count does not rise twice.
void eXRefProxy::setTarget(eXRefTarget* target) {
  if (target == m_target.get()) return;
  if (m_target) m_target->removeProxy();
  m_target = target;
  updateBound();
  if (m_target) m_target->addProxy();
}

void eXRefProxy::updateBound() {
  setStaticBound(true);
  // Radius -1 stays when there is no target or the target has no root.
  eSphere sphere{{0, 0, 0}, -1};
  if (m_target && m_target->root()) sphere = m_target->root()->getBound();
  setBound(sphere);
}

void eXRefProxy::serialize(Archive& ar) {
  eNode::serialize(ar);
  eRefPtr<eXRefTarget> target = m_target;
  ar.serializeRef(target);
  if (ar.isLoading()) {
    // Clearing first makes the second call take effect even when the archive yields the target
    // already held; setTarget would otherwise return early and leave the bound as it was.
    setTarget(nullptr);
    setTarget(target.get());
  }
}

void eXRefProxy::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent > 0 ? indent : 0), ' ') << "& eXRefProxy" << name().c_str() << ", target: "
     << (m_target ? m_target->name().c_str() : "<broken>") << "\n";
  eNode::print(os, indent);
}

// The stack top serves for drawing, while the world matrix is what currentXRefWorldMatrix points
// to during the replay. Without a transform above, the world matrix is the identity.
void eXRefProxy::innerDraw(eDrawContext& ctx) {
  if (!m_target) return;
  eTransform* above = getParentTransform();
  const eMatrix4 world = above ? above->world().toMatrix() : eMatrix4::identity();
  m_target->record(ctx.matrixStack.top().matrix, world);
}

// ---- eXRefManager ----

eXRefManager::eXRefManager() {
  setName(XREF_MANAGER_NAME);
  clearFlags(UPDATABLE);
  setFlags(DRAW_PASS_BITS | DRAW_PASS_DA);
  setStaticBound(true);
  setBound(eSphere{{0, 0, 0}, NEVER_CULLED_RADIUS});
  s_current = this;
}

eXRefManager::~eXRefManager() {
  // A newer manager may have taken over, and its registration must survive the end of this one.
  if (s_current == this) s_current = nullptr;
  m_targets.freeStorage();
}

void eXRefManager::serialize(Archive& ar) {
  eNode::serialize(ar);
  int32_t n = m_targets.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    m_targets.freeStorage();
    for (int i = 0; i < n; ++i) {
      eRefPtr<eXRefTarget> target;
      ar.serializeRef(target);
      // Null references are dropped here, so the loops over m_targets can use their entries
      // without a test.
      if (target) m_targets.append(target);
    }
    return;
  }
  ar.serializeInt(n);
  for (eRefPtr<eXRefTarget>& target : m_targets) ar.serializeRef(target);
}

void eXRefManager::print(std::ostream& os, int indent) {
  eNode::print(os, indent);
  os << PRINT_RULE << "\n";
  for (eRefPtr<eXRefTarget>& target : m_targets) {
    os << "XRefTarget: " << target->name().c_str() << "\n";
    if (target->root()) target->root()->print(os, indent);
  }
  os << PRINT_RULE << "\n";
}

void eXRefManager::innerDraw(eDrawContext& ctx) {
  eScene* scene = eScene::current();
  const float now = scene ? scene->anim().outerTime() : 0;
  if (renderFeatureMask & eXRefTarget::RENDER_FEATURE_XREFS)
    for (eRefPtr<eXRefTarget>& target : m_targets) target->draw(ctx, m_lastDrawnTime != now);
  // The reset follows the drawing, which needs the pairs. It runs even when the feature bit is
  // off; proxies go on recording then, and the slots would otherwise pile up to the fatal limit.
  if (ctx.passFilter & DRAW_PASS_D2) {
    m_lastDrawnTime = now;
    for (eRefPtr<eXRefTarget>& target : m_targets) target->resetSlots();
  }
  if (drawPassBillboards) drawPassBillboards(ctx);
}

void eXRefManager::begin() {
  eNode::begin();
  eScene* scene = eScene::current();
  if (scene && parent()) {
    if (eNode* global = scene->findChild("global_env"); global && global->isKindOf<eEnvironment>()) {
      auto* env = static_cast<eEnvironment*>(global);
      eNode* own = parent();
      if (own->isKindOf<eEnvironment>()) {
        auto* xrefEnv = static_cast<eEnvironment*>(own);
        // The flag is copied in both directions, so fog switched off in the global environment is
        // switched off here too.
        env->isFogOn() ? xrefEnv->setFlags(eEnvironment::FOG_ON) : xrefEnv->clearFlags(eEnvironment::FOG_ON);
        xrefEnv->setFog(env->fog());
      }
    }
  }
  for (eRefPtr<eXRefTarget>& target : m_targets) target->beginTarget();
}

void eXRefManager::end() {
  // Targets end before the node itself, the reverse of begin.
  for (eRefPtr<eXRefTarget>& target : m_targets) target->endTarget();
  eNode::end();
}

void eXRefManager::restart(eAnimate* anim) {
  eNode::restart(anim);
  for (eRefPtr<eXRefTarget>& target : m_targets) target->restartTarget();
}

eXRefTarget* eXRefManager::findTarget(const eString& file) const {
  const eString key = eResourceStorage::normalise(file);
  for (const eRefPtr<eXRefTarget>& target : m_targets)
    if (eResourceStorage::normalise(target->name()) == key) return target.get();
  return nullptr;
}

// A target already known for the file wins; the scene passed in is then ignored.
eXRefTarget* eXRefManager::addTarget(const eString& file, eScene* scene) {
  if (eXRefTarget* found = findTarget(file)) return found;
  m_targets.append(eRefPtr<eXRefTarget>(new eXRefTarget(file, scene)));
  return m_targets.last().get();
}

eRefPtr<eXRefProxy> eXRefManager::createProxy(const eString& file) {
  if (eXRefTarget* found = findTarget(file)) return found->createProxy();
  eRefPtr<eScene> scene = factory(file);
  m_targets.append(eRefPtr<eXRefTarget>(new eXRefTarget(file, scene.get())));
  return m_targets.last()->createProxy();
}

// The keeper stands before the load, so a change of the current scene during loading is undone
// too. Proxy objects are loaded before lighting, collision and multi-controllers are removed, so
// those steps see the scene as that call leaves it.
eRefPtr<eScene> eXRefManager::factory(const eString& file) {
  CurrentSceneKeeper keeper;
  eRefPtr<eScene> scene = eResourceStorage::instance().getObject<eScene>(file, &loadXRefScene);
  eScene::setCurrent(scene.get());
  if (scene->childCount() == 1 && isActor(scene->child(0)) && theProxyHooks.clearActorScriptName)
    theProxyHooks.clearActorScriptName(scene->child(0));
  while (eNode* emitter = findNodeOfType(scene.get(), soundEmitterType())) {
    if (emitter == scene.get()) break;
    printf("WARNING: eXRefManager::factory( %s ): sound emiter present,%s\n", file.c_str(),
           emitter->getFullName().c_str());
    emitter->detach();
  }
  scene->setName(eString(ROOT_NAME_PREFIX) + file);
  loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0);
  removeLighting(scene.get(), file);
  turnCollisionOff(scene.get(), false, true);
  removeMultiCtrls(scene.get());
  return scene;
}

// A node of that name but another class is fatal, since the cast below would misread it. A new
// manager also becomes current() through its constructor.
eXRefManager* eXRefManager::getXRefManager() {
  eEnvironment* env = getXRefEnvironment();
  eNode* node = env->findChild(XREF_MANAGER_NAME);
  if (node && !node->isKindOf<eXRefManager>())
    eFatal("eXRefManager::getXRefManager(): %s: invalid node type.", node->getFullName().c_str());
  if (node) return static_cast<eXRefManager*>(node);
  auto* manager = new eXRefManager;
  env->attachChild(manager);
  return manager;
}

// ---- free functions ----

eRefPtr<eXRefProxy> createXRefProxy(const eString& file) { return eXRefManager::getXRefManager()->createProxy(file); }

eEnvironment* getXRefEnvironment() {
  eScene* scene = eScene::current();
  if (!scene) eFatal("eXRefManager::getXRefManager(): no current scene.");
  eNode* node = scene->findChild(XREF_ENV_NAME);
  if (node && !node->isKindOf<eEnvironment>())
    eFatal("eXRefManager::getXRefManager(): %s: invalid node type.", node->getFullName().c_str());
  if (node) return static_cast<eEnvironment*>(node);
  eRefPtr<eEnvironment> env = createXRefEnvironment();
  scene->attachChild(env.get());
  // The plain pointer stays valid after the local reference ends, because the scene now holds the
  // environment.
  return env.get();
}

// Gives referenced scenes common lighting in place of their own lights, which factory removes. Two
// lights hang directly below the environment and the third below the billboard, so that one
// follows the billboard's orientation. All three must also be registered with addLight; attaching
// them just places them in the tree.
eRefPtr<eEnvironment> createXRefEnvironment() {
  eRefPtr<eEnvironment> env(new eEnvironment("UntitledEnvironment"));
  env->setName(XREF_ENV_NAME);
  const float diffuse1[4] = {0.7f, 0.7f, 0.7f, 1};
  const float diffuse2[4] = {0.2f, 0.2f, 0.5f, 1};
  const float diffuseEye[4] = {0.6f, 0.6f, 0.4f, 1};
  eDirectionalLight* light1 = makeLight("worldspace light #1", diffuse1, ePoint3{1, 0, 0.3f});
  eDirectionalLight* light2 = makeLight("worldspace light #2", diffuse2, ePoint3{0, -1, 0.3f});
  eDirectionalLight* eyeLight = makeLight("eyespace light", diffuseEye, ePoint3{0, -1, 0.2f});
  auto* billboard = new eBillboard;
  billboard->setName("fullbillboard");
  billboard->setFull(true);
  env->attachChild(light1);
  env->attachChild(light2);
  env->attachChild(billboard);
  billboard->attachChild(eyeLight);
  env->addLight(light1);
  env->addLight(light2);
  env->addLight(eyeLight);
  return env;
}

// Asks for current() and not getXRefManager(), so a scene without references does not gain an
// environment and a manager.
void prepareXRefs() {
  eXRefManager* manager = eXRefManager::current();
  if (!manager) return;
  for (int i = 0; i < manager->targetCount(); ++i) manager->target(i)->prepare();
}
