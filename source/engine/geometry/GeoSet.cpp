/*
 * Holds a mesh as vertex arrays with optional indices and strip lengths, and offers loading,
 * editing, merging and triangle walking on top. Arrays can be shared between sets, so edits go
 * through the cow helpers or work on clones. The flags say which arrays a set should have, and
 * setNumVertices() brings the flagged ones to the vertex count. forEachTriangle() hides the four
 * index and strip layouts from its callers, and destripify() and deindex() reduce a set to simpler
 * ones. Operations that move or renumber vertices finish by rebuilding the box tree, since the old
 * one describes the former geometry.
 */
#include "engine/geometry/GeoSet.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/Modifier.h"

E_IMPLEMENT_TABLE_CLASS(eGeoSet, eGeoSet, &defaultClassHandler)

namespace {
constexpr const char* ARCHIVE_SOURCE_FILE = "TriMesh";
constexpr int TEXCOORD_COUNT_ERROR_LINE = 600;

// Appends other's elements, or count copies of fill when other holds none.
template <typename A, typename T>
void appendOrFill(eRefPtr<A>& ref, const A* other, int32_t count, const T& fill) {
  // A null array stays null, so merging never gives the set a kind of data it did not have.
  if (!ref) return;
  if (other && other->count() > 0) {
    cowAppend(ref, other);
    return;
  }
  if (count <= 0) return;
  int32_t old = ref->count();
  cowResize(ref, old + count);
  for (int32_t i = 0; i < count; ++i) ref->set(old + i, fill);
}

template <typename A>
int32_t countOf(const eRefPtr<A>& ref) {
  return ref ? ref->count() : 0;
}

// Whether every index names an element of the array.
template <typename A>
bool coversIndices(const A& array, const eIndexArray& indices) {
  for (int32_t e = 0; e < indices.count(); ++e)
    if (indices[e] >= array.count()) return false;
  return true;
}

// Per-vertex skin data that does not cover the indices already mismatches the vertices: it is left as it is.
template <typename A>
void remapIfCovered(eRefPtr<A>& ref, const eIndexArray& indices) {
  if (ref && coversIndices(*ref, indices)) cowRemap(ref, indices);
}
}  // namespace

// ---- triangle callback ----

void eTriAction::visitTriangle(eGeoSet*, const ePoint4*, const ePoint4*, const ePoint4*) {}

// Looks up the positions and forwards to visitTriangle(). An action that needs only vertex numbers
// overrides this method instead and then never touches the positions, as the collector in
// destripify() does.
void eTriAction::visitIndices(eGeoSet* set, int i0, int i1, int i2) {
  e3fXArray* p = set->positions();
  visitTriangle(set, p->at(i0), p->at(i1), p->at(i2));
}

// ---- construction ----

eGeoSet::eGeoSet(const eGeoSet* source, Cloner& cloner)
    : eRefCounter(source, cloner),
      m_flags(source->m_flags),
      m_vertexCount(source->m_vertexCount),
      m_texCoordSetCount(source->m_texCoordSetCount),
      m_strips(source->m_strips),
      m_indices(source->m_indices),
      m_colours(source->m_colours),
      m_buffers(source->m_buffers),
      m_skinVertices(source->m_skinVertices),
      m_skinSourcePositions(source->m_skinSourcePositions),
      m_skinSourceNormals(source->m_skinSourceNormals),
      m_boxTree(source->m_boxTree) {
  ++s_liveCount;
  for (int i = 0; i < MAX_TEXCOORD_SETS; ++i) {
    m_texCoords[i] = source->m_texCoords[i];
    m_texGenModes[i] = source->m_texGenModes[i];
  }
  for (int i = 0; i < 3; ++i) m_boneCountTally[i] = source->m_boneCountTally[i];
  // A deformed set gets its own positions and normals, so that deforming one copy does not move
  // the other. Otherwise both sets share the arrays until an edit splits them.
  if (source->m_flags & DEFORMED) {
    m_positions[0] = cloner.cloneAs(source->m_positions[0].get());
    m_normals[0] = cloner.cloneAs(source->m_normals[0].get());
  } else {
    m_positions[0] = source->m_positions[0];
    m_normals[0] = source->m_normals[0];
  }
}

