#pragma once
// World-space groups: level meshes with world coordinates batched at preparation; each frame the groups queue
// themselves, and two controller nodes cull their meshes, sort them by material and texture and draw them.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/scene/Group.h"

class eGeoSet;
class eMaterial;
class eTriMesh;

class eWSGroup : public eGroup {
  E_DECLARE_CLASS(eWSGroup)
 public:
  static constexpr int MAX_QUEUED_GROUPS = 128;
  static constexpr int MAX_LISTED_MESHES = 8192;
  // Debug keys: draw as plain groups; list the meshes flagged invisible.
  static constexpr int KEY_PLAIN_GROUPS = 82;
  static constexpr int KEY_INVISIBLE_MESHES = 79;

  eWSGroup();
  ~eWSGroup() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner&) override { return nullptr; }
  void innerDraw(eDrawContext& ctx) override;
  void updateDrawPassFlags() override;

  // For the compile tools: volume data, strips, bounds and box tree of a mesh, timed.
  static void rebuildMesh(eTriMesh* mesh);

  int cullCode() const { return m_cullCode; }
  uint32_t childPassBits() const { return m_childPassBits; }
  static int liveCount() { return s_liveCount; }

 private:
  int m_cullCode = 0;
  uint32_t m_childPassBits = 0;

  static inline int s_liveCount = 0;
};

// Culls the queued groups' meshes and draws the opaque list (with D1) or the blended list (with D2).
class eWSGroupCtrl : public eNode {
  E_DECLARE_CLASS(eWSGroupCtrl)
 public:
  static constexpr int NEVER_CULLED_CODE = 192;

  eWSGroupCtrl();
  explicit eWSGroupCtrl(uint32_t flags);

  void innerDraw(eDrawContext& ctx) override;
  int cullTest(eDrawContext&) override { return NEVER_CULLED_CODE; }
};

// Moves the lit-off, opaque meshes under plain groups and environments into "#ws" groups.
class eCreateWSGroups : public eTraverseAction {
 public:
  static constexpr float ALPHA_TOLERANCE = 0.00390625f;

  int visit(eNode* node) override;

  int groupsMade = 0;
  int meshesReattached = 0;
};

void buildWSGroups(eNode* node);
void setupWSGroupCtrl();
void setupColorClipBugFix(eNode* node);

// The sort key of a listed mesh: blend and alpha-test bits, texture names, the water bit.
uint32_t computeWSSortKey(const eMaterial* material);
// Meshes listed in this frame and not yet drawn; list 0 opaque, 1 blended.
int listedWSMeshes(int list);
const eTriMesh* listedWSMesh(int list, int i);

// Seconds spent by rebuildMesh in each of its steps.
struct eWSRebuildTimers {
  double volumeData = 0;
  double stripify = 0;
  double boxTree = 0;
};
extern eWSRebuildTimers theWSRebuildTimers;
// Welds the vertices of a rebuilt mesh's geoset for its volume data, within REBUILD_WELD_TOLERANCE on every axis;
// installed by the compile tools' library that holds the weld.
constexpr float REBUILD_WELD_TOLERANCE = 0.01f;
inline void (*weldRebuiltGeoSet)(eGeoSet* set) = nullptr;

// Planes (a, b, c, d): signed distance a x + b y + c z + d; within ON_PLANE_DISTANCE a vertex is on it.
constexpr float ON_PLANE_DISTANCE = 1.0f;
void classifyGeoSetAgainstPlane(bool& front, bool& back, const eGeoSet* set, const ePoint4& plane);
// Sides 0 above, 1 on, 2 below; counts[s] is how many of the three vertices have side s.
void classifyTriangle(int counts[3], int sides[3], const uint16_t triangle[3], const ePoint4* positions,
                      const ePoint4& plane);
int32_t splitEdgeAtPlane(eGeoSet* set, const ePoint4& plane, int32_t i, int32_t j);
