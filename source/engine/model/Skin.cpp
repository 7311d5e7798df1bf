/*
 * Deforms meshes by weighted bone matrices and manages the data that takes: bones, per-vertex
 * records and undeformed source arrays. A skin hands its arrays to a geometry set; applying it
 * then runs any chained modifier, fills a matrix table and blends each vertex into the set's
 * arrays, its vertex buffer or both. The matrix table and scratch buffer are shared by all skins,
 * so each application must finish before the next begins. Blending works on runs of vertices with
 * equal bone counts, so records must be sorted by that count. A registry from node to skin lets a
 * destroyed node be removed from the bones that name it.
 */
#include "engine/model/Skin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoGL.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/ModelCache.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(ePhyTriMesh, ePhyTriMesh, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eSkinModelMod, eSkinModelMod, &defaultClassHandler)

namespace {

// Source arrays too short for the indices already mismatch the vertices: they are left as they are.
bool coversAll(const e3fXArray& array, const eGeoArray<uint16_t>& indices) {
  // A single index past the end rejects the whole array; an empty index list is always covered.
  for (int32_t e = 0; e < indices.count(); ++e)
    if (indices[e] >= array.count()) return false;
  return true;
}

// Debug key that shows the skinned normals of vertex-buffer meshes.
constexpr int SKINNED_NORMALS_KEY = 'N';
// Three position floats followed by three normal floats, 24 bytes per vertex, both in the scratch
// buffer and in the vertex buffer it is copied to.
constexpr int FLOATS_PER_SKINNED_VERTEX = 6;
constexpr int32_t BYTES_PER_BONE = 4 + int32_t(sizeof(eMatrix4));

// External scene references ask the bone count of skins through the scene's hooks.
const bool s_boneCountHookInstalled = [] {
  // The hook is set by a static initialiser, before any call has to be made to this code. It
  // answers 0 for null and for other kinds of modifier.
  theSceneActionHooks.skinningBoneCount = [](eModifier* m) {
    return m && m->isKindOf<ePhyTriMesh>() ? static_cast<ePhyTriMesh*>(m)->bones().count() : 0;
  };
  return true;
}();

// Loaded vertex sets take over the arrays of their skin.
const bool s_skinArraysHookInstalled = [] {
  takeSkinArrays = [](eGeoSet* set, eModifier* m) {
    if (m->isKindOf<ePhyTriMesh>()) static_cast<ePhyTriMesh*>(m)->giveArraysTo(set);
  };
  return true;
}();

#define skinFatal(...) (eLogf_SetLocation("PhyTriMesh", __LINE__), eLogf_Error(__VA_ARGS__))

// Every skin's bones by bone node: a destroyed node is taken out of the skins that name it.
std::unordered_multimap<const eNode*, ePhyTriMesh*>& boneHolders() {
  // Holds one entry per bone, not per skin: a node can serve many skins, and a skin that names it
  // twice has two entries. Being a local static, the map is built on first use, whatever the order
  // of static initialisation.
  static std::unordered_multimap<const eNode*, ePhyTriMesh*> holders;
  return holders;
}

// Removes a single entry, matching the single bone being dropped. Returning at once also matters
// because the erased iterator can't be advanced.
void forgetHolder(const eNode* node, const ePhyTriMesh* skin) {
  auto range = boneHolders().equal_range(node);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == skin) {
      boneHolders().erase(it);
      return;
    }
}

float* s_scratch = nullptr;
int32_t s_scratchCapacity = 0;
eMatrix4 s_boneMatrices[MAX_SKIN_BONES];

float* scratchFor(int32_t vertices) {
  int64_t floats = int64_t(vertices) * FLOATS_PER_SKINNED_VERTEX;
  // The buffer grows and is never shrunk: 100 vertices reserve 600 floats, and a later mesh of 50
  // reuses them. Old contents are discarded on growth, so a pointer from an earlier call must not
  // be kept.
  if (floats > s_scratchCapacity) {
    std::free(s_scratch);
    s_scratch = static_cast<float*>(std::malloc(size_t(floats) * sizeof(float)));
    if (!s_scratch) memAllocFailed(size_t(floats) * sizeof(float));
    s_scratchCapacity = int32_t(floats);
  }
  return s_scratch;
}