eGeoSet::~eGeoSet() {
  deleteDisplayLists();
  --s_liveCount;
}

// Remembers the previous value, so scopes can nest and each restores what it found, even though
// serialize() clears the variable in between.
eGeoSet::SavedMeshModifier::SavedMeshModifier(eRefCounter* modifier) : m_previous(s_savedMeshModifier) {
  s_savedMeshModifier = modifier;
}

eGeoSet::SavedMeshModifier::~SavedMeshModifier() { s_savedMeshModifier = m_previous; }

// ---- archive ----

void eGeoSet::serialize(Archive& ar) {
  bool loading = ar.isLoading();
  // Taken at once: sets written inside this one (under a skin's bones) belong to other meshes.
  eRefPtr<eRefCounter> meshModifier = std::exchange(s_savedMeshModifier, nullptr);
  // Only a set without a modifier of its own writes the one offered by the enclosing scope.
  // DEFORMED is then added to the written flags alone; m_flags of the live set stays unchanged.
  bool storesMeshModifier = !loading && !m_modifier && meshModifier;
  uint32_t flags = storesMeshModifier ? m_flags | DEFORMED : m_flags;
  ar.serializeUInt(flags);
  if (loading) m_flags = flags;
  ar.serializeInt(m_vertexCount);
  if (loading) m_indices.release();
  ar.serializeRef(m_indices);
  e3fXArray::serializeRef(ar, m_positions[0]);
  e3fXArray::serializeRef(ar, m_normals[0]);
  ar.serializeInt(m_texCoordSetCount);
  if (m_texCoordSetCount < 0 || m_texCoordSetCount > MAX_TEXCOORD_SETS) {
    int32_t n = m_texCoordSetCount;
    // Zeroed before the loop below, which would otherwise run past the fixed-size texture
    // coordinate arrays.
    m_texCoordSetCount = 0;
    eLogf_SetLocation(ARCHIVE_SOURCE_FILE, TEXCOORD_COUNT_ERROR_LINE);
    eLogf_Error("invlid number of tex coord arrays: %i\n", n);
  }
  for (int i = 0; i < m_texCoordSetCount; ++i) {
    if (loading) m_texCoords[i].release();
    ar.serializeRef(m_texCoords[i]);
    if (ar.version() >= VERSION_TEXGEN_MODES)
      ar.serializeInt(m_texGenModes[i]);
    else if (loading)
      m_texGenModes[i] = TEXGEN_NONE;
  }
  // Clears what the set held before loading, including slots past the new count, so nothing of the
  // former mesh survives beside the loaded one.
  if (loading) {
    for (int i = m_texCoordSetCount; i < MAX_TEXCOORD_SETS; ++i) {
      m_texCoords[i].release();
      m_texGenModes[i] = TEXGEN_NONE;
    }
    m_colours.release();
    m_strips.release();
    m_boxTree.release();
    m_modifier.release();
    m_skinVertices.release();
    setSkinSources(nullptr, nullptr);
  }
  ar.serializeRef(m_colours);
  ar.serializeRef(m_strips);
  ar.serializeRef(m_boxTree);
  ar.serializeRef(storesMeshModifier ? meshModifier : m_modifier);
  if (!loading) return;
  // Checked before the skin hook and the tree build, which are both skipped on a fault, as indices
  // or counts that do not fit would lead them outside the arrays.
  m_loadFault = findLoadFault();
  if (m_loadFault.isEmpty() && takeSkinArrays && m_modifier && m_modifier->isKindOf<eModifier>())
    takeSkinArrays(this, static_cast<eModifier*>(m_modifier.get()));
  // The stored tree serves only as a sign that the set had one; it is dropped and built again from
  // the loaded geometry.
  if (m_boxTree) {
    setAABBTree(nullptr);
    if (m_loadFault.isEmpty()) buildAABBTree();
  }
}

