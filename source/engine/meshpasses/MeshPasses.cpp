/*
 * Prepares a loaded scene's triangle meshes by splitting long strip sets, making vertex alpha
 * opaque and sorting skinned vertices by their bones. A static object stores fixup, script state
 * and gadget functions in hook variables at startup, through which the scene code reaches them.
 * The fix-up entry point walks the tree once per visitor, with IK slave collection and stripifying
 * between the walks. The passes replace or rewrite geometry arrays, so they report compiled or
 * shared sets where a change would not be seen or would reach another user.
 */
#include "engine/meshpasses/MeshPasses.h"

#include <cstdio>

#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/IKLimb.h"
#include "engine/model/Skin.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Script.h"

// The location is set before the message is logged, and __LINE__ expands where the macro is used,
// so the log points at the failed check.
#define splitterFatal(...) (eLogf_SetLocation("RandomMeshSplitter", __LINE__), eLogf_Error(__VA_ARGS__))
#define alphaFatal(...) (eLogf_SetLocation("clearVertexAlpha", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
const char* const UNSPLIT_MESH_NAME = "Object08 / obraz01";

// Builds one piece with the look and collision settings of the source. The geometry set is cloned,
// then only its strip and index arrays are narrowed to the piece; vertex numbers in the indices
// therefore stay valid without renumbering.
eTriMesh* makePiece(eTriMesh* source, eIndexArray* strips, eIndexArray* indices, int piece) {
  eTriMesh* mesh = new eTriMesh();
  constexpr uint32_t COPIED_FLAGS = eNode::SHOWN | eNode::ENABLED | eNode::UPDATABLE;
  // Only these three flags come from the source; the others keep the values of a new mesh.
  mesh->assignFlags((mesh->flags() & ~COPIED_FLAGS) | (source->flags() & COPIED_FLAGS));
  mesh->setAlpha(source->alpha());
  mesh->setVisibilityCtrl(source->visibilityCtrl());
  mesh->setCollisionMask(source->collisionMask());
  eRefPtr<eGeoSet> set;
  {
    Cloner cloner;
    set = cloner.cloneAs(source->geoSet());
  }
  set->setIndexArray(indices);
  set->setStripArray(strips);
  // The tree has to follow the new arrays, since the cloned set described the whole mesh until
  // here.
  set->rebuildAABBTree();
  mesh->setGeoSet(set.get());
  mesh->setName(source->name() + eString::format("/%i", piece));
  mesh->setMaterial(source->material());
  return mesh;
}

// Bound once the piece is in the tree, so that the box enters its scene.
void givePieceABox(eTriMesh* piece) {
  // The bound must be current before its corners are copied into the box below.
  if (piece->isBoxBoundDirty()) {
    piece->computeBoxBound();
    piece->setBoxBound(piece->boxBound());
  }
  const eBox3& b = piece->boxBound();
  eRefPtr<eALBox> box(new eALBox());
  box->bindToNode(piece, eALBoxCoords{{b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}});
}

// The new array whose element k is element order[k] of the old one; null stays null.
template <typename A>
eRefPtr<A> permuted(const A* old, const uint32_t* order, int32_t n) {
  // n must not exceed the length of the old array, and order must hold n valid element numbers;
  // reorderByBones checks the lengths with covers beforehand.
  if (!old) return eRefPtr<A>();
  eRefPtr<A> array(new A());
  array->resize(n);
  for (int32_t k = 0; k < n; ++k) (*array)[k] = (*old)[int32_t(order[k])];
  return array;
}

// A missing array passes, because there is nothing in it to renumber.
template <typename A>
bool covers(const A* array, int32_t n) {
  return !array || array->count() == n;
}

