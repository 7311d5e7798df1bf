#pragma once
// eIsectAction: a scene query run over the collidable nodes of a scene; nodes hand themselves to it by kind
// (double dispatch) and meshes are reached through their triangle box trees.
#include <cstdint>

#include "core/lang/GeoArray.h"
#include "core/math/Maths.h"
#include "core/platform/FrameCounters.h"
#include "engine/geometry/GeoSet.h"
#include "engine/scene/Pivot.h"

class Actor;
class eALBox;
class eCollisionCylinder;
class eCollisionMesh;
class eCollisionMgr;
class eCollisionSphere;
class eCylNode;
class eForest;
class eGeoEdge;
class eGeometry;


class eSphNode;

class eTriMesh;

// The nodes a walk visits: the colliders of a scene's collision manager, or those overlapping one box.
class eColliderList {
 public:
  explicit eColliderList(const eCollisionMgr& mgr) : m_mgr(&mgr) {}
  explicit eColliderList(const eALBox& box) : m_box(&box) {}
  int count() const;
  // Null for a free slot of the manager's table.
  eNode* at(int i) const;

 private:
  const eCollisionMgr* m_mgr = nullptr;
  const eALBox* m_box = nullptr;
};

class eIsectAction : public eTraverseAction {
 public:
  // Results of visits, tests and filters.
  enum Result : int { GO_ON = 0, FINISHED = 1, ABANDON = 2 };
  // Pending second children of the box-tree walk.
  static constexpr int MAX_TREE_STACK = 2000;
  // A triangle's box grows by this much on every side before it is compared with the query box.
  static constexpr float TRIANGLE_BOX_PADDING = 1;
  // Triangle ids: bit 30 marks an odd strip triangle (winding reversed), bit 31 a leaf.
  static constexpr uint32_t ODD_TRIANGLE = 0x40000000u;
  static constexpr uint32_t TRIANGLE_ID_MASK = 0x3FFFFFFFu;
  static constexpr uint32_t LEAF_ID_MASK = 0x7FFFFFFFu;
  // The surface code of precipice markers, which the mesh filter hides.
  static constexpr int32_t PRECIPICE_CODE = 0x12;

  eIsectAction() = default;
  eIsectAction(const eIsectAction&) = delete;
  eIsectAction& operator=(const eIsectAction&) = delete;
  ~eIsectAction() override = default;