// Returns a description of the first mismatch found, or an empty string when the arrays fit
// together. Arrays longer than the vertex count are accepted, and apart from the positions a
// missing array is no fault.
eString eGeoSet::findLoadFault() const {
  if (m_vertexCount < 0) return eString::format("negative vertex count %i", m_vertexCount);
  if (m_vertexCount > 0 && !positions()) return eString::format("no positions for %i vertices", m_vertexCount);
  auto shortArray = [this](const char* what, int i, int32_t n) {
    return eString::format("%s array%s holds %i elements for %i vertices", what,
                           i < 0 ? "" : eString::format(" %i", i).c_str(), n, m_vertexCount);
  };
  if (m_positions[0] && m_positions[0]->count() < m_vertexCount)
    return shortArray("position", -1, m_positions[0]->count());
  if (m_normals[0] && m_normals[0]->count() < m_vertexCount) return shortArray("normal", -1, m_normals[0]->count());
  if (m_colours && m_colours->count() < m_vertexCount) return shortArray("colour", -1, m_colours->count());
  for (int i = 0; i < m_texCoordSetCount; ++i)
    if (m_texCoords[i] && m_texCoords[i]->count() < m_vertexCount)
      return shortArray("texture coordinate", i, m_texCoords[i]->count());
  if (m_indices) {
    const uint16_t* index = m_indices->data();
    for (int32_t i = 0; i < m_indices->count(); ++i)
      if (index[i] >= m_vertexCount)
        return eString::format("index %i at entry %i is at or past the vertex count %i", int(index[i]), i,
                               m_vertexCount);
  }
  if (m_strips) {
    // Summed in 64 bits so that the strip lengths cannot overflow the total. Strips of 5, 4 and 3
    // need 12 entries: indices if the set has them, else vertices.
    int64_t total = 0;
    for (int32_t i = 0; i < m_strips->count(); ++i) total += (*m_strips)[i];
    if (total > entryCount())
      return eString::format("%i strips of %lld vertices overrun the %i %s", m_strips->count(), (long long)total,
                             entryCount(), m_indices ? "indices" : "vertices");
  }
  return eString();
}

// ---- arrays ----

void eGeoSet::setNumVertices(int32_t n) {
  m_vertexCount = n;
  if (m_flags & HAS_NORMALS) cowResize(normalsRef(), n);
  if (m_flags & HAS_POSITIONS) cowResize(positionsRef(), n);
  if (m_flags & HAS_COLOURS) cowResize(m_colours, n);
  if (m_flags & HAS_TEXCOORDS)
    for (int i = 0; i < m_texCoordSetCount; ++i) cowResize(m_texCoords[i], n);
}

void eGeoSet::setNumTriangles(int32_t n) { cowResize(m_indices, 3 * n); }

// With bits 0 this adds nothing but still brings each flagged array to the vertex count.
// deindex(), transform() and merge() call it that way before they work on the arrays.
void eGeoSet::addArrays(uint32_t bits) {
  m_flags |= bits;
  setNumVertices(m_vertexCount);
}

// The new vertex goes at the end, so existing indices stay valid: in a set of 10 vertices it
// becomes number 10, which is returned. No triangle uses it until the caller adds or changes
// indices.
int32_t eGeoSet::addVertexBetween(int32_t a, int32_t b, float t) {
  int32_t n = m_vertexCount;
  setNumVertices(n + 1);
  if ((m_flags & HAS_NORMALS) && normals()) normals()->lerpInto(n, a, b, t);
  if ((m_flags & HAS_POSITIONS) && positions()) positions()->lerpInto(n, a, b, t);
  if ((m_flags & HAS_COLOURS) && m_colours) m_colours->lerpInto(n, a, b, t);
  if (m_flags & HAS_TEXCOORDS)
    for (int i = 0; i < m_texCoordSetCount; ++i)
      if (m_texCoords[i]) m_texCoords[i]->lerpInto(n, a, b, t);
  return n;
}