// Four floats that GCC and Clang keep in one SIMD register where the target has them, in scalars elsewhere.
typedef float Float4 __attribute__((vector_size(16)));
// Casting between this and Float4 reinterprets the bits without converting values, which is what
// the masking in skinGroup relies on.
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 load4(const float* f) {
  // memcpy puts no alignment demand on the matrix data; four floats must be readable at f.
  Float4 v;
  std::memcpy(&v, f, sizeof(v));
  return v;
}

// Each row of the weighted sum of the vertex's bone matrices is blended in one vector, so that the vertex is
// transformed once, row by row: x' = x row 0 + y row 1 + z row 2 + row 3 in every lane.
template <int BONES>
void skinGroup(const ePhyVertex* records, const ePoint4* srcP, const ePoint4* srcN, ePoint4* dstP, ePoint4* dstN,
               float* __restrict scratch, int32_t begin, int32_t end, const eMatrix4* __restrict m) {
  const Int4 keepXYZ = {-1, -1, -1, 0};
  const Int4 oneInW = {0, 0, 0, 0x3F800000};  // the bits of 1.0f
  for (int32_t v = begin; v < end; ++v) {
    const ePhyVertex& r = records[v];
    // BONES is fixed for the whole range, and the record's own boneCount is not looked at, so the
    // caller must pass a range whose vertices all have that many bones.
    const float* first = m[r.bones[0]].m;
    Float4 row0 = r.weights[0] * load4(first), row1 = r.weights[0] * load4(first + 4);
    Float4 row2 = r.weights[0] * load4(first + 8), row3 = r.weights[0] * load4(first + 12);
    // Weights are used as stored, without normalising. With weights 0.75 and 0.25 on unrotated
    // bones shifted by 10 and 20 in x, row 3 holds 7.5 + 5 = 12.5, and a vertex at x = 1 ends at
    // 13.5.
    for (int b = 1; b < BONES; ++b) {
      const float* n = m[r.bones[b]].m;
      const float w = r.weights[b];
      row0 += w * load4(n);
      row1 += w * load4(n + 4);
      row2 += w * load4(n + 8);
      row3 += w * load4(n + 12);
    }
    // Source and destination can be the same array when a modifier is chained, so both values are
    // read before anything is written for this vertex.
    const ePoint4 p = srcP[v];
    const ePoint4 q = srcN[v];
    const Float4 position = p.x * row0 + p.y * row1 + p.z * row2 + row3;
    // Row 3 is left out because a translation must not affect a direction. The result is not
    // rescaled to unit length.
    const Float4 normal = q.x * row0 + q.y * row1 + q.z * row2;
    if (scratch) {
      // Copies three lanes and drops the fourth. Vertex 2 fills floats 12 to 14 with its position
      // and 15 to 17 with its normal.
      std::memcpy(scratch + FLOATS_PER_SKINNED_VERTEX * v, &position, 3 * sizeof(float));
      std::memcpy(scratch + FLOATS_PER_SKINNED_VERTEX * v + 3, &normal, 3 * sizeof(float));
    }
    // The caller sets dstP and dstN together or leaves both null, so one test covers them. Stored
    // positions get w = 1 and normals w = 0.
    if (dstP) {
      const Float4 pw = (Float4)(((Int4)position & keepXYZ) | oneInW);
      const Float4 nw = (Float4)((Int4)normal & keepXYZ);
      std::memcpy(&dstP[v], &pw, sizeof(pw));
      std::memcpy(&dstN[v], &nw, sizeof(nw));
    }
  }
}
}  // namespace

// Measured in floats, not vertices.
int32_t skinScratchCapacity() { return s_scratchCapacity; }

// ---- ePhyTriMesh ----

