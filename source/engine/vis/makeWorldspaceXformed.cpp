/*
 * Edits the vertex positions of a level's meshes in place, in two independent passes. Snapping
 * compares the pairs of meshes whose boxes meet and lets the later mesh take over the coordinates
 * of the earlier one. The second pass walks the plain groups, hands each group's movable meshes to
 * one new transform and rewrites their vertices relative to it. Its seam work starts only when the
 * action is destroyed, since it compares the new transforms with each other. Both passes leave out
 * meshes that share their geometry set or have a modifier.
 */
#include "engine/vis/makeWorldspaceXformed.h"

#include <chrono>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/SurfaceProps.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* START_ZONE_PREFIX = "ZS:";
constexpr const char* EXTRA_ZONE_PREFIX = "XS:";

float secondsSince(Clock::time_point start) { return std::chrono::duration<float>(Clock::now() - start).count(); }
ePoint3 p3(const ePoint4& p) { return {p.x, p.y, p.z}; }

const eBox3& freshBoxBound(eTriMesh* mesh) {
  if (mesh->hasFlags(eNode::BOX_DIRTY)) {
    mesh->computeBoxBound();
    mesh->clearFlags(eNode::BOX_DIRTY);
  }
  return mesh->boxBound();
}

eBox3 moved(const eBox3& box, const ePoint3& by) { return {box.min + by, box.max + by}; }

// The action that collects the meshes of one coordinate frame; the root action counts for every nested one.
class SnapVertices : public eTraverseAction {
 public:
  explicit SnapVertices(SnapVertices* root) : m_root(root ? root : this) {}
  int visit(eNode* node) override {
    if (node->isKindOf<eTriMesh>()) {
      auto* mesh = static_cast<eTriMesh*>(node);
      if (mesh->geoSet() && mesh->geoSet()->refCount() == 1 && !mesh->modifier()) meshes.append(mesh);
    }
    // A transform starts a frame of its own, so its meshes go into a separate list. The nested
    // action meets this same node first and m_first lets it pass; without that the nesting would
    // never end.
    if (node->isKindOf<eTransform>() && !m_first) {
      SnapVertices nested(m_root);
      node->accept(nested);
      return 1;
    }
    m_first = false;
    return 0;
  }

  // In each pair i < j the later mesh gives way, so the order of collection decides which
  // coordinates survive.
  void snap() {
    const int n = meshes.count();
    eArray<uint8_t> changed;
    for (int i = 0; i < n; ++i) changed.append(0);
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        const eBox3& bj = freshBoxBound(meshes[j]);
        const eBox3& bi = freshBoxBound(meshes[i]);
        if (!bi.intersects(bj)) continue;
        e3fXArray* pi = meshes[i]->geoSet()->positions();
        e3fXArray* pj = meshes[j]->geoSet()->positions();
        if (!pi || !pj) continue;
        for (int a = 0; a < pi->count(); ++a)
          for (int b = 0; b < pj->count(); ++b) {
            const ePoint4& u = (*pi)[a];
            ePoint4& v = (*pj)[b];
            const float dx = u.x - v.x, dy = u.y - v.y, dz = u.z - v.z;
            // The limit is 0.01 units: vertices 0.006 apart (0.000036 squared) merge, vertices
            // 0.02 apart (0.0004) stay. Vertices that already coincide also pass, so the counters
            // include them.
            if (dx * dx + dy * dy + dz * dz > SNAP_DISTANCE_SQUARED) continue;
            v = u;
            ++verticesMoved;
            changed[j] = 1;
          }
      }
    for (int i = 0; i < n; ++i)
      if (changed[i]) {
        meshes[i]->geoSet()->rebuildAABBTree();
        ++meshesChanged;
      }
  }

  eArray<eTriMesh*> meshes;
  int32_t verticesMoved = 0;
  int32_t meshesChanged = 0;

 private:
  bool m_first = true;
  SnapVertices* m_root;
};

// The shared vertices of two meshes of different new transforms, and their outward corner directions.
class ConnectMeshes : public eTriAction {
 public:
  ConnectMeshes(eMakeWorldspaceXformed& owner, eTriMesh* a, eTriMesh* b, const ePoint3& posA, const ePoint3& posB)
      : m_owner(owner), m_meshes{a, b} {
    // Adding delta takes a point from a's frame into b's: with a at 0 and b at 1024, x = 1030.25
    // becomes 6.25. Exact comparison works because recentre() has put the vertices on quarters and
    // the transforms on multiples of 1024.
    const ePoint3 delta = posA - posB;
    const e3fXArray* pa = a->geoSet()->positions();
    const e3fXArray* pb = b->geoSet()->positions();
    if (!pa || !pb) return;
    for (int i = 0; i < pa->count(); ++i)
      for (int j = 0; j < pb->count(); ++j)
        if (p3((*pa)[i]) + delta == p3((*pb)[j])) {
          m_matches[0].append(uint16_t(i));
          m_matches[1].append(uint16_t(j));
        }
    if (m_matches[0].isEmpty()) return;
    for (m_side = 0; m_side < 2; ++m_side) m_meshes[m_side]->geoSet()->forEachTriangle(*this);
  }

