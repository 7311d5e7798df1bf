#pragma once
// eNaviMesh: one connected walkable area of a level with its boundaries, portals, links, routing tables and point
// tree; eNaviPoint: a named marker transform; eAdjacencyGraph and eNaviMetaGraph: the all-pairs route search.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/GeoArray.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

class Archive;
class eNaviWorld;

// Surface kinds that navigation gives a meaning to.
enum eNaviKind : uint8_t {
  NAVI_KIND_NORMAL = 0,
  NAVI_KIND_SWAMP_FLOOR = 4,
  NAVI_KIND_WATER = 10,
  NAVI_KIND_FAT = 21,
  NAVI_KIND_SLIM = 22,
  NAVI_KIND_B = 23,
  NAVI_KIND_C = 24,
};

// All triangles of all meshes of a level; the meta graph and the tree hold at most this many.
constexpr int32_t MAX_TRIS = 1024;
constexpr int32_t MAX_NAVI_TABLES = 8;
// Link slots of one meta node.
constexpr int32_t MAX_PORTALS = 4;
// ib is a byte: 255 marks an edge without boundary.
constexpr int32_t MAX_BOUNDARIES = 255;
constexpr uint8_t NO_BOUNDARY = 255;
constexpr uint8_t NO_ROUTE = 255;
// Shrink distances of the boundaries.
constexpr float SHRINK_DEFAULT = 100;
constexpr float SHRINK_PASSAGE = 45;
// Normals with z below this are steep (cos 40 degrees).
constexpr float STEEP_NORMAL_Z = 0.766f;

int32_t passageBit(uint8_t kind);
// Whether a triangle of the kind may be entered under the passage mask.
inline bool isKindAllowed(uint8_t kind, int32_t mask) { return (passageBit(kind) & ~mask) == 0; }
// The level setting "forceDefaultShrinkingNaviMeshBC" for the generation run.
inline bool forceDefaultShrinkingBC = false;
float shrinkDistance(uint8_t kind);

// One triangle; in the combined source mesh of a generation run the last three bytes hold the element and the local
// index word instead of ib.
struct NaviTri {
  int16_t ia[3];
  int16_t at[3];
  uint8_t type;
  uint8_t ib[3];

  static constexpr uint16_t WALL_BIT = 0x8000;
  static constexpr uint16_t NO_LOCAL_INDEX = 0x7fff;
  static constexpr uint8_t NO_ELEMENT = 255;
  uint8_t& element() { return ib[0]; }
  uint8_t element() const { return ib[0]; }
  uint16_t localWord() const { return uint16_t(ib[1] | (ib[2] << 8)); }
  void setLocalWord(uint16_t w) {
    ib[1] = uint8_t(w & 0xff);
    ib[2] = uint8_t(w >> 8);
  }
  bool isWall() const { return (localWord() & WALL_BIT) != 0; }
  uint16_t localIndex() const { return localWord() & NO_LOCAL_INDEX; }
};
static_assert(sizeof(NaviTri) == 16);

struct eBoundary {
  int32_t startVertex;
  int32_t endVertex;
  ePoint3 _bl;
  float reserved1[3];
  ePoint3 _el;
  float reserved2[3];
  int32_t prev;
  int32_t next;
  int32_t tri;
  int32_t edge;
  int32_t _wi;
};
static_assert(sizeof(eBoundary) == 76);

struct NaviPortal {
  int32_t targetMesh;
  int32_t targetTri;
  int32_t targetEdge;
  ePoint3 targetPoint;
  int32_t sourceTri;
  int32_t sourceEdge;
  ePoint3 sourcePoint;
  ePoint3 edgeStart;
  ePoint3 edgeEnd;
  uint8_t used;
};
// The stored part of a portal: everything up to and including `used`.
constexpr int32_t PORTAL_STORED_BYTES = 69;

struct NaviLink {
  enum Kind : int32_t { JUMP_POINT = 1, SPRING = 2, TELEPORTER = 3 };
  eString name;
  int32_t targetMesh;
  int32_t targetTri;
  ePoint3 targetPos;
  int32_t startTri;
  ePoint3 startPos;
  int32_t kind;
};