// Unlike the setters for colours, normals and positions, this changes neither the flags nor the
// set count. A slot at or past the count is passed over by resizing, merging and the archive.
void eGeoSet::setTexCoordArray(int i, eTexCoordArray* array) { m_texCoords[i] = array; }

void eGeoSet::setNumTexCoordSets(int n) {
  if (n < 0 || n > MAX_TEXCOORD_SETS)
    eFatal("eGeoSet::setNumTexCoordSets(): %i sets, outside 0 to MAX_TEXCOORD_SETS (%i).", n, MAX_TEXCOORD_SETS);
  // Shrinking releases the arrays that fall away; growing leaves the new slots for the caller to
  // fill.
  for (int i = n; i < m_texCoordSetCount; ++i) m_texCoords[i].release();
  m_texCoordSetCount = n;
}

void eGeoSet::setColorArray(eColourArray* array) {
  if (array)
    m_flags |= HAS_COLOURS;
  else
    m_flags &= ~HAS_COLOURS;
  m_colours = array;
}

void eGeoSet::setNormalArray(e3fXArray* array) {
  if (array)
    m_flags |= HAS_NORMALS;
  else
    m_flags &= ~HAS_NORMALS;
  normalsRef() = array;
}

void eGeoSet::setPositionArray(e3fXArray* array) {
  if (array)
    m_flags |= HAS_POSITIONS;
  else
    m_flags &= ~HAS_POSITIONS;
  positionsRef() = array;
}

// Keeps DEFORMED in step with the modifier; the copy constructor reads that flag to decide whether
// positions may be shared.
void eGeoSet::setModifier(eRefCounter* modifier) {
  m_modifier = modifier;
  if (modifier)
    m_flags |= DEFORMED;
  else
    m_flags &= ~DEFORMED;
}

// ---- queries ----

int32_t eGeoSet::getNumTriangles() const {
  int32_t n = entryCount();
  if (!m_strips) return n / 3;
  int32_t triangles = 0;
  int32_t s = 0;
  // A strip of n vertices gives n - 2 triangles, and one shorter than 3 gives none: lengths 5, 2
  // and 4 make 3 + 0 + 2 = 5. The walk stops at a strip that overruns the entries, exactly as
  // forEachTriangle() does, because destripify() sizes its output by this count.
  for (int32_t i = 0; i < m_strips->count(); ++i) {
    int32_t length = (*m_strips)[i];
    if (length > n - s) break;
    if (length > 2) triangles += length - 2;
    s += length;
  }
  return triangles;
}

int32_t eGeoSet::getMemorySize() const {
  // Counts 16 bytes for a four-float element, 8 for a texture coordinate and 2 for an index or
  // strip length, and takes the first texture coordinate array's length for all sets. 100 vertices
  // with positions, normals, one coordinate set and 300 indices give 3200 + 800 + 600 = 4600.
  int32_t bytes = 16 * (countOf(m_positions[0]) + countOf(m_normals[0]) + countOf(m_colours));
  bytes += 8 * countOf(m_texCoords[0]) * m_texCoordSetCount;
  bytes += 2 * (countOf(m_indices) + countOf(m_strips));
  return bytes;
}

int eGeoSet::getStripKind() const {
  if (m_indices) return m_strips ? INDEXED_STRIPS : INDEXED_LIST;
  return m_strips ? UNINDEXED_STRIPS : UNINDEXED_LIST;
}

void eGeoSet::computeBox(eBox3& out) const {
  // The root of the box tree already encloses the mesh, which saves the pass over the vertices.
  if (m_boxTree && m_boxTree->count() > 0) {
    const eABB& root = (*m_boxTree)[0];
    out = eBox3{{root.minX, root.minY, root.minZ}, {root.maxX, root.maxY, root.maxZ}};
    return;
  }
  out = eBox3::empty();
  const e3fXArray* p = positions();
  if (!p) return;
  // The position array may be longer or shorter than the vertex count, so only elements covered by
  // both are read.
  int32_t n = std::min(m_vertexCount, p->count());
  for (int32_t i = 0; i < n; ++i) {
    const ePoint4& v = (*p)[i];
    out.addPoint(ePoint3{v.x, v.y, v.z});
  }
}

