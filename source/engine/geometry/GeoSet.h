#pragma once
// eGeoSet: the vertex data of one mesh (positions, normals, colours, texture coordinates, indices, strips),
// the GL objects made from it and its triangle box tree.
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "core/lang/GeoArray.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class eDrawContext;
class eGeoSet;
class eMaterial;
class eModifier;
class eTriMesh;

using eIndexArray = eGeoArray<uint16_t>;
using eTexCoordArray = eGeoArray<ePoint2>;
using eColourArray = eGeoArray<ePoint4>;
using eBoxTreeArray = eGeoArray<eABB>;
using eSkinVertexArray = eGeoArray<ePhyVertex>;

// Installed by the skin library: a set takes over the skin vertices and source arrays of a loaded skin.
inline void (*takeSkinArrays)(eGeoSet* set, eModifier* modifier) = nullptr;

// The callback of triangle enumeration.
class eTriAction {
 public:
  virtual ~eTriAction() = default;
  virtual void visitTriangle(eGeoSet* set, const ePoint4* p0, const ePoint4* p1, const ePoint4* p2);
  // Vertex numbers; the base hands the positions of the current slot to visitTriangle.
  virtual void visitIndices(eGeoSet* set, int i0, int i1, int i2);
};

// The GL buffers of a set; clones share them, and the last holder deletes them.
struct eGeoSetBuffers {
  static constexpr int MAX_TEXCOORD_SETS = 4;

  eGeoSetBuffers() = default;
  eGeoSetBuffers(const eGeoSetBuffers&) = delete;
  eGeoSetBuffers& operator=(const eGeoSetBuffers&) = delete;
  ~eGeoSetBuffers();

  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  int32_t normalOffset = 0;
  int32_t colourOffset = 0;
  int32_t texCoordOffsets[MAX_TEXCOORD_SETS] = {};
  // What the vertex buffer holds besides positions and normals.
  bool coloursUploaded = false;
  int texCoordSetsUploaded = 0;
};

class eGeoSet : public eRefCounter {
  E_DECLARE_CLASS(eGeoSet)
 public:
  static constexpr uint32_t HAS_POSITIONS = 0x1;
  static constexpr uint32_t HAS_NORMALS = 0x2;
  static constexpr uint32_t HAS_TEXCOORDS = 0x4;
  static constexpr uint32_t HAS_COLOURS = 0x8;
  static constexpr uint32_t KEEP_BOX_TREE = 0x10;
  static constexpr uint32_t DEFORMED = 0x100;
  static constexpr uint32_t LIT = 0x200;
  static constexpr uint32_t COLOUR_CLIP = 0x2000;
  static constexpr uint32_t SKIN_KEEPS_ARRAYS = 0x4000;

  static constexpr int MAX_TEXCOORD_SETS = eGeoSetBuffers::MAX_TEXCOORD_SETS;
  static constexpr int SLOT_COUNT = 2;
  // 16-bit indices reach this many vertices.
  static constexpr int32_t MAX_INDEXED_VERTICES = 65536;
  enum TexGenMode : int32_t { TEXGEN_NONE = 0, TEXGEN_ENVMAP = 1 };
  enum StripKind : int { UNINDEXED_LIST = 1, UNINDEXED_STRIPS = 2, INDEXED_LIST = 17, INDEXED_STRIPS = 18 };
  // Archives before this version store no texture-generation modes.
  static constexpr int32_t VERSION_TEXGEN_MODES = 99;

  // While alive, the next set written stores this modifier of its mesh in its modifier slot, as a set holding the
  // modifier itself is stored; loading moves it back to the mesh.
  class SavedMeshModifier {
   public:
    explicit SavedMeshModifier(eRefCounter* modifier);
    ~SavedMeshModifier();
    SavedMeshModifier(const SavedMeshModifier&) = delete;
    SavedMeshModifier& operator=(const SavedMeshModifier&) = delete;

   private:
    eRefCounter* m_previous;
  };