// Sorts vertex numbers by their skin records, then applies that one permutation to the vertex
// arrays and its inverse to the indices. Lengths are checked before the first setter, so a
// mismatch leaves the set untouched instead of half reordered.
void reorderByBones(eGeoSet* set) {
  eSkinVertexArray* records = set->skinVertices();
  if (!records) return;
  int32_t n = records->count();
  // Arrays of another length than the skin cannot be renumbered with it.
  if (n != set->vertexCount() || !covers(set->positions(), n) || !covers(set->normals(), n) ||
      !covers(set->skinSourcePositions(), n) || !covers(set->skinSourceNormals(), n) || !covers(set->colours(), n))
    return;
  for (int i = 0; i < set->texCoordSetCount(); ++i)
    if (!covers(set->texCoords(i), n)) return;

  eArray<uint32_t> order;
  order.setCapacity(n);
  for (int32_t k = 0; k < n; ++k) order.append(uint32_t(k));
  // Only the numbers in order are moved here, with the records as keys; the records themselves are
  // permuted below.
  qsortWithContext(order.begin(), records->data(), n);
  const uint32_t* o = order.begin();

  set->setSkinVertices(permuted(records, o, n).get());
  // The counts per bone count depend on the records just replaced.
  set->countSkinVerticesPerBoneCount();
  if (set->positions()) set->setPositionArray(permuted(set->positions(), o, n).get());
  if (set->normals()) set->setNormalArray(permuted(set->normals(), o, n).get());
  eRefPtr<e3fXArray> sourcePositions = permuted(set->skinSourcePositions(), o, n);
  eRefPtr<e3fXArray> sourceNormals = permuted(set->skinSourceNormals(), o, n);
  set->setSkinSources(sourcePositions.get(), sourceNormals.get());
  for (int i = 0; i < set->texCoordSetCount(); ++i)
    if (set->texCoords(i)) set->setTexCoordArray(i, permuted(set->texCoords(i), o, n).get());
  if (set->colours()) set->setColorArray(permuted(set->colours(), o, n).get());

  if (eIndexArray* indices = set->indices()) {
    // order maps new to old, but an index needs old to new. With order {2, 0, 1}, old vertex 2 is
    // now vertex 0, so inverse is {1, 2, 0} and an index of 2 becomes 0.
    eArray<uint16_t> inverse;
    inverse.setCapacity(n);
    for (int32_t k = 0; k < n; ++k) inverse.append(0);
    for (int32_t k = 0; k < n; ++k) inverse[int32_t(o[k])] = uint16_t(k);
    eRefPtr<eIndexArray> renumbered(new eIndexArray(indices->count()));
    for (int32_t i = 0; i < indices->count(); ++i) {
      // An index past the last vertex has no entry in inverse and is kept as it is.
      uint16_t v = (*indices)[i];
      (*renumbered)[i] = v < n ? inverse[v] : v;
    }
    set->setIndexArray(renumbered.get());
  }
}

// Starts the action at state 0 of the actor's script. False means nothing was walked: the node is
// no actor, or it has no script or no such state.
bool walkScriptStates(eNode* node, StateAction& action) {
  if (!node->isKindOf<Actor>()) return false;
  Script* script = static_cast<Actor*>(node)->script();
  State* root = script ? script->stateAt(0) : nullptr;
  if (!root) return false;
  root->traverse(action);
  return true;
}

// The state first, then each state it extends; the message is its own sender.
void sendToGadgets(eNode* actor, State* state, eMsg* msg) {
  const eArray<eRefPtr<Gadget>>& gadgets = static_cast<Actor*>(actor)->gadgets;
  for (State* s = state; s; s = s->extendsBase())
    for (const GadgetDecl& decl : s->gadgetDecls())
      if (decl.slot >= 0 && decl.slot < gadgets.count() && gadgets[decl.slot])
        msg->sendMsg(gadgets[decl.slot].get(), msg);
}

void fixupLoadedScenePass(eScene* scene) { fixupLoadedScene(scene); }

// The constructor runs during static initialization, so the hooks are filled without an explicit
// call.
struct HookInstaller {
  HookInstaller() {
    sceneLoadFixup = &fixupLoadedScenePass;
    traverseActorStates = &walkScriptStates;
    sendToStateGadgets = &sendToGadgets;
  }
} s_hookInstaller;
}  // namespace