ePhyTriMesh::ePhyTriMesh(const ePhyTriMesh* source, Cloner& cloner)
    : eModifier(source, cloner),
      m_owner(static_cast<eTriMesh*>(cloner.findClone(source->m_owner))),
      m_skinVertices(source->m_skinVertices),
      m_sourcePositions(source->m_sourcePositions),
      m_sourceNormals(source->m_sourceNormals) {
  // The chained modifier is cloned, whereas the vertex arrays above are taken over from the source
  // by reference.
  m_chained = cloner.cloneAs(source->m_chained.get());
  for (const Bone& b : source->m_bones) {
    // A bone whose node was cloned too follows the clone; otherwise it keeps following the
    // original node. Going through addBone registers the new skin for either.
    eObject* copy = cloner.findClone(b.node);
    addBone(copy ? static_cast<eNode*>(copy) : b.node, b.offset);
  }
}

// Without this the registry would keep a pointer to a dead skin, and the next destroyed node would
// be looked up through it.
ePhyTriMesh::~ePhyTriMesh() { clearBones(); }

// A null node still takes a place in the list, since vertex records refer to bones by position,
// but there is nothing to register. The destruction hook is installed with the first real node.
void ePhyTriMesh::addBone(eNode* node, const eMatrix4& offset) {
  if (node) {
    if (!nodeDestroyedHook) nodeDestroyedHook = &ePhyTriMesh::dropDestroyedBone;
    boneHolders().emplace(node, this);
  }
  m_bones.append(Bone{node, offset});
}

void ePhyTriMesh::clearBones() {
  for (Bone& b : m_bones)
    if (b.node) forgetHolder(b.node, this);
  m_bones.freeStorage();
}

// Sets the node to null and keeps the bone, so the numbers in the vertex records stay valid;
// apply() then uses an identity matrix in place of the node's. The entries are erased after the
// loop, which still iterates over them.
void ePhyTriMesh::dropDestroyedBone(eNode* node) {
  auto& holders = boneHolders();
  if (holders.empty()) return;
  auto range = holders.equal_range(node);
  for (auto it = range.first; it != range.second; ++it)
    for (Bone& b : it->second->m_bones)
      if (b.node == node) b.node = nullptr;
  holders.erase(range.first, range.second);
}

// Counts bones, so a skin naming the node twice adds 2.
int ePhyTriMesh::boneHolderCount(const eNode* node) { return int(boneHolders().count(node)); }

void ePhyTriMesh::setSources(e3fXArray* positions, e3fXArray* normals) {
  m_sourcePositions = positions;
  m_sourceNormals = normals;
}

void ePhyTriMesh::giveArraysTo(eGeoSet* set) {
  // Records the set already has are kept; a caller that wants them replaced must clear them first,
  // as attachSkin does.
  if (!set->skinVertices() && m_skinVertices) {
    set->setSkinVertices(m_skinVertices.get());
    set->setSkinSources(m_sourcePositions.get(), m_sourceNormals.get());
  }
  // skin() derives its vertex ranges from these tallies, so they are counted before any skinning.
  set->countSkinVerticesPerBoneCount();
  // A chained skin reads what the previous modifier wrote and needs no sources. Otherwise the
  // current positions and normals are cloned as the rest pose; without a separate copy each
  // application would start from its own last output and the deformation would pile up.
  if (m_chained || (set->skinSourcePositions() && set->skinSourceNormals())) return;
  if (!set->positions() || !set->normals()) return;
  Cloner cloner;
  set->setSkinSources(cloner.cloneAs(set->positions()), cloner.cloneAs(set->normals()));
}

void ePhyTriMesh::serialize(Archive& ar) {
  eModifier::serialize(ar);
  const bool loading = ar.isLoading();
  // Loading into a used object first drops its old state, including the registry entries of its
  // bones.
  if (loading) {
    m_chained.release();
    m_skinVertices.release();
    clearBones();
  }
  ar.serializeRef(m_skinVertices);
  int32_t count = m_bones.count();
  ar.serializeCount(count, BYTES_PER_BONE);
  for (int32_t i = 0; i < count; ++i) {
    Bone b = loading ? Bone{nullptr, eMatrix4::identity()} : m_bones[i];
    ar.serializePtr(b.node);
    ar.SerializeBytes(b.offset.m, int32_t(sizeof(b.offset.m)));
    // Loaded bones pass through addBone so that they are registered like any others.
    if (loading) addBone(b.node, b.offset);
  }
  // The reference read goes into a local and is let go on return; the call stays so that the
  // fields after it are read from the right place.
  eRefPtr<eRefCounter> retired;
  ar.serializeDroppedRef(retired);
  ar.serializePtr(m_owner);
  e3fXArray::serializeRef(ar, m_sourceNormals);
  e3fXArray::serializeRef(ar, m_sourcePositions);
  const char* name = m_owner ? m_owner->name().c_str() : "?";
  // MAX_SKIN_BONES is the size of the shared matrix table.
  if (loading && m_bones.count() > MAX_SKIN_BONES)
    skinFatal("%s: too many matrices %i [max %i]", name, m_bones.count(), MAX_SKIN_BONES);
  // In older archives the field is absent, and the modifier stays null from the release above.
  if (ar.version() >= SKIN_CHAINED_MODIFIER_VERSION) ar.serializeRef(m_chained);
  if (!loading) return;
  // Comes last because it compares the records with the bones and source arrays, which must all be
  // loaded by then.
  const eString fault = findRecordFault();
  if (!fault.isEmpty()) skinFatal("%s: %s.", name, fault.c_str());
}

