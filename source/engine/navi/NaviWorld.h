#pragma once
// eNaviWorld: the running level's navigation meshes, its passage state, its navigation file and the queries on
// them; the generation run that makes the meshes from the scene's tagged nodes.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/GeoArray.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/navi/NaviMesh.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eTriMesh;

// The engine's verbosity level; from 1 on the generation reports link sources it drops.
inline int32_t engineVerbosity = 0;

struct NaviMoveResult {
  eNaviMesh* mesh = nullptr;
  int32_t tri = -1;
  // The found triangle's surface kind; 255 without a mesh.
  uint8_t kind() const { return mesh ? mesh->ta[tri].type : 255; }
};

struct NaviWaypoint {
  ePoint3 point{0, 0, 0};
  int32_t linkKind = 0;  // 0 none, 1 a portal, else the link's kind
  ePoint3 landing{0, 0, 0};
};

// A link source collected from the scene: the start node's name and the two world positions.
struct NaviLinkSource {
  eString name;
  ePoint3 targetPos{0, 0, 0};
  ePoint3 startPos{0, 0, 0};
  int32_t kind = 0;
};

class eNaviWorld : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eNaviWorld)
 public:
  static constexpr const char* GADGET_NAME = "theNaviWorld";
  static constexpr const char* GROUP_NAME = "#theNaviWorld";
  static constexpr const char* FILE_FOLDER = "build/naviMeshes/";
  static constexpr const char* FILE_EXTENSION = ".enw";
  static constexpr uint8_t FORMAT_VERSION = 12;
  static constexpr int32_t MAX_SOURCE_TRIS = 4096;
  static constexpr int32_t MAX_SOURCE_VERTS = 4096;
  static constexpr int32_t DEFAULT_MOVE_TO_BOUNDARY_BITS = 6;
  // findNaviPosition: closeness limits.
  static constexpr float CLOSE_DZ_STRICT = 16;
  static constexpr float CLOSE_DZ_RELAXED = 90;
  static constexpr float CLOSE_DXY = 400;
  // The boundary-move mask of path queries: every passage.
  static constexpr int32_t ALL_PASSAGES = 7;

  eNaviWorld();
  ~eNaviWorld() override;

  static int classHandler(eObject* object, eMsg* msg);
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void serialize(Archive& ar) override;
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override {}

  virtual int32_t getNumMeshes() const { return meshes.count(); }
  virtual int32_t getMeshPortalCount(int32_t i) const { return meshes[i]->portals.count(); }
  virtual int32_t getPortalTargetMesh(int32_t i, int32_t j) const { return meshes[i]->portals[j].targetMesh; }
  using eRefCounter::queryFlag;
  virtual int32_t queryFlag(int32_t) const { return 1; }

  int32_t tableIndex(int32_t a, int32_t bits) const {
    return (_currentNaviTable < 0 ? (a | bits) : _currentNaviTable) & (_numNaviTables - 1);
  }
  bool isPassageOpen(int32_t i) const { return _currentNaviTable >= 0 && (_currentNaviTable & (1 << i)) != 0; }
  void setPassage(int32_t index, bool open);

  // The navigation file of a level: FILE_FOLDER + name + FILE_EXTENSION; fatal for a name that could leave the
  // folder.
  static eString naviFilePath(const char* levelName);
  void loadNaviFile(const char* path);
  void saveNaviFile(const char* path);
  eGroup* getNaviGroup();
  // Forgets the meshes (the scene keeps them).
  void clearMeshes() { meshes.clear(); }

  NaviMoveResult moveToBoundaryS(ePoint3& p, int32_t mask, bool onSegment) const;
  NaviMoveResult moveToBoundary(ePoint3& p, int32_t a, bool onSegment) const {
    return moveToBoundaryS(p, tableIndex(a, moveToBoundaryBits), onSegment);
  }
  NaviMoveResult findNaviPosition(ePoint3& p, bool relaxed, bool& close) const;
  bool isPathPossible(const ePoint3& from, const ePoint3& to, int32_t a) const;
  bool findNextWaypoint(const ePoint3& start, const ePoint3& goal, int32_t a, NaviWaypoint& out) const;

  // Generation (the level pipeline's entry is generateNaviData).
  void generateData(bool save, const char* levelName);
  int32_t collectSourceMeshes();
  void generateSteps();
  void markWalls();
  void insertDummyTrisForSlopes();
  void splitElements();
  void genConnectedPortals();
  void genTracedPortals();
  void optimizePortals();
  void checkNegativeNormals();
  void placeLinks();
  bool checkNaviPoints(ePoint3& p, int32_t kind, bool isTarget, const eString& name, NaviMoveResult& result);
  float checkDistToCollision();

  // Developer routines.
  // Follows the waypoints from p towards the goal, at most TEST_PATH_STEPS of them; answers the steps taken.
  int32_t testPtToPtPathFindingOpt(const ePoint3& p, const ePoint3& goal, int32_t a) const;
  // Routes from p to the scene's navigation point "NaviPoint01" (or the fallback goal) with the forced table.
  bool testPathToNaviPoint(const ePoint3& p, int32_t table, const ePoint3& fallbackGoal);
  // Routes between the named pairs "pathPointA%02i"/"pathPointB%02i" (or "pathPointAA%02i"/"pathPointBB%02i"),
  // goal and start swapped while debug key 'i' is toggled on; answers the pairs found.
  int32_t testPathPoints(int32_t table);
  // Moves the scene's points "NaviPoint%02i" onto the meshes; answers the points moved.
  int32_t testNaviPoints();
  void dumpMeshes() const;
  static void removeNodesForNavi();
  static eNaviPoint* addNaviPoint(const eString& name, const ePoint3& position);
  static constexpr int32_t TEST_PATH_STEPS = 10;
  static constexpr int32_t TEST_PATH_PAIRS = 4;
  static constexpr int32_t TEST_NAVI_POINTS = 20;

  // Microseconds spent in each generation step, over all runs.
  struct StepTimes {
    int64_t collection = 0, volumeData = 0, generation = 0, elementSplit = 0, boundaries = 0, connectedPortals = 0,
            tracedPortals = 0, portalOptimisation = 0, metaGraph = 0, trees = 0;
  };
  StepTimes stepTimes;

  ePoint3 sourceVertex(int32_t i) const {
    const ePoint4& p = (*sourceVerts)[i];
    return {p.x, p.y, p.z};
  }
  ePoint4 sourcePlane(int32_t t) const;

  eArray<eNaviMesh*> meshes;  // the scene owns them
  // The combined source mesh of a generation run.
  eRefPtr<e3fXArray> sourceVerts;
  eArray<NaviTri> sourceTris;
  int32_t numSourceTris = 0;
  eArray<uint8_t> sourceNumbers;
  eArray<eString> sourceNames;
  eArray<NaviLinkSource> linkSources;
  ePoint3 lastInvertedTri{0, 0, 0};
  int32_t numNegativeNormals = 0;
  int32_t _numNaviTables = 1;
  int32_t _currentNaviTable = -1;
  int32_t genWaypointBits = 0;
  int32_t moveToBoundaryBits = DEFAULT_MOVE_TO_BOUNDARY_BITS;
  // "-n2c": the distance-to-collision check after every generateNaviData.
  bool checkDistanceToCollision = false;

 private:
  void splitCorner(int32_t t, int32_t e, int32_t c, int32_t& added);
  eRefPtr<eGroup> m_generationGroup;
  eRefPtr<eTriMesh> m_combined;
};

eNaviWorld& theNaviWorld();

// The level pipeline's entry: collects the level's navigation sources, then loads the level's navigation file or,
// when the file layer asks for a rebuild, generates the meshes and (with save) writes the file.
void generateNaviData(bool save, const char* levelName);