// Replaces a mesh by several siblings, each drawing a consecutive run of its strips. Meshes with a
// modifier, without strips or without a parent are left whole, as is the one named
// UNSPLIT_MESH_NAME.
int eRandomMeshSplitter::visit(eNode* node) {
  if (!node->isKindOf<eTriMesh>()) return CONTINUE;
  eTriMesh* mesh = static_cast<eTriMesh*>(node);
  eGeoSet* set = mesh->geoSet();
  if (mesh->modifier() || !set || !set->isIndexed() || !set->hasStrips() || mesh->name().equals(UNSPLIT_MESH_NAME))
    return CONTINUE;
  int32_t n = set->stripCount();
  if (n <= MAX_STRIPS) return CONTINUE;
  if (set->displayListBase() != 0) splitterFatal("eMeshSplitter: compiled.\n(mesh: %s.)", mesh->getFullName().c_str());
  eGroup* parent = mesh->parent();
  if (!parent) return CONTINUE;

  // Rounds the number of pieces up and the strips per piece down; the last piece takes the
  // remainder. 2500 strips give 3 pieces of 833, 833 and 834.
  int32_t sets = (n + MAX_STRIPS - 1) / MAX_STRIPS;
  int32_t per = n / sets;
  printf("eMeshSplitter: %.*s: %i sets\n", MAX_PRINTED_NAME, mesh->name().c_str(), sets);

  // The pieces follow the mesh, so that they stand in its place once the walk has detached it.
  int position = parent->indexOfChild(mesh) + 1;
  const eIndexArray& strips = *set->strips();
  const eIndexArray& indices = *set->indices();
  // strip counts strips already handed out and entry the indices they used. Both advance together,
  // because a strip is stored only as a length and its indices start where the previous strip's
  // end.
  int32_t strip = 0;
  int32_t entry = 0;
  for (int32_t i = 0; i < sets; ++i) {
    int32_t count = i == sets - 1 ? n - strip : per;
    int32_t entries = 0;
    for (int32_t s = 0; s < count; ++s) entries += strips[strip + s];
    // Checked before copying, with a 64-bit sum so that the addition cannot overflow.
    if (int64_t(entry) + entries > indices.count())
      splitterFatal("eMeshSplitter: strips run past the indices.\n(mesh: %s.)", mesh->getFullName().c_str());
    eRefPtr<eIndexArray> pieceStrips(new eIndexArray(count));
    for (int32_t s = 0; s < count; ++s) (*pieceStrips)[s] = strips[strip + s];
    eRefPtr<eIndexArray> pieceIndices(new eIndexArray(entries));
    for (int32_t e = 0; e < entries; ++e) (*pieceIndices)[e] = indices[entry + e];
    eRefPtr<eTriMesh> piece(makePiece(mesh, pieceStrips.get(), pieceIndices.get(), i));
    parent->attachChild(piece.get(), position++);
    if (mesh->getALBox()) givePieceABox(piece.get());
    strip += count;
    entry += entries;
  }
  return DETACH;
}

// Unlit meshes keep their vertex alpha. Colours that are already opaque end the visit before the
// reference checks, so sharing matters only when something has to be written.
int eClearVertexAlpha::visit(eNode* node) {
  if (!node->isKindOf<eTriMesh>()) return CONTINUE;
  eTriMesh* mesh = static_cast<eTriMesh*>(node);
  eGeoSet* set = mesh->geoSet();
  if (mesh->hasFlags(eTriMesh::NO_LIGHTING) || !set || !set->colours()) return CONTINUE;
  eColourArray* colours = set->colours();
  if (set->displayListBase() != 0) alphaFatal("%s: clearVertexAlpha: compiled", mesh->getFullName().c_str());
  bool opaque = true;
  for (int32_t i = 0; i < colours->count() && opaque; ++i) opaque = (*colours)[i].w == 1.0f;
  if (opaque) return CONTINUE;
  // The alpha is written in place, so another holder of the set or of the colour array would see
  // the change too.
  if (set->refCount() != 1) alphaFatal("%s: clearVertexAlpha: gs->getRefCount() != 1", mesh->getFullName().c_str());
  if (colours->refCount() != 1) alphaFatal("%s: clearVertexAlpha: ca->getRefCount() != 1", mesh->getFullName().c_str());
  for (int32_t i = 0; i < colours->count(); ++i) (*colours)[i].w = 1.0f;
  return CONTINUE;
}

int eBoneReorder::visit(eNode* node) {
  if (!node->isKindOf<eTriMesh>()) return CONTINUE;
  eTriMesh* mesh = static_cast<eTriMesh*>(node);
  // Only sets driven by an ePhyTriMesh modifier are sorted. The splitter skips meshes with a
  // modifier, so the two passes work on different meshes.
  if (mesh->modifier() && mesh->modifier()->isKindOf<ePhyTriMesh>() && mesh->geoSet()) reorderByBones(mesh->geoSet());
  return CONTINUE;
}

// The order matters: the splitter sees only strips that came with the scene, not those stripify
// makes later. Bone reordering comes last and renumbers indices without moving them, so strip
// lengths stay valid. A null root does nothing.
void fixupLoadedScene(eNode* root) {
  if (!root) return;
  {
    eRandomMeshSplitter splitter;
    root->accept(splitter);
  }
  {
    eClearVertexAlpha clearAlpha;
    root->accept(clearAlpha);
  }
  collectIKLimbSlaves(root);
  stripify(root);
  {
    eBoneReorder reorder;
    root->accept(reorder);
  }
}