eString ePhyTriMesh::findRecordFault() const {
  if (!m_skinVertices) return eString();
  const eGeoArray<ePhyVertex>& records = *m_skinVertices;
  for (int32_t v = 0; v < records.count(); ++v) {
    const ePhyVertex& r = records[v];
    // Checked before the loop, since boneCount bounds the reads from the bone and weight slots.
    // This test is looser than findSkinFault: it accepts zero bones and any order of vertices.
    if (r.boneCount > MAX_SKIN_INFLUENCES)
      return eString::format("vertex %i has %i influences [max %i]", v, int(r.boneCount), MAX_SKIN_INFLUENCES);
    for (int k = 0; k < r.boneCount; ++k) {
      if (r.bones[k] >= m_bones.count())
        return eString::format("vertex %i uses bone %i of %i", v, int(r.bones[k]), m_bones.count());
      if (!std::isfinite(r.weights[k])) return eString::format("vertex %i has a weight that is not a number", v);
    }
  }
  for (eRefPtr<e3fXArray> source : {m_sourcePositions, m_sourceNormals})
    if (source && source->count() != records.count())
      return eString::format("%i source vertices for %i weights", source->count(), records.count());
  return eString();
}

// The chained modifier runs before blending because its output is this skin's input. A set that
// fails findSkinFault is left without this skin's deformation rather than reported.
void ePhyTriMesh::apply(eGeoSet* set, eDrawContext& ctx) {
  if (!set->skinVertices()) giveArraysTo(set);
  if (m_chained) m_chained->apply(set, ctx);
  int count = m_bones.count() < MAX_SKIN_BONES ? m_bones.count() : MAX_SKIN_BONES;
  // The mesh is drawn in its own transform's space: bones are taken from world space into it.
  eMatrix4 toLocal = eMatrix4::identity();
  // With no current transform the matrix stays identity and the result is in world space.
  if (ctx.currentTransform) toLocal = ctx.currentTransform->world().toInverseMatrix();
  for (int i = 0; i < count; ++i) {
    const Bone& b = m_bones[i];
    eMatrix4 world = eMatrix4::identity();
    if (b.node && b.node->isKindOf<eTransform>()) world = static_cast<eTransform*>(b.node)->world().toMatrix();
    // Factors apply from left to right: offset, then bone, then mesh space. For pure shifts along
    // x, an offset of -2, a bone at 10 and a mesh at 3 give -2 + 10 - 3 = 5.
    s_boneMatrices[i] = b.offset * world * toLocal;
  }
  if (findSkinFault(set, count).isEmpty()) skin(set, s_boneMatrices);
}

// Records and sources are rearranged by the same indices, so entry v keeps describing vertex v.
// Null indices leave this skin's arrays alone but are still passed down the chain.
void ePhyTriMesh::remapVertices(const eGeoArray<uint16_t>* indices) {
  if (indices) {
    if (m_skinVertices) remapSkinVertices(m_skinVertices, *indices);
    for (eRefPtr<e3fXArray>* source : {&m_sourcePositions, &m_sourceNormals})
      if (*source && coversAll(**source, *indices)) cowRemap(*source, *indices);
  }
  if (m_chained) m_chained->remapVertices(indices);
}