void eGeoSet::forEachTriangle(eTriAction& action) {
  int32_t n = entryCount();
  if (!m_strips) {
    for (int32_t e = 0; e + 2 < n; e += 3) action.visitIndices(this, vertexAt(e), vertexAt(e + 1), vertexAt(e + 2));
    return;
  }
  int32_t s = 0;
  for (int32_t i = 0; i < m_strips->count(); ++i) {
    int32_t length = (*m_strips)[i];
    if (length > n - s) break;
    if (length >= 3) {
      int a = vertexAt(s);
      int b = vertexAt(s + 1);
      for (int32_t j = 2; j < length; ++j) {
        int c = vertexAt(s + j);
        action.visitIndices(this, a, b, c);
        // Replaces a and b in turn, which keeps the winding the same along the strip. Vertices 0 1
        // 2 3 4 give the triangles (0, 1, 2), (2, 1, 3) and (2, 3, 4).
        if (j % 2 == 0)
          a = c;
        else
          b = c;
      }
    }
    s += length;
  }
}

// ---- topology ----

void eGeoSet::destripify() {
  if (!m_strips) return;
  struct Collect : eTriAction {
    uint16_t* out;
    void visitIndices(eGeoSet*, int i0, int i1, int i2) override {
      *out++ = uint16_t(i0);
      *out++ = uint16_t(i1);
      *out++ = uint16_t(i2);
    }
  } collect;
  // The collector writes without a bounds check, so getNumTriangles() and forEachTriangle() must
  // agree on the number of triangles. The result is always an index list, even for strips that had
  // no indices.
  eRefPtr<eIndexArray> list = new eIndexArray(3 * getNumTriangles());
  collect.out = list->data();
  forEachTriangle(collect);
  m_indices = list;
  m_strips.release();
}

void eGeoSet::flipWinding() {
  if (!m_indices || m_vertexCount <= 0) return;
  // The swap below works on independent triples, so strips have to be turned into a list first.
  destripify();
  // Clones can share the index array; without a copy of its own, this set would flip their
  // triangles too.
  if (isGeoArrayShared(m_indices)) cowDetach(m_indices);
  uint16_t* index = m_indices->data();
  // Exchanging the first and last corner reverses a triangle: 4 5 6 becomes 6 5 4.
  for (int32_t e = 0; e + 2 < m_indices->count(); e += 3) std::swap(index[e], index[e + 2]);
}

// Gives each index entry its own vertex: indices 0 1 2 2 1 3 over 4 vertices turn into 6 vertices,
// with numbers 1 and 2 stored twice. Strip lengths stay valid, since they now count the same
// entries directly in the vertex arrays.
void eGeoSet::deindex() {
  if (!m_indices) return;
  addArrays(0);
  eRefPtr<eIndexArray> indices = m_indices;
  cowRemap(positionsRef(), *indices);
  cowRemap(normalsRef(), *indices);
  cowRemap(m_colours, *indices);
  for (int i = 0; i < m_texCoordSetCount; ++i) cowRemap(m_texCoords[i], *indices);
  if (m_skinVertices) {
    remapSkinVertices(m_skinVertices, *indices);
    countSkinVerticesPerBoneCount();
  }
  remapIfCovered(m_skinSourcePositions, *indices);
  remapIfCovered(m_skinSourceNormals, *indices);
  m_vertexCount = indices->count();
  // The modifier may hold data per vertex as well, so it gets the same renumbering while the
  // indices still exist.
  if (m_modifier && m_modifier->isKindOf<eModifier>())
    static_cast<eModifier*>(m_modifier.get())->remapVertices(indices.get());
  m_indices.release();
  rebuildAABBTree();
}