  void visitIndices(eGeoSet* set, int i0, int i1, int i2) override {
    const e3fXArray& p = *set->positions();
    const ePoint3 p0 = p3(p[i0]), p1 = p3(p[i1]), p2 = p3(p[i2]);
    corner(i0, p0, p2, p1);
    corner(i1, p1, p0, p2);
    corner(i2, p2, p1, p0);
  }

 private:
  // The unit vectors from the two neighbours to the corner add up to a direction out of the
  // triangle. With v at the origin and neighbours at (4, 0, 0) and (0, 4, 0) it is about (-0.71,
  // -0.71, 0).
  void corner(int i, const ePoint3& v, const ePoint3& o1, const ePoint3& o2) {
    if (m_matches[m_side].indexOf(uint16_t(i)) < 0) return;
    const ePoint3 dir = ((v - o1).normalized() + (v - o2).normalized()).normalized();
    m_owner.addDirection(m_meshes[m_side], i, dir);
  }

  eMakeWorldspaceXformed& m_owner;
  eTriMesh* m_meshes[2];
  int m_side = 0;
  eArray<uint16_t> m_matches[2];
};

bool movable(eTriMesh* mesh) {
  const eMaterial* m = mesh->material();
  const bool water = m && (m->surface().word & eSurfaceProps::WATER);
  return !water && mesh->geoSet() && mesh->geoSet()->refCount() == 1 && !mesh->modifier();
}
}  // namespace

void snapVertices(eNode* root) {
  const Clock::time_point start = Clock::now();
  SnapVertices action(nullptr);
  root->accept(action);
  action.snap();
  printf("snappingVertices: %i meshes and %i verts \n", action.meshesChanged, action.verticesMoved);
  printf("snapVertices: %g\n", secondsSince(start));
}

void makeWorldspaceXformed(eNode* root) {
  const Clock::time_point start = Clock::now();
  if (findNodeByNameStartsWith(root, START_ZONE_PREFIX, nullptr) || findNodeByNameStartsWith(root, EXTRA_ZONE_PREFIX, nullptr)) {
    // The scope matters: the destructor closes the seams at its end, while the tree is still there
    // and before the time is printed.
    eMakeWorldspaceXformed action;
    root->accept(action);
  } else {
    printf("makeWorldspaceXformed: no startZone, not processing...\n");
  }
  printf("makeWorldspaceXformed: %g\n", secondsSince(start));
}

eMakeWorldspaceXformed::~eMakeWorldspaceXformed() { finish(); }

int eMakeWorldspaceXformed::visit(eNode* node) {
  if (!node->isKindOf<eGroup>() || node->isKindOf<eScene>()) return 0;
  // The types are compared exactly, so groups of a derived type keep their children. A new
  // transform is no plain group either, so its meshes are not moved a second time.
  if (node->getTypeInfo() != eGroup::staticTypeInfo() && node->getTypeInfo() != eEnvironment::staticTypeInfo()) return 1;
  auto* group = static_cast<eGroup*>(node);
  eRefPtr<eTransform> made;
  // The index stays put after a detach, because another child then takes that place.
  for (int i = 0; i < group->childCount();) {
    eNode* child = group->child(i);
    if (child->isKindOf<eTriMesh>() && movable(static_cast<eTriMesh*>(child))) {
      auto* mesh = static_cast<eTriMesh*>(child);
      // The vertices are about to change, and a display list or vertex buffer would still hold the
      // old ones.
      if (mesh->geoSet()->displayListBase() || mesh->geoSet()->vertexBuffer())
        eFatal("makeWorldspaceXformed: %s - compiled geoset.", mesh->getFullName().c_str());
      if (!made) made = new eTransform(WS_TRANSFORM_NAME, nullptr);
      // This reference keeps the mesh alive while it has no parent.
      eRefPtr<eNode> hold(mesh);
      group->detachChild(mesh);
      made->attachChild(mesh);
      ++m_movedCount;
      continue;
    }
    if (child->isKindOf<eGeoEdge>()) {
      eGeoArray<ePoint4>* points = static_cast<eGeoEdge*>(child)->points();
      if (points && points->refCount() > 1)
        eFatal("%s: eGeoEdge->getPointArray() != 1 (%i).", child->getFullName().c_str(), child->refCount());
      // Edges stay in the group's frame yet still meet the meshes: x = 1030.3 becomes 1030.25
      // here, and 6.25 under a transform at 1024.
      for (int k = 0; points && k < points->count(); ++k) {
        ePoint4& p = (*points)[k];
        p.x = roundToVertexGrid(p.x), p.y = roundToVertexGrid(p.y), p.z = roundToVertexGrid(p.z);
      }
    }
    ++i;
  }
  if (made) {
    group->attachChild(made.get());
    recentre(made.get());
    m_transforms.append(made.get());
    ++m_transformCount;
  }
  return 0;
}