void ePhyTriMesh::skin(eGeoSet* set, const eMatrix4* bones) {
  const eGeoArray<ePhyVertex>* records = set->skinVertices();
  e3fXArray* positions = set->positions();
  e3fXArray* normals = set->normals();
  if (!records || !positions || !normals) return;
  // A chained skin blends in place from the positions just produced; an unchained one starts from
  // the rest pose whenever the set has it.
  const e3fXArray* srcP = set->skinSourcePositions() && !m_chained ? set->skinSourcePositions() : positions;
  const e3fXArray* srcN = set->skinSourceNormals() && !m_chained ? set->skinSourceNormals() : normals;
  int32_t n = set->vertexCount();
  // The shortest array sets the limit, so a mismatch in length skips the tail instead of reading
  // past an end.
  for (int32_t c : {records->count(), positions->count(), normals->count(), srcP->count(), srcN->count()})
    if (c < n) n = c;
  if (n <= 0) return;

  uint32_t vbo = set->vertexBuffer();
  float* scratch = vbo ? scratchFor(n) : nullptr;
  // With a vertex buffer the arrays are normally left alone and the result goes through scratch;
  // the flag asks for both.
  bool writeArrays = !vbo || set->hasFlags(eGeoSet::SKIN_KEEPS_ARRAYS);
  ePoint4* dstP = writeArrays ? positions->data() : nullptr;
  ePoint4* dstN = writeArrays ? normals->data() : nullptr;
  const ePhyVertex* r = records->data();
  // Running totals turn tallies into ranges: 100, 40 and 10 give 0 to 100, 100 to 140 and 140 to
  // 150. If n is 120, clamping makes the second range 100 to 120 and the third empty.
  int32_t one = set->boneCountTally(1);
  int32_t two = one + set->boneCountTally(2);
  int32_t three = two + set->boneCountTally(3);
  auto clamp = [n](int32_t v) { return v < n ? v : n; };
  skinGroup<1>(r, srcP->data(), srcN->data(), dstP, dstN, scratch, 0, clamp(one), bones);
  skinGroup<2>(r, srcP->data(), srcN->data(), dstP, dstN, scratch, clamp(one), clamp(two), bones);
  skinGroup<3>(r, srcP->data(), srcN->data(), dstP, dstN, scratch, clamp(two), clamp(three), bones);
  if (!vbo) return;

  // The arrays may not have been written in this mode, so the normals are copied back from scratch
  // for display.
  if (isKeyToggled(SKINNED_NORMALS_KEY)) {
    ePoint4* out = normals->data();
    for (int32_t v = 0; v < n; ++v) {
      const float* s = scratch + FLOATS_PER_SKINNED_VERTEX * v;
      out[v] = ePoint4{s[3], s[4], s[5], 0};
    }
  }
  // Uploads 24 bytes per vertex, 2400 for 100 vertices. The buffer is unbound afterwards because
  // later array pointers would otherwise be taken as offsets into it.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo);
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(int64_t(n) * FLOATS_PER_SKINNED_VERTEX * sizeof(float)),
                     scratch);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

namespace {
[[maybe_unused]] const bool s_unrefHookInstalled = (unrefPhysiqueBonesHook = &ePhyTriMesh::unrefPhysiqueBones, true);
}  // namespace

// Empties the bone lists of skins found below root, which also removes their registry entries.
// Vertex records still name bones afterwards, so findSkinFault rejects them and apply() stops
// deforming those sets.
void ePhyTriMesh::unrefPhysiqueBones(eNode* root) {
  struct Unref : eTraverseAction {
    int visit(eNode* node) override {
      if (!node->isKindOf<eTriMesh>()) return CONTINUE;
      auto* mesh = static_cast<eTriMesh*>(node);
      // A skin can hang on the mesh or on its geometry set. If both are the same object, the
      // second clear finds an empty list.
      eRefCounter* held[2] = {mesh->modifier(), mesh->geoSet() ? mesh->geoSet()->modifier() : nullptr};
      for (eRefCounter* m : held)
        if (m && m->isKindOf<ePhyTriMesh>()) static_cast<ePhyTriMesh*>(m)->clearBones();
      return CONTINUE;
    }
  } unref;
  if (root) root->accept(unref);
}