  // The traversal visit: the node's intersection accept.
  int visit(eNode* node) override;
  virtual int onNodeHit(const ePoint3& point);
  virtual int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane);
  virtual int visitNode(eNode* node);
  virtual int visitGeometry(eGeometry* geometry);
  virtual int visitGeoEdge(eGeoEdge* edge);
  virtual int visitTriMesh(eTriMesh* mesh);
  virtual int visitGroup(eGroup* group);
  virtual int visitTransform(eTransform* transform);
  virtual int visitPivot(ePivot* pivot);
  virtual int visitActor(Actor* actor);
  virtual int visitCylNode(eCylNode* node);
  virtual int visitSphNode(eSphNode* node);
  virtual int visitForest(eForest* forest);
  virtual int visitForestInstance(eForest* forest, int i);
  virtual int visitAsNode(eNode* node);
  virtual int visitCylinderShape(eCollisionCylinder* gadget);
  virtual int visitSphereShape(eCollisionSphere* gadget);
  virtual int visitGeometryHolder(eCollisionMesh* gadget);
  // Answers the result flag.
  virtual bool traverseColliders(const eColliderList& list);
  // Whether the walk visits a collider of its list.
  virtual bool admitsCollider(const eNode*) const { return true; }
  // World-space bounds of the query.
  virtual void getBounds(eBox3& out) = 0;
  virtual int testMeshGeometry(eTriMesh* mesh);
  virtual int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) = 0;
  virtual bool testTreeNode(const eABB& record) {
    // All six comparisons at once: the walk's outcomes are too irregular to predict branch by branch.
    const eBox3& b = m_localBox;
    return (record.minX < b.max.x) & (b.min.x < record.maxX) & (record.minY < b.max.y) & (b.min.y < record.maxY) &
           (record.minZ < b.max.z) & (b.min.z < record.maxZ);
  }
  virtual void toLocalSpace();
  // Filters answer 0 to accept, 1 to reject.
  virtual int rejectNode(eNode* node);
  virtual int rejectOtherA(eNode* node) { return rejectNode(node); }
  virtual int rejectGeometry(eTriMesh* mesh);
  virtual int rejectActor(Actor* actor);
  virtual int rejectGroup(eGroup* group) { return rejectNode(group); }
  virtual int rejectOtherB(eNode* node) { return rejectNode(node); }
  virtual int rejectOtherC(eNode* node) { return rejectNode(node); }
  virtual int rejectCylNode(eCylNode* node);
  virtual int rejectSphNode(eSphNode* node);

  bool traverseColliders(const eCollisionMgr& mgr) { return traverseColliders(eColliderList(mgr)); }
  bool traverseColliders(const eALBox& box) { return traverseColliders(eColliderList(box)); }
  void setHitListener(eNode* node) { m_hitListener = node; }
  void setExcludeMask(uint32_t mask) { m_excludeMask = mask; }
  void setIgnoredNode(eNode* node) { m_ignoredNode = node; }
  void setFindAll(bool on) { m_findAll = on ? 1 : 0; }
  void setTestAllGadgets(bool on) { m_testAllGadgets = on; }
  bool hasHit() const { return m_resultHit; }
  bool colliderHit() const { return m_colliderHit; }
  void setColliderHit(bool on) { m_colliderHit = on; }
  bool findsAll() const { return m_findAll != 0; }
  bool testsAllGadgets() const { return m_testAllGadgets; }
  eNode* hitListener() const { return m_hitListener; }
  eNode* ignoredNode() const { return m_ignoredNode; }
  uint32_t excludeMask() const { return m_excludeMask; }
  Actor* currentActor() const { return m_currentActor; }
  eALBox* currentColliderBox() const { return m_currentBox; }
  const eSRP& nodeTransform() const { return m_nodeTransform; }
  void setNodeTransform(const eSRP& srp) { m_nodeTransform = srp; }
  const eBox3& localBox() const { return m_localBox; }
  void notifyHitListener(eNode* node);
  // The triangle test of the box-tree walk, which has loaded the corners (in the order getTriangleCorners
  // gives; w as stored); a final action hides it with a test that takes them instead of loading them again.
  int testTriangleCorners(eTriMesh* mesh, int32_t id, const ePoint4*) { return testTriangle(mesh, id, id + 1, id + 2); }
  // Whether the walk may test tree records against localBox() itself: true for a final action that keeps
  // testTreeNode as it is here.
  static constexpr bool TESTS_RECORDS_BY_BOX = false;
  // A node scaled below this is shrunk to nothing: its local space would blow a query up past every bound.
  static constexpr float MIN_COLLIDABLE_SCALE = 1e-6f;
  // Copies the world SRP of the node's nearest transform above (identity when none); false for a scale of
  // (practically) 0.
  bool takeNodeTransform(eNode* node);

 protected:
  eBox3 m_localBox = eBox3::empty();
  eSRP m_nodeTransform = eSRP::identity();

 private:
  int32_t m_findAll = 0;
  bool m_resultHit = false;
  bool m_colliderHit = false;
  eNode* m_hitListener = nullptr;  // not counted
  uint32_t m_excludeMask = 0;
  eNode* m_ignoredNode = nullptr;  // not counted
  Actor* m_currentActor = nullptr;
  eALBox* m_currentBox = nullptr;
  bool m_testAllGadgets = false;
};

// The corners of a triangle id in the set's space: bit 30 takes them as id, id+2, id+1.
inline void getTriangleCorners(const eGeoSet& set, int32_t id, ePoint3 out[3]) {
  const int32_t first = int32_t(uint32_t(id) & eIsectAction::TRIANGLE_ID_MASK);
  const bool odd = (uint32_t(id) & eIsectAction::ODD_TRIANGLE) != 0;
  const int32_t entries[3] = {first, odd ? first + 2 : first + 1, odd ? first + 1 : first + 2};
  const ePoint4* p = set.positions()->data();
  for (int k = 0; k < 3; ++k) {
    const ePoint4& q = p[set.vertexAt(entries[k])];
    out[k] = ePoint3{q.x, q.y, q.z};
  }
}
// The surface code of a node's material; 0 without one.
int32_t surfaceCodeOf(const eNode* node);
