/*
 * Loads small scenes by name and hangs light copies of their meshes under groups of the main
 * scene. attach() gets a Record from getOrLoad() and creates new mesh nodes that share the
 * record's geo sets, so one build per frame in updateAndBuild() serves every copy. The record's
 * scene stays separate and is begun, updated and ended with itself as the current scene. meshes
 * and geoSets in a record run in parallel, index by index.
 */
#include "engine/gadgets/MeshInstance.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/geometry/GeoGL.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/XRef.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eMeshInstanceMgr, eMeshInstanceMgr, &eMeshInstanceMgr::classHandler)

namespace {
ScriptCell* nativeAttach(eObject* object, ScriptCell* top) {
  static_cast<eMeshInstanceMgr*>(object)->attach(cellToObject<eNode>(top[-2]), cellToString(top[-1]));
  return top - 2;
}

// Makes the scene current for the walks that look at the current scene, and restores the previous one.
class CurrentScene {
 public:
  // The initialiser saves the old scene before the body replaces it.
  explicit CurrentScene(eScene* scene) : m_previous(eScene::current()) { eScene::setCurrent(scene); }
  ~CurrentScene() { eScene::setCurrent(m_previous); }
  // A copy would restore the previous scene a second time, at the wrong moment.
  CurrentScene(const CurrentScene&) = delete;
  CurrentScene& operator=(const CurrentScene&) = delete;

 private:
  eScene* m_previous;
};
}  // namespace

eMeshInstanceMgr::eMeshInstanceMgr() { setName(GADGET_NAME); }

eMeshInstanceMgr::~eMeshInstanceMgr() {
  for (Record* r : m_records) delete r;
}

int eMeshInstanceMgr::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStackProc("attach", &nativeAttach, staticTypeInfo(), ATTACH_SIGNATURE);
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}

eRefPtr<eGeoSet> eMeshInstanceMgr::makeInstanceGeoSet(eTriMesh* source) {
  eGeoSet* from = source->geoSet();
  eRefPtr<eGeoSet> set(new eGeoSet);
  // A mesh without geometry still yields an empty set, which keeps geoSets in step with meshes.
  if (!from) return set;
  set->setNumVertices(from->vertexCount());
  set->setStripArray(from->strips());
  set->setIndexArray(from->indices());
  set->setPositionArray(from->positions());
  set->setNormalArray(from->normals());
  set->setColorArray(from->colours());
  set->setNumTexCoordSets(from->texCoordSetCount());
  for (int i = 0; i < from->texCoordSetCount(); ++i) set->setTexCoordArray(i, from->texCoords(i));
  if (from->texCoordSetCount() > 0) set->setFlags(eGeoSet::HAS_TEXCOORDS);
  return set;
}

// Records are allocated singly and the array holds pointers, so the returned reference stays valid
// when more scenes are loaded.
eMeshInstanceMgr::Record& eMeshInstanceMgr::getOrLoad(const eString& name) {
  for (Record* r : m_records)
    if (r->name == name) return *r;
  eRefPtr<eScene> root = eXRefManager::factory(eString(SCENE_FOLDER) + name + SCENE_EXTENSION);
  auto* record = new Record;
  record->name = name;
  record->root = root;
  eArray<eNode*> found;
  // The empty prefix accepts any name, so the type alone selects. The meshes are collected before
  // any is moved, so the walk does not run over a tree that is changing.
  collectNodesByNameStartsWith(found, record->root.get(), "", eTriMesh::staticTypeInfo());
  for (eNode* node : found) {
    auto* mesh = static_cast<eTriMesh*>(node);
    record->root->attachChild(mesh);
    record->meshes.append(mesh);
    record->geoSets.append(makeInstanceGeoSet(mesh));
  }
  m_records.append(record);
  return *record;
}

void eMeshInstanceMgr::attach(eNode* node, const eString& name) {
  // Anything but a group is ignored, before a scene is loaded for it.
  if (!node || !node->isKindOf<eGroup>()) return;
  auto* group = static_cast<eGroup*>(node);
  Record& record = getOrLoad(name);
  // Attaching a scene of two meshes three times makes six nodes but still only two geo sets.
  for (int i = 0; i < record.meshes.count(); ++i) {
    eTriMesh* source = record.meshes[i];
    eRefPtr<eTriMesh> mesh(new eTriMesh);
    mesh->setName(source->name());
    mesh->setMaterial(source->material());
    mesh->setGeoSet(record.geoSets[i].get());
    mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
    group->attachChild(mesh.get());
  }
}

void eMeshInstanceMgr::updateAndBuild(eDrawContext& ctx) {
  eScene* mainScene = eScene::current();
  const bool frozen = isGameFrozen && isGameFrozen();
  // Read before the loop makes another scene current; with no main scene the step is 0.
  const float step = mainScene ? mainScene->anim().lastStep() : 0;
  for (Record* r : m_records) {
    CurrentScene current(r->root.get());
    // A freeze stops the animation, but the lists below are still built. At outer time 100 and
    // step 2, the call is update(2, 102).
    if (!frozen) r->root->update(step, r->root->anim().outerTime() + step);
    for (int j = 0; j < r->meshes.count(); ++j) {
      eTriMesh* mesh = r->meshes[j];
      // The modifier has to run first, so that the lists are created after this frame's
      // deformation.
      if (eModifier* modifier = mesh->modifier(); modifier && mesh->geoSet()) modifier->apply(mesh->geoSet(), ctx);
      r->geoSets[j]->createDisplayLists(mesh, nullptr);
    }
  }
}

void eMeshInstanceMgr::deleteDisplayLists() {
  for (Record* r : m_records)
    for (eRefPtr<eGeoSet>& set : r->geoSets) set->deleteDisplayLists();
}

void eMeshInstanceMgr::beginInstances() {
  for (Record* r : m_records) {
    eScene* root = r->root.get();
    CurrentScene current(root);
    beginScene(root);
    const bool vbo = vboAvailable;
    // Vertex buffers are switched off just while this scene is prepared, then the former setting
    // returns for everything else.
    vboAvailable = false;
    prepareSceneForDrawing(root);
    vboAvailable = vbo;
    root->restart(&root->anim());
    launchScene(root);
  }
}

void eMeshInstanceMgr::clear() {
  for (Record* r : m_records) {
    // All scenes are ended before the first record is deleted, each while it is the current one.
    CurrentScene current(r->root.get());
    endScene(r->root.get());
  }
  for (Record* r : m_records) delete r;
  // Emptying the array keeps the destructor from deleting the records again and lets a later
  // attach() load afresh.
  m_records.freeStorage();
}

void eMeshInstanceMgr::remapMaterials(eMaterialProcessor& mapper) {
  // Only the source meshes are remapped. Nodes already attached hold their own material and are
  // not visited; later ones take the new material from the source.
  for (Record* r : m_records)
    for (eTriMesh* mesh : r->meshes) mesh->setMaterial(mapper.process(mesh->material()));
}

eMeshInstanceMgr* theMeshInstanceMgr() {
  static eMeshInstanceMgr* s_mgr = [] {
    auto* mgr = new eMeshInstanceMgr;
    // The reference taken here is kept for the rest of the program.
    mgr->ref();
    return mgr;
  }();
  return s_mgr;
}