// ---- eSkinModelMod ----

void eSkinModelMod::apply(eGeoSet* set, eDrawContext& ctx) {
  if (m_chained) m_chained->apply(set, ctx);
  const eModelCache* cache = eModelCache::current();
  // Without a current cache the chained modifier's result stands and no blending follows.
  if (!cache) return;
  int count = m_modelBones.count() < MAX_SKIN_BONES ? m_modelBones.count() : MAX_SKIN_BONES;
  for (int i = 0; i < count; ++i) {
    const Bone& b = m_modelBones[i];
    // One transform number outside the cache abandons the whole skin, since blending with a partly
    // filled table would mix in matrices left by another skin.
    if (b.xform < 0 || b.xform >= cache->capacity()) return;
    // Unlike ePhyTriMesh::apply, no step into mesh space follows, so the result stays in the space
    // of the cache's matrices.
    eMatrix4::multiplyTo(b.offset, cache->matrix(b.xform), s_boneMatrices[i]);
  }
  skin(set, s_boneMatrices);
}

// ---- building and checks ----

eRefPtr<ePhyTriMesh> attachSkin(eTriMesh* mesh, const eArray<ePhyVertex>& records,
                                const eArray<ePhyTriMesh::Bone>& bones) {
  eGeoSet* set = mesh->geoSet();
  if (!set || !set->positions() || !set->normals())
    eFatal("attachSkin: mesh '%s' has no positions and normals.", mesh->name().c_str());
  if (bones.count() > MAX_SKIN_BONES)
    eFatal("attachSkin: mesh '%s': Too many bones. max: %i, got: %i.", mesh->name().c_str(), MAX_SKIN_BONES,
           bones.count());
  eRefPtr<ePhyTriMesh> skin = new ePhyTriMesh;
  skin->setOwner(mesh);
  for (const ePhyTriMesh::Bone& b : bones) skin->addBone(b.node, b.offset);
  auto* vertices = new eGeoArray<ePhyVertex>(records.count());
  // The records are copied, so the caller's array is not tied to the skin.
  for (int32_t i = 0; i < records.count(); ++i) (*vertices)[i] = records[i];
  Cloner cloner;
  skin->setSkinVertices(vertices);
  skin->setSources(cloner.cloneAs(set->positions()), cloner.cloneAs(set->normals()));
  // giveArraysTo fills in records when the set has none, so those of an earlier skin must go
  // first.
  set->setSkinVertices(nullptr);
  skin->giveArraysTo(set);
  // Checked before the skin becomes the set's modifier, and after the hand-over, because the check
  // reads the records from the set.
  eString fault = findSkinFault(set, bones.count());
  if (!fault.isEmpty()) eFatal("attachSkin: mesh '%s': %s.", mesh->name().c_str(), fault.c_str());
  set->setModifier(skin.get());
  return skin;
}

// Returns an empty string when skin() can process the set with boneCount matrices, otherwise a
// description of the first fault found.
eString findSkinFault(const eGeoSet* set, int boneCount) {
  const eGeoArray<ePhyVertex>* records = set->skinVertices();
  if (!records) return "no skin vertices";
  if (records->count() != set->vertexCount())
    return eString::format("%i skin vertices for %i vertices", records->count(), set->vertexCount());
  // Bone counts may rise but not fall: 1, 1, 2, 3 passes, while 1, 2, 1 is reported at vertex 2.
  // The ranges in skin() depend on this order.
  int previous = 1;
  for (int32_t v = 0; v < records->count(); ++v) {
    const ePhyVertex& r = (*records)[v];
    // Blending exists for one, two and three bones, so other counts have no range to fall into.
    if (r.boneCount < 1 || r.boneCount > 3)
      return eString::format("vertex %i has %i bones (1 to 3)", v, int(r.boneCount));
    if (r.boneCount < previous) return eString::format("vertex %i is not grouped by bone count", v);
    previous = r.boneCount;
    for (int b = 0; b < r.boneCount; ++b)
      if (r.bones[b] >= boneCount)
        return eString::format("vertex %i uses bone %i of %i", v, int(r.bones[b]), boneCount);
  }
  return eString();
}
