/*
 * Turns an actor's scene tree into flat arrays that many actors can share, then answers queries on
 * them. load reads the scene file and hands its root to build, which gathers transforms and
 * meshes, drops the transforms that nothing needs, renumbers the rest and ends with setupLodBits.
 * A mesh points at its xform by index and an xform at its parent, and both carry level-of-detail
 * bits that a cache tests against its mask. Parents stand before children and opaque meshes before
 * blended ones; evaluation and drawing depend on both orders.
 */
#include "engine/model/Model.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "core/lang/ClassTable.h"
#include "core/lang/wildcardMatch.h"
#include "core/platform/Log.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/model/Morph.h"
#include "engine/model/Skin.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDumpHook.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/vm/Script.h"
#include "engine/sound/SpatialEmiters.h"

E_IMPLEMENT_TABLE_CLASS(eModel, eModel, &defaultClassHandler)

// Failures of model loading are reported from the source file "model".
#define modelFatal(...) (eLogf_SetLocation("model", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr const char* MODEL_FOLDER = "actors\\";
constexpr const char* MODEL_EXTENSION = ".ar";
constexpr const char* SHADOW_MESH_NAME = "Quib-shadow";
constexpr const char* LOW_MESH_PATTERN = "*_low / *";
constexpr const char* HIGH_MESH_PATTERN = "*_high / *";
constexpr const char* SEPARATOR_LINE =
    "// ----------------------------------------------------------------------------";
// The hero flag with which a model's proxies are loaded.
constexpr int32_t MODEL_PROXY_HERO_FLAG = 1;
// The model's light rig.
constexpr ePoint4 RIG_AMBIENT{0.1f, 0.1f, 0.1f, 0};
constexpr ePoint4 RIG_DIFFUSE[eModel::LIGHTS] = {
    {0.582f, 0.505f, 0.423f, 0}, {0.671f, 0.588f, 0.465f, 0}, {1.5f, 1.5f, 1.5f, 0}};
// The fourth component is 0, so GL takes each entry as the direction of a light at infinity when
// it is passed as GL_POSITION.
constexpr ePoint4 RIG_DIRECTION[eModel::LIGHTS] = {
    {-0.402f, -94.0004f, -28.059f, 0}, {63.329f, 58.9264f, 19.145f, 0}, {-51.026f, 0, 27.598f, 0}};

const eTypeInfo* soundEmitterClass() { return &eClassTable::record(eClassRow::eSndEmiter); }

eTransform* nearestTransformAbove(const eNode* node) {
  for (eGroup* p = node->parent(); p; p = p->parent())
    if (p->isKindOf<eTransform>()) return static_cast<eTransform*>(p);
  return nullptr;
}