// The comparison record of one candidate point for a query point.
struct NaviCandidateScore {
  static constexpr float NONE = 3.37e38f;
  bool water = false;
  float horizontal = NONE;
  float vertical = NONE;
  float score = NONE;

  static NaviCandidateScore of(const ePoint3& candidate, const ePoint3& query, uint8_t kind);
};
bool isBetterCandidate(const NaviCandidateScore& candidate, const NaviCandidateScore& best);

// The mesh's quantised 2D box tree over its triangles (their 300-unit outside zones included).
struct NaviAbbTree {
  struct Node {
    uint16_t minX, minY, maxX, maxY;
    uint16_t left, right;
  };
  static_assert(sizeof(Node) == 12);
  static constexpr uint16_t LEAF_BIT = 0x8000;
  static constexpr int32_t QUANT_MAX = 65535;

  eBox3 box = eBox3::empty();
  Node* nodes = nullptr;  // numTris - 1 records

  NaviAbbTree() = default;
  NaviAbbTree(const NaviAbbTree&) = delete;
  NaviAbbTree& operator=(const NaviAbbTree&) = delete;
  ~NaviAbbTree() { delete[] nodes; }
  // Whether the point's quantised coordinates lie inside the tree; they are written either way.
  bool quantise(const ePoint3& p, int32_t& qx, int32_t& qy) const;
};

class eNaviMesh : public eNode {
  E_DECLARE_CLASS(eNaviMesh)
 public:
  struct Search {
    int32_t tri = -1;
    ePoint3 point{0, 0, 0};
    NaviCandidateScore score;
  };

  eNaviMesh();
  explicit eNaviMesh(const eString& name);
  ~eNaviMesh() override;

  static int classHandler(eObject* object, eMsg* msg);
  void serialize(Archive& ar) override;
  void restart(eAnimate* anim) override;

  // Checks what a load cannot take on trust: counts, indices and tree links; fatal naming the file. meshCount is
  // the number of meshes of the world the mesh belongs to.
  void validate(const char* fileName, int32_t meshCount, int32_t numTables) const;
  void allocateTriangles(int32_t n);
  void allocateTables(int32_t numTables);

  ePoint3 vertex(int32_t i) const {
    const ePoint4& p = (*pa)[i];
    return {p.x, p.y, p.z};
  }
  // The triangle's plane; a zero plane for a degenerate triangle.
  ePoint4 triPlane(int32_t t) const;
  ePoint3 triCentroid(int32_t t) const;
  ePoint3 edgeMidpoint(int32_t t, int32_t e) const;
  ePoint3 boundaryMidpoint(int32_t b) const;
  bool isSteepOrType4(int32_t t) const;
  bool isEdgePassable(int32_t k, int32_t e, int32_t table) const;
  bool hasPortal(int32_t targetMesh, int32_t targetTri, int32_t targetEdge, int32_t sourceTri, int32_t sourceEdge) const;
  bool hasPortalTo(int32_t mesh) const;

  // Point location.
  eBox3 triBox(int32_t t) const;
  void buildTree();
  void evalTriangle(const ePoint3& p, int32_t t, int32_t mask, bool onSegment, Search& best) const;
  void moveToBoundaryTree(const ePoint3& p, int32_t mask, bool onSegment, Search& best) const;
  void moveToBoundaryLinear(const ePoint3& p, int32_t mask, bool onSegment, Search& best) const;
  // Moves the point to this mesh's best triangle for the world's table of bits and the boundary-move bits: the
  // tree first, the linear search for a point outside the tree. Answers the triangle, -1 (point kept) when none.
  int32_t moveToBoundary(ePoint3& p, int32_t bits, bool onSegment) const;
  bool moveBoundaryTo(int32_t b, const ePoint3& p, bool onSegment, ePoint3& out) const;

  // Generation: the boundary corner moves and the side lines.
  ePoint3 shrinkVertex(const ePoint3& s, const ePoint3& e, const ePoint3& f, int32_t triA, int32_t triB) const;
  static ePoint3 sideLine(const ePoint3& s, const ePoint3& e, const ePoint3& f);
  void shrinkBoundaries();