void eGeoSet::transform(const eSRP& srp) {
  eMatrix4 m = srp.toMatrix();
  addArrays(0);
  eRefPtr<e3fXArray> p;
  eRefPtr<e3fXArray> n;
  {
    // Works on clones of the arrays, so other sets sharing the originals are not moved.
    Cloner cloner;
    p = cloner.cloneAs(positions());
  }
  {
    Cloner cloner;
    n = cloner.cloneAs(normals());
  }
  if (p) {
    int32_t count = std::min(m_vertexCount, p->count());
    for (int32_t i = 0; i < count; ++i) {
      ePoint4& v = (*p)[i];
      ePoint3 q = m.transformPointCopy(ePoint3{v.x, v.y, v.z});
      v.x = q.x, v.y = q.y, v.z = q.z;
    }
  }
  if (n) {
    int32_t count = std::min(m_vertexCount, n->count());
    for (int32_t i = 0; i < count; ++i) {
      ePoint4& v = (*n)[i];
      // Normals are only turned, and normalised again so that the scale has no effect on their
      // length.
      ePoint3 q = m.rotateVector(ePoint3{v.x, v.y, v.z}).normalize();
      v.x = q.x, v.y = q.y, v.z = q.z;
    }
  }
  m_positions[0] = p;
  m_normals[0] = n;
  // A negative scale mirrors the mesh and so reverses its triangles; flipping the order turns them
  // back.
  if (srp.scale < 0) flipWinding();
  rebuildAABBTree();
}

void eGeoSet::merge(const eGeoSet& source) {
  addArrays(0);
  // Brings the other set to this one's form: indexed or not, strips or a list.
  eRefPtr<eGeoSet> converted;
  const eGeoSet* other = &source;
  // A list cannot take strips and an unindexed set cannot take indices, so in those cases a clone
  // of the source is converted and the source itself stays as it was. The opposite cases need no
  // conversion and are handled while appending.
  bool needsList = !m_strips && source.m_strips;
  bool needsDeindex = !m_indices && source.m_indices;
  if (needsList || needsDeindex) {
    Cloner cloner;
    converted = cloner.cloneAs(const_cast<eGeoSet*>(&source));
    if (needsList) converted->destripify();
    if (needsDeindex) converted->deindex();
    other = converted.get();
  }
  int32_t added = other->m_vertexCount;
  // Indices are 16-bit, so an indexed set has an upper limit on its vertices; the sum is taken in
  // 64 bits so that it cannot wrap before the test.
  if (m_indices && int64_t(m_vertexCount) + added > MAX_INDEXED_VERTICES)
    eFatal("eGeoSet::merge(): %lld vertices exceed MAX_INDEXED_VERTICES (%i).", (long long)m_vertexCount + added,
           MAX_INDEXED_VERTICES);
  if (m_indices) {
    if (other->m_indices) {
      // Shifts the added indices past the vertices already here: with 100 of them, index 5 becomes
      // 105. This must happen before m_vertexCount grows.
      cowAppendWithOffset(m_indices, other->m_indices.get(), m_vertexCount);
    } else {
      eRefPtr<eIndexArray> identity = new eIndexArray(added);
      for (int32_t i = 0; i < added; ++i) identity->set(i, uint16_t(i));
      cowAppendWithOffset(m_indices, identity.get(), m_vertexCount);
    }
  }
  m_vertexCount += added;
  if (m_strips) {
    if (other->m_strips) {
      cowAppend(m_strips, other->m_strips.get());
    } else {
      // Each triangle of a list becomes a strip of length 3, so 9 entries add three strips.
      int32_t triangles = other->getNumTriangles();
      int32_t old = m_strips->count();
      cowResize(m_strips, old + triangles);
      for (int32_t i = 0; i < triangles; ++i) m_strips->set(old + i, 3);
    }
  }
  appendOrFill(normalsRef(), other->normals(), added, ePoint4{0, 0, 0, 0});
  appendOrFill(positionsRef(), other->positions(), added, ePoint4{0, 0, 0, 1});
  appendOrFill(m_colours, other->m_colours.get(), added, ePoint4{0, 0, 0, 0});
  // The number of coordinate sets stays that of this mesh: further sets of the source are dropped,
  // and ones it lacks are filled with zeros.
  for (int i = 0; i < m_texCoordSetCount; ++i) {
    const eTexCoordArray* theirs = i < other->m_texCoordSetCount ? other->m_texCoords[i].get() : nullptr;
    appendOrFill(m_texCoords[i], theirs, added, ePoint2{0, 0});
  }
  rebuildAABBTree();
}