  eGeoSet() { ++s_liveCount; }
  eGeoSet(const eGeoSet* source, Cloner& cloner);
  ~eGeoSet() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eGeoSet(this, cloner); }
  static int liveCount() { return s_liveCount; }
  virtual void computeBox(eBox3& out) const;

  // Vertex and triangle counts; missing arrays of the flagged kinds are created.
  void setNumVertices(int32_t n);
  void setNumTriangles(int32_t n);
  void addArrays(uint32_t bits);
  // Appends the vertex a * (1 - t) + b * t in every flagged array; answers its number.
  int32_t addVertexBetween(int32_t a, int32_t b, float t);
  void setTexCoordArray(int i, eTexCoordArray* array);
  void setNumTexCoordSets(int n);
  void setColorArray(eColourArray* array);
  void setNormalArray(e3fXArray* array);
  void setPositionArray(e3fXArray* array);
  void setIndexArray(eIndexArray* array) { m_indices = array; }
  void setStripArray(eIndexArray* array) { m_strips = array; }
  void setModifier(eRefCounter* modifier);
  void setColorClipFlag() { m_flags |= COLOUR_CLIP; }
  void setLitFlag(bool on) {
    if (on)
      m_flags |= LIT;
    else
      m_flags &= ~LIT;
  }
  void setFlags(uint32_t bits) { m_flags |= bits; }
  void clearFlags(uint32_t bits) { m_flags &= ~bits; }
  void setTexGenMode(int i, int32_t mode) { m_texGenModes[i] = mode; }

  // Triangle box tree.
  void setAABBTree(eBoxTreeArray* tree);
  void buildAABBTree();
  void rebuildAABBTree();
  eBox3 getTriangleBox(int32_t id) const;
  // The vertex entries of a triangle identifier, in winding order.
  void getTriangleEntries(int32_t id, int32_t entries[3]) const;

  // Triangles: with strips the sum of (length - 2) over the strips, else the entry count / 3.
  int32_t getNumTriangles() const;
  int32_t getMemorySize() const;
  int getStripKind() const;
  void forEachTriangle(eTriAction& action);

  void destripify();
  void flipWinding();
  void deindex();
  void transform(const eSRP& srp);
  void merge(const eGeoSet& other);
  void stripify(eMaterial* material);

  // Drawing of one material layer, and the GL objects behind it.
  void draw(eDrawContext& ctx, int layer);
  void drawArrays(int layer, bool stripColours);
  void drawVBO(int layer);
  bool createVertexBuffers(eTriMesh* mesh, eModifier* modifier);
  void createDisplayLists(eTriMesh* mesh, eModifier* modifier);
  void deleteDisplayLists();
  void computeEnvMapTexCoords(eDrawContext& ctx, int layer);

  void countSkinVerticesPerBoneCount();
  void print(std::ostream& os, int indent) const;

  // The fault found in the data of the last load, empty when it is sound.
  const eString& loadFault() const { return m_loadFault; }

  uint32_t flags() const { return m_flags; }
  bool hasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
  int32_t vertexCount() const { return m_vertexCount; }
  int texCoordSetCount() const { return m_texCoordSetCount; }
  int32_t texGenMode(int i) const { return m_texGenModes[i]; }
  bool isIndexed() const { return bool(m_indices); }
  bool hasStrips() const { return bool(m_strips); }
  int32_t indexCount() const { return m_indices ? m_indices->count() : 0; }
  int32_t stripCount() const { return m_strips ? m_strips->count() : 0; }
  // Index entries when indexed, else vertices: what strips and lists run over.
  int32_t entryCount() const { return m_indices ? m_indices->count() : m_vertexCount; }
  int vertexAt(int32_t entry) const { return m_indices ? (*m_indices)[entry] : int(entry); }

  eIndexArray* indices() const { return m_indices.get(); }
  eIndexArray* strips() const { return m_strips.get(); }
  e3fXArray* positions() const { return m_positions[m_currentSlot].get(); }
  e3fXArray* normals() const { return m_normals[m_currentSlot].get(); }
  eRefPtr<e3fXArray>& positionsRef() { return m_positions[m_currentSlot]; }
  eRefPtr<e3fXArray>& normalsRef() { return m_normals[m_currentSlot]; }
  eTexCoordArray* texCoords(int i) const { return m_texCoords[i].get(); }
  eColourArray* colours() const { return m_colours.get(); }
  eRefCounter* modifier() const { return m_modifier.get(); }
  eBoxTreeArray* boxTree() const { return m_boxTree.get(); }
  int currentSlot() const { return m_currentSlot; }

  eSkinVertexArray* skinVertices() const { return m_skinVertices.get(); }
  void setSkinVertices(eSkinVertexArray* array) { m_skinVertices = array; }
  e3fXArray* skinSourcePositions() const { return m_skinSourcePositions.get(); }
  e3fXArray* skinSourceNormals() const { return m_skinSourceNormals.get(); }
  void setSkinSources(e3fXArray* positions, e3fXArray* normals) {
    m_skinSourcePositions = positions;
    m_skinSourceNormals = normals;
  }
  uint16_t boneCountTally(int bones) const { return m_boneCountTally[bones - 1]; }

  uint32_t displayListBase() const { return m_displayListBase; }
  const eGeoSetBuffers* buffers() const { return m_buffers.get(); }
  uint32_t vertexBuffer() const { return m_buffers ? m_buffers->vertexBuffer : 0; }

 private:
  int displayListCount() const { return m_texCoordSetCount > 1 ? m_texCoordSetCount : 1; }
  // The first fault of the loaded data: indices, strips or arrays that do not fit the vertex count.
  eString findLoadFault() const;

  uint32_t m_flags = 0;
  int32_t m_vertexCount = 0;
  int32_t m_texCoordSetCount = 1;
  eRefPtr<eIndexArray> m_strips;
  eRefPtr<eIndexArray> m_indices;
  eRefPtr<e3fXArray> m_positions[SLOT_COUNT];
  eRefPtr<e3fXArray> m_normals[SLOT_COUNT];
  eRefPtr<eTexCoordArray> m_texCoords[MAX_TEXCOORD_SETS];
  eRefPtr<eColourArray> m_colours;
  int32_t m_texGenModes[MAX_TEXCOORD_SETS] = {};
  uint32_t m_displayListBase = 0;
  int m_currentSlot = 0;
  std::shared_ptr<eGeoSetBuffers> m_buffers;
  eRefPtr<eRefCounter> m_modifier;
  eRefPtr<eSkinVertexArray> m_skinVertices;
  eRefPtr<e3fXArray> m_skinSourcePositions;
  eRefPtr<e3fXArray> m_skinSourceNormals;
  uint16_t m_boneCountTally[3] = {};
  eRefPtr<eBoxTreeArray> m_boxTree;
  static inline eRefCounter* s_savedMeshModifier = nullptr;
  int m_displayListCount = 0;
  eString m_loadFault;
  static inline int s_liveCount = 0;
};

// Skin records follow a de-indexing: one record per index entry. Records that are then no longer grouped by bone
// count are widened to the largest count before them, the added bones repeating b0 with weight 0.
void remapSkinVertices(eRefPtr<eSkinVertexArray>& records, const eIndexArray& indices);

// Sorts vertex numbers by their skin records: bone count, then bone b2, b1, b0, each ascending.
void qsortWithContext(uint32_t* vertexNumbers, const ePhyVertex* records, int count);