  // Developer routines: the tree depth first, one line per node; a copy of another mesh's triangles and a clone of
  // its vertex array.
  void printTree() const;
  void copyTrianglesFrom(const eNaviMesh& other);

  uint8_t routeEntry(int32_t table, int32_t row, int32_t column) const {
    return naviTables[table][size_t(row) * size_t(rowSize) + size_t(column)];
  }

  eRefPtr<e3fXArray> pa;
  NaviTri* ta = nullptr;
  int32_t numTris = 0;
  eArray<NaviPortal> portals;
  eArray<NaviLink> links;
  eArray<eBoundary> boundaries;
  int32_t meshIndex = 0;
  int32_t bitMask = 1;
  uint8_t* naviTables[MAX_NAVI_TABLES] = {};
  int32_t rowSize = 0;
  int32_t baseNode = 0;
  NaviAbbTree abbTree;

 private:
  void freeTables();
};

class eNaviPoint : public eTransform {
  E_DECLARE_CLASS(eNaviPoint)
 public:
  static constexpr uint32_t NAVI_POINT_FLAG = 0x40000000;
  // While debug key '?' is toggled on: a red line straight up and a magenta arrow along the point's heading.
  static constexpr int DEBUG_KEY = '?';
  static constexpr float MARK_HEIGHT = 64;
  static constexpr float ARROW_LENGTH = 32;
  eNaviPoint();
  eNaviPoint(const eString& name, eGroup* parent);
  void innerDraw(eDrawContext& ctx) override;
};

// A graph that the all-pairs first-hop search walks.
class eAdjacencyGraph {
 public:
  virtual ~eAdjacencyGraph() { delete[] m_table; }
  virtual int32_t getNumNodes() const = 0;
  virtual int32_t getNumNeighbours(int32_t node) const = 0;
  virtual int32_t getNeighbour(int32_t node, int32_t i) const = 0;
  virtual int32_t getNodeCost(int32_t node) const = 0;
  virtual int32_t getEdgeCost(int32_t node, int32_t i) const = 0;

  void allocateTable();
  void freeTable();
  uint8_t entry(int32_t source, int32_t destination) const {
    return m_table[size_t(source) * size_t(m_tableNodes) + size_t(destination)];
  }
  void setEntry(int32_t source, int32_t destination, uint8_t hop) {
    m_table[size_t(source) * size_t(m_tableNodes) + size_t(destination)] = hop;
  }
  // One Dijkstra search per source with 16-bit distances.
  void computeFirstHops();

 private:
  uint8_t* m_table = nullptr;
  int32_t m_tableNodes = 0;
};

// The graph over all triangles of all meshes of a world, numbered by baseNode + local index.
class eNaviMetaGraph : public eAdjacencyGraph {
 public:
  struct MetaNode {
    int16_t edgeNeighbour[3];
    int16_t linkNeighbour[MAX_PORTALS];
    uint8_t linkId[MAX_PORTALS];
    uint8_t numLinks;
    uint8_t cost;
  };
  static_assert(sizeof(MetaNode) == 20);

  explicit eNaviMetaGraph(eNaviWorld& world) : m_world(world) {}
  int32_t getNumNodes() const override { return m_numNodes; }
  int32_t getNumNeighbours(int32_t node) const override { return 3 + m_nodes[node].numLinks; }
  int32_t getNeighbour(int32_t node, int32_t i) const override {
    return i < 3 ? m_nodes[node].edgeNeighbour[i] : m_nodes[node].linkNeighbour[i - 3];
  }
  int32_t getNodeCost(int32_t node) const override { return m_nodes[node].cost; }
  int32_t getEdgeCost(int32_t, int32_t i) const override { return i < 3 ? 0 : 3; }

  void addLink(int32_t node, int32_t neighbour, uint8_t id);
  // Decides the number of tables, then builds every mesh's routing tables.
  void build();

 private:
  void buildNodes(int32_t table);

  eNaviWorld& m_world;
  int32_t m_numNodes = 0;
  MetaNode m_nodes[MAX_TRIS] = {};
};
