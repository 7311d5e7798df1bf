/*
 * Drives the root of a scene tree: the frame update, commit, restart, archiving and the walks over
 * whole subtrees. One scene at a time is current, held in a static pointer that brings its event
 * system along; the default constructor takes that place and the destructor gives it up. A frame
 * runs the event system, then the tree, then the update listeners. The archive code both reads and
 * writes, so its order of calls is the file format.
 */
#include "engine/scene/Scene.h"

#include <cstring>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/gadgets/Commitable.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eScene, eScene, nullptr)

namespace {
// A walk that visits every node of a subtree and hands it to one operation.
class eWholeTreeAction : public eTraverseAction {
 public:
  explicit eWholeTreeAction(void (*op)(eNode*)) : m_op(op) {}
  int visit(eNode* node) override {
    m_op(node);
    return CONTINUE;
  }

 private:
  void (*m_op)(eNode*);
};

void walk(eNode* node, void (*op)(eNode*)) {
  if (!node) return;
  eWholeTreeAction action(op);
  node->accept(action);
}

// Keeps the current scene across a load that makes its own scene current.
struct CurrentSceneKeeper {
  eScene* kept = eScene::current();
  ~CurrentSceneKeeper() { eScene::setCurrent(kept); }
};
}  // namespace

eScene::eScene() {
  setCurrent(this);
  m_anim.playEndless(0, 0);
  setName("$");
}

eScene::eScene(const eScene* source, Cloner& cloner)
    : ePivot(source, cloner),
      m_buildHistory(source->m_buildHistory),
      m_source(source->m_source),
      m_visNodeMode(source->m_visNodeMode),
      m_visNodeRecords(source->m_visNodeRecords),
      m_visGroupRecords(source->m_visGroupRecords),
      m_triplesA(source->m_triplesA),
      m_triplesB(source->m_triplesB),
      m_visSphere(source->m_visSphere) {
  memcpy(m_background, source->m_background, sizeof m_background);
  memcpy(m_ambient, source->m_ambient, sizeof m_ambient);
  m_visNodes.setCapacity(source->m_visNodes.count());
  // The entries go through the same cloner as the tree and keep their order, because an index in
  // this list is a bit position in packNodeFlagBits.
  for (const eRefPtr<eNode>& node : source->m_visNodes) m_visNodes.append(cloner.cloneAs(node.get()));
}

eScene::~eScene() {
  if (unrefPhysiqueBonesHook) unrefPhysiqueBonesHook(this);
  // With no script to run as the nodes go, nothing looks at the broad phase until it is empty: its boxes can
  // leave all at once instead of one by one.
  if (!theActorHooks.anyActorBegun || !theActorHooks.anyActorBegun()) m_collisionMgr.releaseAllBoxes();
  // Detaches the children while m_collisionMgr and m_eventSys still exist; the base destructor
  // runs after both are destroyed.
  clear();
  if (eALBox* box = getALBox()) box->unregister();
  if (s_current == this) setCurrent(nullptr);
}

void eScene::setCurrent(eScene* scene) {
  s_current = scene;
  eEventSys::setCurrent(scene ? &scene->m_eventSys : nullptr);
}

void eScene::clear() {
  // This list holds counted references, so nodes in it would otherwise survive the detaching
  // below.
  m_visNodes.freeStorage();
  m_visNodeRecords.freeStorage();
  m_visGroupRecords.freeStorage();
  detachAllChildren();
  m_collisionMgr.reset();
}

void eScene::update(float step, float time) {
  m_lastStep = step;
  m_eventSys.update(step);
  ePivot::update(&m_anim, step, time, &m_local, false);
  // The count is read on each pass, so a listener added by postUpdate is still called in this
  // frame.
  for (int i = 0; i < m_updateListeners.count(); ++i) m_updateListeners[i]->postUpdate();
}

void eScene::removeUpdateListener(ePostUpdateCallback* listener) {
  int i = m_updateListeners.indexOf(listener);
  // Ordered removal keeps the calling order of the others; a listener that is not in the list is
  // ignored.
  if (i >= 0) m_updateListeners.removeOrdered(i);
}

void eScene::removeCommitListener(eCommitable* listener) {
  int i = m_commitListeners.indexOf(listener);
  if (i >= 0) m_commitListeners.removeOrdered(i);
}

void eScene::commit() {
  for (int i = 0; i < m_commitListeners.count(); ++i) m_commitListeners[i]->commit();
  ePivot::commit();
}

void eScene::restart(eAnimate*) {
  m_eventSys.reset();
  // The scene restarts on its own m_anim, whatever the caller passes.
  ePivot::restart(&m_anim);
}

void eScene::print(std::ostream& os, int indent) {
  os << std::string(PRINT_RULE_WIDTH, '-') << "\n";
  ePivot::print(os, indent);
  os << std::string(PRINT_RULE_WIDTH, '=') << "\n";
}

// A count of 512 passes and 513 is an error, since the packed flags have 64 bytes of 8 bits.
void eScene::checkVisNodeCount(int n) const {
  if (n > MAX_VIS_NODES) eFatal("Too many visibility nodes/groups - %i. (max %i).", n, MAX_VIS_NODES);
}

void eScene::addVisNode(eNode* node) {
  checkVisNodeCount(m_visNodes.count() + 1);
  m_visNodes.append(node);
}