void eMakeWorldspaceXformed::recentre(eTransform* t) {
  eBox3 box = eBox3::empty();
  for (int i = 0; i < t->childCount(); ++i) box.extend(freshBoxBound(static_cast<eTriMesh*>(t->child(i))));
  ePoint3 c = (box.min + box.max) * 0.5f;
  // Rounding goes down, also below zero: a box centre of 1200 gives 1024, one of -100 gives -1024.
  c = {roundToTransformGrid(c.x), roundToTransformGrid(c.y), roundToTransformGrid(c.z)};
  for (int i = 0; i < t->childCount(); ++i) {
    auto* mesh = static_cast<eTriMesh*>(t->child(i));
    eGeoSet* set = mesh->geoSet();
    eRefPtr<e3fXArray>& positions = set->positionsRef();
    if (!positions) continue;
    // The set has a single owner, but its position array may have more; the others keep the
    // unshifted array.
    if (positions->refCount() > 1) {
      Cloner cloner;
      positions = cloner.cloneAs(positions.get());
    }
    for (int v = 0; v < positions->count(); ++v) {
      ePoint4& p = (*positions)[v];
      p.x = roundToVertexGrid(p.x - c.x), p.y = roundToVertexGrid(p.y - c.y), p.z = roundToVertexGrid(p.z - c.z);
    }
    // The tree and the bounds still describe the old coordinates, and finish() chooses its pairs
    // by the bounds.
    set->rebuildAABBTree();
    mesh->invalidateBound();
    mesh->invalidateBoxBound();
  }
  t->setPosition(c);
  t->invalidateBound();
  // Local position and world placement are both c, which presumes that the parent group lies in
  // world space.
  eSRP world = eSRP::identity();
  world.pos = c;
  t->setWorldSRP(world);
}

// The directions of one vertex add up over its triangles and over the neighbouring meshes, so it
// has one entry and is pushed once.
void eMakeWorldspaceXformed::addDirection(eTriMesh* mesh, int vertex, const ePoint3& direction) {
  for (ConnectPoint& p : m_connectPoints)
    if (p.mesh == mesh && p.vertex == vertex) {
      p.direction += direction;
      return;
    }
  m_connectPoints.append(ConnectPoint{mesh, vertex, direction});
}

void eMakeWorldspaceXformed::finish() {
  for (int i = 0; i < m_transforms.count(); ++i)
    for (int j = i + 1; j < m_transforms.count(); ++j) {
      eTransform* a = m_transforms[i];
      eTransform* b = m_transforms[j];
      const eSphere sa = a->getBound(), sb = b->getBound();
      if (sa.radius < 0 || sb.radius < 0) continue;
      const float reach = sa.radius + sb.radius;
      // Comparing squares avoids a root: radii 300 and 400 with centres 600 apart give 490000
      // against 360000, so the pair is examined.
      if (reach * reach < (sa.centre - sb.centre).squaredLength()) continue;
      const ePoint3 pa = a->local().pos, pb = b->local().pos;
      for (int p = 0; p < a->childCount(); ++p) {
        auto* mp = static_cast<eTriMesh*>(a->child(p));
        const eBox3 boxP = moved(freshBoxBound(mp), pa);
        for (int r = 0; r < b->childCount(); ++r) {
          auto* mr = static_cast<eTriMesh*>(b->child(r));
          if (boxP.intersects(moved(freshBoxBound(mr), pb))) ConnectMeshes(*this, mp, mr, pa, pb);
        }
      }
    }
  printf(" - %i wsTransforms\n", m_transforms.count());
  // Pushing waits until every pair has been compared; a vertex moved earlier would no longer equal
  // its counterpart in a third mesh.
  for (eTransform* t : m_transforms)
    for (int i = 0; i < t->childCount(); ++i) applyConnectPoints(static_cast<eTriMesh*>(t->child(i)));
  printf(" - %i connectPts\n", m_connectPoints.count());
}

void eMakeWorldspaceXformed::applyConnectPoints(eTriMesh* mesh) {
  bool applied = false;
  for (const ConnectPoint& p : m_connectPoints) {
    if (p.mesh != mesh) continue;
    ePoint4& v = (*mesh->geoSet()->positions())[p.vertex];
    // Normalizing the sum keeps the push at SEAM_PUSH however many triangles contributed to it.
    const ePoint3 push = p.direction.normalized() * SEAM_PUSH;
    v.x += push.x, v.y += push.y, v.z += push.z;
    applied = true;
  }
  if (!applied) return;
  mesh->geoSet()->rebuildAABBTree();
  mesh->invalidateBound();
  mesh->invalidateBoxBound();
}