// ---- skins ----

void eGeoSet::countSkinVerticesPerBoneCount() {
  // Slot k counts the vertices with k + 1 bones. Records with a bone count outside 1 to 3 are left
  // out.
  m_boneCountTally[0] = m_boneCountTally[1] = m_boneCountTally[2] = 0;
  if (!m_skinVertices) return;
  for (int32_t i = 0; i < m_skinVertices->count(); ++i) {
    int bones = (*m_skinVertices)[i].boneCount;
    if (bones >= 1 && bones <= 3) ++m_boneCountTally[bones - 1];
  }
}

void remapSkinVertices(eRefPtr<eSkinVertexArray>& records, const eIndexArray& indices) {
  if (!records || !coversIndices(*records, indices)) return;
  cowRemap(records, indices);
  // Renumbering can mix up the order of bone counts, so smaller records are widened until the
  // counts never fall along the array: 2, 1, 3 becomes 2, 2, 3. The added slots repeat the first
  // bone with weight 0, which leaves the vertex's weighted position unchanged.
  int widest = 1;
  for (int32_t v = 0; v < records->count(); ++v) {
    ePhyVertex& r = (*records)[v];
    if (r.boneCount < 1 || r.boneCount > 3) continue;
    for (int b = r.boneCount; b < widest; ++b) {
      r.bones[b] = r.bones[0];
      r.weights[b] = 0;
    }
    if (r.boneCount < widest) r.boneCount = uint8_t(widest);
    widest = r.boneCount;
  }
}

// Sorts the vertex numbers and leaves the records in place. The bone count weighs most, then
// bones[2], bones[1] and bones[0]: count 2 with bones 4, 7, 0 gives the key 0x02000704. Vertices
// with the same bones thus end up side by side, in no fixed order among themselves.
void qsortWithContext(uint32_t* vertexNumbers, const ePhyVertex* records, int count) {
  auto key = [records](uint32_t v) {
    const ePhyVertex& r = records[v];
    return uint32_t(r.boneCount) << 24 | uint32_t(r.bones[2]) << 16 | uint32_t(r.bones[1]) << 8 | r.bones[0];
  };
  std::sort(vertexNumbers, vertexNumbers + count, [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
}

// ---- text ----

void eGeoSet::print(std::ostream& os, int indent) const {
  os << std::string(size_t(indent), ' ') << " " << m_vertexCount << " verts, " << getNumTriangles() << " tris, "
     << stripCount() << " strips, " << indexCount() << " indices";
  // The flags decide what is listed, so a flagged array that is null still shows up, as 0 here and
  // as "null" for colours and texture coordinates.
  if (m_flags & HAS_NORMALS) os << ", N[" << countOf(m_normals[m_currentSlot]) << "]";
  if (m_flags & HAS_POSITIONS) os << ", P[" << countOf(m_positions[m_currentSlot]) << "]";
  if (m_flags & HAS_COLOURS) {
    if (m_colours)
      os << ", C[" << m_colours->count() << "]";
    else
      os << ", C[null]";
  }
  if (m_flags & HAS_TEXCOORDS) {
    os << ", TC[";
    for (int i = 0; i < m_texCoordSetCount; ++i) {
      if (i > 0) os << " | ";
      if (m_texCoords[i])
        os << m_texCoords[i]->count();
      else
        os << "null";
    }
    os << "]";
  }
  if (m_indices) os << ", I" << "[" << m_indices->count() << "]";
  os << "\n";
}