void eScene::packNodeFlagBits(uint8_t bits[VIS_NODE_FLAG_BYTES]) const {
  checkVisNodeCount(m_visNodes.count());
  memset(bits, 0, VIS_NODE_FLAG_BYTES);
  uint32_t flag = m_visNodeMode ? SHOWN : ENABLED;
  // Node 10 lands in byte 1 as bit 2 (value 4). A null entry leaves its bit at 0 but still takes
  // up its position.
  for (int i = 0; i < m_visNodes.count(); ++i)
    if (m_visNodes[i] && m_visNodes[i]->hasFlags(flag)) bits[i / 8] = uint8_t(bits[i / 8] | (1 << (i % 8)));
}

eRefPtr<eNode> eScene::loadXref(const char* fileName) {
  eRefPtr<eNode> found;
  {
    // Declared first, so destroyed last: if the loaded scene is freed at the end of this block,
    // its destructor sets the current scene to null, and the keeper then puts the earlier one
    // back.
    CurrentSceneKeeper keeper;
    eObject* loaded = loadArchive(Archive::Source::file(fileName), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
    const eRefPtr<eRefCounter> hold = ownLoaded(loaded);
    if (hold && hold->isKindOf<eGroup>()) {
      auto* group = static_cast<eGroup*>(loaded);
      found = group->findChild("xref-pivot");
      for (int i = 0; !found && i < group->childCount(); ++i)
        if (isActor(group->child(i))) found = group->child(i);
      // The counted reference in found lets the detached node outlive the loaded tree around it.
      if (found) found->detach();
    }
  }
  if (!found) eFatal("eScene::loadXref(): Actor not found\nin file '%s'.", fileName);
  return found;
}

// ---- archive ----

void eScene::serialize(Archive& ar) {
  serializeString(ar, m_source);
  serializeString(ar, m_buildHistory);
  // Loading empties the scene after the strings, which clear leaves alone, and before the broad
  // phase and the tree, which it would wipe.
  if (ar.isLoading()) clear();
  m_collisionMgr.serialize(ar);
  ePivot::serialize(ar);
  if (ar.isLoading()) {
    m_collisionMgr.rebuildLists(ar.name());
    validateTriMeshes(this);
    setWSCDirty(this);
  }
  for (float& c : m_background) ar.serializeFloat(c);

  // Older archives can carry a list of objects here. Loading reads and drops them to reach the
  // data behind; saving writes a count of 0 so that the layout stays the same.
  int32_t legacy = 0;
  if (ar.isLoading()) {
    ar.serializeCount(legacy, 4);
    for (int i = 0; i < legacy; ++i) {
      eRefPtr<eRefCounter> object;
      ar.serializeDroppedRef(object);
    }
  } else {
    ar.serializeInt(legacy);
  }
  for (float& c : m_ambient) ar.serializeFloat(c);
  if (ar.isLoading()) {
    setName("$");
    if (sceneLoadFixup) sceneLoadFixup(this);
  }

  // The version tests are strict: 139 has no list, 140 adds it, 141 adds the two words and 149 the
  // records.
  if (ar.version() > VERSION_VIS_NODE_LIST) {
    ar.serializeByte(m_visNodeMode);
    int32_t n = m_visNodes.count();
    if (ar.isLoading()) {
      ar.serializeCount(n, 4);
      checkVisNodeCount(n);
      m_visNodes.freeStorage();
      for (int i = 0; i < n; ++i) {
        eRefPtr<eNode> node;
        ar.serializeRef(node);
        m_visNodes.append(node);  // a null entry keeps the bit positions of the ones after it
      }
    } else {
      checkVisNodeCount(n);
      ar.serializeInt(n);
      for (eRefPtr<eNode>& node : m_visNodes) ar.serializeRef(node);
    }
  } else if (ar.isLoading()) {
    m_visNodes.freeStorage();
  }

  if (ar.version() > VERSION_VIS_LEGACY) {
    int32_t words[2] = {0, 0};
    ar.serializeInt(words[0]);
    ar.serializeInt(words[1]);
    if (words[0] != 0 || words[1] != 0) eFatal("eScene::serialize(): Vis2 NO longer supported.");
    if (ar.version() > VERSION_VIS_RECORDS) {
      serializeRecords(ar, m_visNodeRecords);
      serializeRecords(ar, m_visGroupRecords);
      serializeRecords(ar, m_triplesA);
      serializeRecords(ar, m_triplesB);
      ar.serializeFloat(m_visSphere.centre.x);
      ar.serializeFloat(m_visSphere.centre.y);
      ar.serializeFloat(m_visSphere.centre.z);
      ar.serializeFloat(m_visSphere.radius);
    }
  } else if (ar.isLoading()) {
    m_visNodeRecords.freeStorage();
    m_visGroupRecords.freeStorage();
  }
}

// ---- whole-tree walks ----

void beginScene(eNode* node) {
  walk(node, [](eNode* n) { n->begin(); });
}

void endScene(eNode* node) {
  walk(node, [](eNode* n) { n->end(); });
}

void launchScene(eNode* node) {
  // The hook is tested per node inside the lambda; without one the walk has no effect.
  walk(node, [](eNode* n) {
    if (isActor(n) && theActorHooks.startScript) theActorHooks.startScript(static_cast<ePivot*>(n));
  });
}

void postRestartScene(eNode* node) {
  walk(node, [](eNode* n) {
    if (isActor(n) && theActorHooks.postRestart) theActorHooks.postRestart(static_cast<ePivot*>(n));
  });
}