bool isBelow(const eNode* node, const eNode* ancestor) {
  for (const eNode* p = node->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// The mesh's own modifier wins over the one on its vertex set. Null tells build that the mesh is
// rigid and moves with a single xform; anything else goes to makeSkin, which accepts only an
// ePhyTriMesh.
eModifier* meshModifier(eTriMesh* mesh) {
  if (mesh->modifier()) return mesh->modifier();
  eGeoSet* set = mesh->geoSet();
  if (set && set->modifier() && set->modifier()->isKindOf<eModifier>()) return static_cast<eModifier*>(set->modifier());
  return nullptr;
}

eString trimmed(const char* begin, const char* end) {
  while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r' || *begin == '\n')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
  return eString(std::string(begin, end).c_str());
}
}  // namespace

eModel::eModel() {
  for (uint16_t& slot : m_virtualXformSlots) slot = FREE_VIRTUAL_SLOT;
  ambient = RIG_AMBIENT;
  for (int k = 0; k < LIGHTS; ++k) {
    lightDiffuse[k] = RIG_DIFFUSE[k];
    lightDirection[k] = RIG_DIRECTION[k];
  }
}

eModel::~eModel() = default;

// ---- loading ----

void eModel::load(const eString& name, const Script* script) {
  eString path = MODEL_FOLDER + name + MODEL_EXTENSION;
  eRefPtr<eNode> root;
  try {
    root = eScene::loadXref(path.c_str());
  } catch (const eFileNotFoundException&) {
    root.release();
  }
  if (!root || !root->isKindOf<eTransform>()) modelFatal("%s: actor not found", name.c_str());
  loadProxyObjects(root.get(), ALL_PROXY_CATEGORIES, MODEL_PROXY_HERO_FLAG);
  build(root.get(), name, script);
  // Comes after build, because makeSkin still matches the bones' nodes against the transform list.
  ePhyTriMesh::unrefPhysiqueBones(root.get());
}

// Copies the physique bones, replacing each node pointer with its position in transforms and
// marking that transform as used. The positions are provisional: build maps them through newIndex
// once unused transforms are gone. The mesh must have a modifier, which build checks first.
eRefPtr<eSkinModelMod> eModel::makeSkin(eNode* meshNode, const eArray<eNode*>& transforms, eArray<uint8_t>& used) {
  auto* mesh = static_cast<eTriMesh*>(meshNode);
  eModifier* modifier = meshModifier(mesh);
  if (!modifier->isKindOf<ePhyTriMesh>())
    modelFatal("%s: unsupported modifier '%s'.", m_name.c_str(), modifier->getTypeInfo()->name);
  auto* phy = static_cast<ePhyTriMesh*>(modifier);
  eGeoSet* set = mesh->geoSet();
  if (phy->bones().count() > MAX_SKIN_BONES)
    modelFatal("%s: Too many bones in mesh '%s'. max: %i, got: %i.", m_name.c_str(), mesh->name().c_str(),
               MAX_SKIN_BONES, phy->bones().count());
  if (set) phy->giveArraysTo(set);
  eString fault = set ? findSkinFault(set, phy->bones().count()) : eString("no vertex set");
  if (!fault.isEmpty())
    modelFatal("%s: bad skin in mesh '%s': %s.", m_name.c_str(), mesh->name().c_str(), fault.c_str());
  if (phy->chained() && phy->chained()->isKindOf<eMorpherMod>()) {
    auto* morpher = static_cast<eMorpherMod*>(phy->chained());
    int shortTarget = morpher->findShortTarget(set->vertexCount());
    if (shortTarget >= 0) {
      const eMorpherTarget* t = morpher->targets()[shortTarget].get();
      modelFatal("%s: morph target %i of mesh '%s' has %i vertices for %i.", m_name.c_str(), shortTarget,
                 mesh->name().c_str(), t ? t->vertexCount() : 0, set->vertexCount());
    }
  }

  eRefPtr<eSkinModelMod> skin = new eSkinModelMod;
  skin->setChained(phy->chained());
  for (const ePhyTriMesh::Bone& b : phy->bones()) {
    // A bone whose node is not in the transform list falls back to 0, the root.
    int index = 0;
    for (int k = 0; k < transforms.count(); ++k)
      if (transforms[k] == b.node) {
        index = k;
        break;
      }
    used[index] = 1;
    skin->modelBones().append(eSkinModelMod::Bone{index, b.offset});
  }
  return skin;
}

void eModel::build(eNode* root, const eString& name, const Script* script) {
  m_name = name;
  setConstantVertexColors(root);

  if (eNode* emitter = findNodeOfType(root, soundEmitterClass())) {
    m_soundEmitter = emitter;
    // Detached before the walk below, so the emitter does not enter the transform list;
    // m_soundEmitter keeps it alive once the subtree is released.
    if (emitter != root) emitter->detach();
  } else {
    m_soundEmitter = new eSndEmiterOmni(DEFAULT_EMITTER_INNER_RADIUS, DEFAULT_EMITTER_OUTER_RADIUS);
  }
  static_cast<eSndEmiter*>(m_soundEmitter.get())->setAlwaysUpdate(false);

  eArray<eNode*> transforms;
  eArray<eNode*> opaque;
  eArray<eNode*> blended;
  // The walk has to visit parents before children, starting at the root: index 0 is treated as the
  // root, and a parent's newIndex is read when its child is copied.
  forEachNode(root, [&](eNode* node) {
    if (node->isKindOf<eTransform>()) transforms.append(node);
    if (!node->isKindOf<eTriMesh>()) return;
    const eMaterial* material = static_cast<eTriMesh*>(node)->material();
    (material && material->isTransparent() ? blended : opaque).append(node);
  });
  // The limit counts transforms before pruning, so 513 of them are refused even if few are used.
  if (transforms.count() > MAX_XFORMS)
    modelFatal("%s: Too many xforms. max: %i, got: %i.", m_name.c_str(), MAX_XFORMS, transforms.count());
  std::unordered_map<const eNode*, int> transformIndex;
  for (int k = 0; k < transforms.count(); ++k) transformIndex[transforms[k]] = k;
  auto indexOfTransformAbove = [&](const eNode* node) {
    eTransform* t = nearestTransformAbove(node);
    auto it = t ? transformIndex.find(t) : transformIndex.end();
    return it == transformIndex.end() ? 0 : it->second;
  };

  eArray<uint8_t> used;
  used.setCapacity(transforms.count());
  for (int k = 0; k < transforms.count(); ++k) used.append(0);
  if (used.count() > 0) used[0] = 1;

  m_opaqueMeshCount = uint16_t(opaque.count());
  m_blendedMeshCount = uint16_t(blended.count());
  // Opaque meshes go first: with 5 opaque and 2 blended ones, draw takes 0 to 4 in one pass and 5
  // to 6 in the other.
  m_meshNodes = opaque;
  for (eNode* node : blended) m_meshNodes.append(node);
  for (eNode* node : m_meshNodes) {
    auto* meshNode = static_cast<eTriMesh*>(node);
    Mesh mesh;
    mesh.geoSet = meshNode->geoSet();
    mesh.material = meshNode->material();
    mesh.alphaCtrl = getAlphaCtrl(meshNode);
    if (meshModifier(meshNode)) {
      mesh.skin = makeSkin(meshNode, transforms, used);
      // Skinned vertices get their place from the bones, so the mesh itself hangs on the root.
      mesh.xform = 0;
    } else {
      int k = indexOfTransformAbove(meshNode);
      used[k] = 1;
      mesh.xform = uint16_t(k);
    }
    m_meshes.append(mesh);
    m_meshNames.append(meshNode->name());
  }

  eArray<int> parents;
  parents.setCapacity(transforms.count());
  parents.append(0);
  for (int k = 1; k < transforms.count(); ++k) parents.append(indexOfTransformAbove(transforms[k]));
  // Keeps the ancestors of each used transform, and treats a name beginning with '+' as used. The
  // climb stops at an ancestor already marked, whose own turn in the loop covers the rest; the a
  // != k test lets a marked transform still start its climb.
  for (int k = 1; k < transforms.count(); ++k) {
    if (!used[k] && !transforms[k]->name().startsWith("+")) continue;
    for (int a = k; a != 0 && !(a != k && used[a]); a = parents[a]) used[a] = 1;
  }

  eArray<int> newIndex;
  newIndex.setCapacity(transforms.count());
  // Copies the used transforms and records where each one lands. With used = {1, 0, 1, 1} and
  // transform 3 below transform 2, newIndex becomes {0, -1, 1, 2} and the last xform gets parent
  // 1.
  for (int k = 0; k < transforms.count(); ++k) {
    newIndex.append(-1);
    if (!used[k]) continue;
    auto* t = static_cast<eTransform*>(transforms[k]);
    newIndex[k] = m_xforms.count();
    Xform x;
    x.srpCtrl = t->getCtrl();
    // A transform without a controller gets constant ones made from its local scale, rotation and
    // position, so evaluateXforms can call srpCtrl without a null test.
    if (!x.srpCtrl) {
      const eSRP& local = t->local();
      x.srpCtrl = new eSRPCombineCtrl(new eLeafCtrl<eFloatKey>(local.scale), new eLeafCtrl<eRotationKey>(local.rot),
                                      new eLeafCtrl<ePoint3Key>(local.pos));
    }
    x.parent = uint16_t(k == 0 ? 0 : newIndex[parents[k]]);
    x.billboard = t->name().findString("billboard") >= 0;
    x.independentTime = t->name().findString("independentTime") >= 0;
    x.alphaCtrl = getAlphaCtrl(t);
    m_xforms.append(x);
    m_xformNames.append(t->name());
    m_xformNodes.append(t);
  }
  for (Mesh& mesh : m_meshes) {
    if (mesh.skin)
      for (eSkinModelMod::Bone& b : mesh.skin->modelBones()) b.xform = newIndex[b.xform];
    else
      mesh.xform = uint16_t(newIndex[mesh.xform]);
  }

  if (root->isKindOf<ePivot>())
    for (const eRefPtr<eTrack>& track : static_cast<ePivot*>(root)->anim().tracks()) m_tracks.append(track);
  // Runs while the node arrays are filled and the subtree exists, because setMeshBits climbs the
  // nodes' parents. The arrays are emptied afterwards, as their plain pointers do not keep nodes
  // alive.
  setupLodBits(root, script);
  m_xformNodes.freeStorage();
  m_meshNodes.freeStorage();
}

// ---- level-of-detail bits ----

void eModel::addMeshBit(int mesh, uint16_t bit) {
  // The first specific bit replaces LOD_DEFAULT and later ones add up: 0x0001 becomes 0x0002 with
  // the first node reference, then 0x2002 with LOD_LOW. A mesh given such a bit no longer shows
  // through the default one.
  uint16_t& bits = m_meshes[mesh].lodBits;
  bits = bits == LOD_DEFAULT ? bit : uint16_t(bits | bit);
}

// Gives the bits to the xform and its ancestors up to the root, so that whenever an xform passes
// the mask its parents pass too and have fresh matrices.
void eModel::markXformChain(int xform, uint16_t bits) {
  for (int x = xform; x != 0; x = m_xforms[x].parent) m_xforms[x].lodBits |= bits;
  if (m_xforms.count() > 0) m_xforms[0].lodBits |= bits;
}

bool eModel::setMeshBits(eNode* root, const char* pattern, uint16_t bit, bool mustMatch) {
  bool matched = false;
  for (int i = 0; i < m_meshes.count(); ++i)
    if (wildcardMatch(m_meshNames[i].c_str(), pattern)) {
      addMeshBit(i, bit);
      matched = true;
    }
  for (int x = 0; x < m_xforms.count(); ++x) {
    if (!wildcardMatch(m_xformNames[x].c_str(), pattern)) continue;
    matched = true;
    for (int i = 0; i < m_meshes.count(); ++i)
      if (isBelow(m_meshNodes[i], m_xformNodes[x])) addMeshBit(i, bit);
  }
  if (!matched && mustMatch) {
    if (dumpSceneHook) {
      std::ostringstream dump;
      dumpSceneHook(root, dump);
      std::fprintf(stderr, "%s", dump.str().c_str());
    }
    modelFatal("Mesh '%s' not found in model '%s'.", pattern, m_name.c_str());
  }
  return matched;
}

// Mesh bits have to be complete before xform bits are derived from them: shadow, node references
// and the low and high patterns come first, then each mesh passes its bits to the xforms it needs.
void eModel::setupLodBits(eNode* root, const Script* script) {
  m_shadowMeshIndex = findMesh(SHADOW_MESH_NAME);
  if (m_shadowMeshIndex >= 0) addMeshBit(m_shadowMeshIndex, LOD_SHADOW);

  if (script) {
    const eArray<Script::ModelNode>& refs = script->modelNodes();
    if (refs.count() > MAX_MODEL_NODE_REFS)
      modelFatal("Too many modelNodeRefs, max: %i, got: %i.", MAX_MODEL_NODE_REFS, refs.count());
    for (int i = 0; i < refs.count(); ++i) {
      // Reference 0 gets 0x0002 and reference 11, the last one allowed, gets 0x1000, just under
      // LOD_LOW.
      uint16_t bit = uint16_t(LOD_NODE_REF_0 << i);
      const char* text = refs[i].text.c_str();
      const char* end = text + std::strlen(text);
      for (const char* item = text; item <= end;) {
        const char* comma = std::strchr(item, ',');
        const char* itemEnd = comma ? comma : end;
        eString pattern = trimmed(item, itemEnd);
        // Blank text after the last comma, or a wholly blank list, is skipped; a blank item in
        // front of a comma is still looked up and must match.
        if (comma || !pattern.isEmpty()) setMeshBits(root, pattern.c_str(), bit, true);
        item = itemEnd + 1;
      }
    }
  }
  setMeshBits(root, LOW_MESH_PATTERN, LOD_LOW, false);
  setMeshBits(root, HIGH_MESH_PATTERN, LOD_HIGH, false);

  // Clears the LOD_DEFAULT that build left on the xforms; otherwise xforms serving only optional
  // meshes would be evaluated under the default mask.
  for (Xform& x : m_xforms) x.lodBits = 0;
  for (const Mesh& mesh : m_meshes) {
    if (mesh.skin)
      for (const eSkinModelMod::Bone& b : mesh.skin->modelBones()) markXformChain(b.xform, mesh.lodBits);
    else
      markXformChain(mesh.xform, mesh.lodBits);
  }
  for (int x = 1; x < m_xforms.count(); ++x)
    if (m_xformNames[x].startsWith("+")) markXformChain(x, LOD_ANY_SHOWN);
}

// ---- queries ----

int eModel::findTrack(const char* name) const {
  for (int i = 0; i < m_tracks.count(); ++i)
    if (m_tracks[i] && m_tracks[i]->name == name) return i;
  return -1;
}

int eModel::findXform(const char* name) const {
  for (int i = 0; i < m_xformNames.count(); ++i)
    if (m_xformNames[i] == name) return i;
  return -1;
}

// A transform dropped by build cannot be found here, even though the scene file has it. One that
// no mesh, bone or used transform below it keeps needs a name starting with '+'.
int eModel::getXform(const char* name) const {
  int i = findXform(name);
  if (i >= 0) return i;
  std::ostringstream text;
  print(text);
  std::fprintf(stderr, "%s", text.str().c_str());
  modelFatal("no '%s' xform in model '%s'.", name, m_name.c_str());
}

int eModel::findMesh(const char* name) const {
  for (int i = 0; i < m_meshNames.count(); ++i)
    if (m_meshNames[i] == name) return i;
  return -1;
}

// Only picks a slot; the caller stores the index with setVirtualXformSlot. An xform that already
// holds a slot gets that one back. Counting down leaves free at the lowest empty slot: with 0 and
// 2 taken, a new xform gets 1.
int eModel::allocVirtualXformSlot(const eString& xformName, int xformIndex) {
  int free = -1;
  for (int slot = VIRTUAL_XFORM_SLOTS - 1; slot >= 0; --slot) {
    if (m_virtualXformSlots[slot] == xformIndex) return slot;
    if (m_virtualXformSlots[slot] == FREE_VIRTUAL_SLOT) free = slot;
  }
  if (free < 0)
    modelFatal("%s/%s: Too many virtual xforms. (max %i)", m_name.c_str(), xformName.c_str(), VIRTUAL_XFORM_SLOTS);
  return free;
}

// ---- preparation and text ----

void eModel::prepare() {
  for (int i = 0; i < m_meshes.count(); ++i) {
    Mesh& mesh = m_meshes[i];
    if (i != m_shadowMeshIndex && mesh.geoSet) mesh.geoSet->createDisplayLists(nullptr, mesh.skin.get());
    if (mesh.material) mesh.material->uploadTextures();
  }
}

void eModel::print(std::ostream& os) const {
  os << SEPARATOR_LINE << "\n";
  printXforms(os);
  printMeshes(os);
  os << SEPARATOR_LINE << "\n";
}

void eModel::printXforms(std::ostream& os) const {
  os << "\nmodel '" << m_name.c_str() << "': " << m_xforms.count() << " xforms\n\n";
  if (m_xforms.count() == 0) return;
  struct Printer {
    const eModel& model;
    std::ostream& os;
    void line(int x, int depth) {
      for (int d = 0; d < depth; ++d) os << "  ";
      os << model.m_xformNames[x].c_str();
      if (model.m_xforms[x].alphaCtrl) os << " alphaCtrl";
      os << "\n";
      // Children lie behind their parent, so the search starts at x + 1. This also keeps the root,
      // whose parent is 0, from being printed as its own child without end.
      for (int c = x + 1; c < model.m_xforms.count(); ++c)
        if (model.m_xforms[c].parent == x) line(c, depth + 1);
    }
  } printer{*this, os};
  printer.line(0, 0);
}

void eModel::printMeshes(std::ostream& os) const {
  os << "\nmodel '" << m_name.c_str() << "': " << m_meshes.count() << " meshes\n";
  for (int i = 0; i < m_meshes.count(); ++i) {
    os << m_meshNames[i].c_str();
    if (m_meshes[i].alphaCtrl) os << " alphaCtrl";
    os << "\n";
  }
}

// ---- alpha ----

eRefPtr<eFloatCtrl> getAlphaCtrl(eNode* node) {
  // The exact class is compared, because a transform above already contributes its alpha through
  // its own xform. If a transform with alpha 0.5 were accepted here, a rigid mesh under it would
  // be drawn at 0.25.
  const eTypeInfo* groupClass = &eClassTable::record(eClassRow::eGroup);
  for (int level = 0; node && level < 2; ++level) {
    if (node->visibilityCtrl()) return eRefPtr<eFloatCtrl>(node->visibilityCtrl());
    if (node->alpha() != 1) return eRefPtr<eFloatCtrl>(new eLeafCtrl<eFloatKey>(node->alpha()));
    eGroup* parent = node->parent();
    node = parent && parent->getTypeInfo() == groupClass ? parent : nullptr;
  }
  return eRefPtr<eFloatCtrl>();
}
