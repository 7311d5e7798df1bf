// The developer routines of the navigation world: path tests between named points, point placement, dumps and the
// eNaviPoint marker.
#include <cstdio>

#include "core/lang/Cloner.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/navi/NaviWorld.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "port/gl/GL.h"

namespace {
constexpr float FAR_FROM_ORIGIN = 50000;
constexpr int TREE_INDENT = 2;

// Null when there is no scene, no node of that name, or a node of another type, so callers need
// just one test.
eNaviPoint* findNaviPoint(const char* name) {
  eScene* scene = eScene::current();
  eNode* node = scene ? scene->findByName(eString(name)) : nullptr;
  return node && node->isKindOf<eNaviPoint>() ? static_cast<eNaviPoint*>(node) : nullptr;
}

// Walks the tree depth first. A value with LEAF_BIT set carries its number in the other bits;
// without it, the value is an index into the nodes. The bracketed number is printed one higher
// than the index at the start of the line.
void printTreeNode(const eNaviMesh& mesh, uint16_t value, int depth) {
  if (value & NaviAbbTree::LEAF_BIT) {
    printf("%*s - leaf: %i\n", depth * TREE_INDENT, "", value & ~NaviAbbTree::LEAF_BIT);
    return;
  }
  const NaviAbbTree::Node& n = mesh.abbTree.nodes[value];
  printf("%3i] %*s + node[%i: L=%i / R=%i]:  left, (%i, %i) / (%i, %i)\n", value, depth * TREE_INDENT, "", value + 1,
         n.left & ~NaviAbbTree::LEAF_BIT, n.right & ~NaviAbbTree::LEAF_BIT, n.minX, n.minY, n.maxX, n.maxY);
  printTreeNode(mesh, n.left, depth + 1);
  printTreeNode(mesh, n.right, depth + 1);
}
}  // namespace

void eNaviMesh::printTree() const {
  if (numTris > 1) printTreeNode(*this, 0, 0);
}

// The vertex array is cloned instead of shared, so this mesh does not hold on to the other's
// array. allocateTriangles must come first, as the loop runs to this mesh's own numTris.
void eNaviMesh::copyTrianglesFrom(const eNaviMesh& other) {
  allocateTriangles(other.numTris);
  for (int32_t t = 0; t < numTris; ++t) ta[t] = other.ta[t];
  Cloner cloner;
  pa = other.pa ? cloner.cloneAs(other.pa.get()) : nullptr;
}

void eNaviPoint::innerDraw(eDrawContext& ctx) {
  eGroup::innerDraw(ctx);
  if ((getKeyPressCount(DEBUG_KEY) & 1) == 0) return;
  ctx.loadTransform();
  ctx.setMaterial(nullptr, 0);
  const eSRP& w = world();
  const float scale = w.scale != 0 ? w.scale : 1;
  // Drawing happens in the node's local space, so the world's up direction is turned back by the
  // inverse rotation and divided by the scale. With scale 2 the local line is half as long and
  // comes out at MARK_HEIGHT again.
  const ePoint3 up = quatConjugate(w.rot).rotateVector(ePoint3{0, 0, MARK_HEIGHT}) / scale;
  glDisable(GL_LIGHTING);
  glColor3f(1, 0, 0);
  drawDebugLine({0, 0, 0}, up);
  glColor3f(1, 0, 1);
  drawDebugArrow(up * 0.5f, up * 0.5f + ePoint3{0, -ARROW_LENGTH / scale, 0});
  glEnable(GL_LIGHTING);
  ctx.invalidateLoadedTransform();
}

// From a portal or link the walk goes on at its landing point, otherwise at the waypoint itself. A
// goal in direct reach gives 0 steps, and so does a missing route, so the count alone does not
// prove success.
int32_t eNaviWorld::testPtToPtPathFindingOpt(const ePoint3& p, const ePoint3& goal, int32_t a) const {
  ePoint3 at = p;
  for (int32_t step = 0; step < TEST_PATH_STEPS; ++step) {
    NaviWaypoint w;
    const bool more = findNextWaypoint(at, goal, a, w);
    if (!more && w.linkKind == 0) return step;
    at = w.linkKind ? w.landing : w.point;
  }
  printf("testPtToPtPathFindingOpt(): deadlock...\n");
  return TEST_PATH_STEPS;
}

bool eNaviWorld::testPathToNaviPoint(const ePoint3& p, int32_t table, const ePoint3& fallbackGoal) {
  const eNaviPoint* point = findNaviPoint("NaviPoint01");
  const ePoint3 goal = point ? point->world().pos : fallbackGoal;
  // The forced table replaces the running passage state for the two calls and is put back
  // afterwards. With a table of 0 or more, tableIndex ignores the argument 1 passed below.
  const int32_t kept = _currentNaviTable;
  _currentNaviTable = table;
  testPtToPtPathFindingOpt(p, goal, 1);
  const bool possible = isPathPossible(p, goal, 1);
  _currentNaviTable = kept;
  return possible;
}

int32_t eNaviWorld::testPathPoints(int32_t table) {
  int32_t found = 0;
  const bool invert = (getKeyPressCount('i') & 1) != 0;
  if (invert) printf("INVERT\n");
  for (int32_t i = 1; i <= TEST_PATH_PAIRS; ++i) {
    char a[32], b[32];
    snprintf(a, sizeof a, "pathPointA%02i", i);
    snprintf(b, sizeof b, "pathPointB%02i", i);
    eNaviPoint* start = findNaviPoint(a);
    eNaviPoint* goal = findNaviPoint(b);
    // If either point of the single-letter pair is missing, both are looked up again under the
    // double-letter names; the two spellings are never mixed.
    if (!start || !goal) {
      snprintf(a, sizeof a, "pathPointAA%02i", i);
      snprintf(b, sizeof b, "pathPointBB%02i", i);
      start = findNaviPoint(a);
      goal = findNaviPoint(b);
    }
    if (!start || !goal) continue;
    if (invert) std::swap(start, goal);
    testPathToNaviPoint(start->world().pos, table, goal->world().pos);
    ++found;
  }
  return found;
}

int32_t eNaviWorld::testNaviPoints() {
  int32_t moved = 0;
  for (int32_t i = 0; i < TEST_NAVI_POINTS; ++i) {
    char name[32];
    snprintf(name, sizeof name, "NaviPoint%02i", i);
    eNaviPoint* point = findNaviPoint(name);
    if (!point) continue;
    ePoint3 p = point->world().pos;
    // A point for which no mesh is found stays where it is and is not counted.
    if (!moveToBoundary(p, 1, false).mesh) continue;
    point->setPosition(p);
    // The world transform is recomputed at once, so that world() matches the new position.
    point->computeWorldSRP();
    ++moved;
  }
  return moved;
}

void eNaviWorld::dumpMeshes() const {
  for (const eNaviMesh* mesh : meshes) {
    for (int32_t v = 0; mesh->pa && v < mesh->pa->count(); ++v) {
      const ePoint3 p = mesh->vertex(v);
      printf("pa#%-3i = (%7.1f,%7.1f,%7.1f)\n", v, double(p.x), double(p.y), double(p.z));
      if (p.length() > FAR_FROM_ORIGIN) printf("XXX");
    }
    for (int32_t t = 0; t < mesh->numTris; ++t) {
      const NaviTri& tri = mesh->ta[t];
      printf("ta[%-3i].at = %10i %10i %10i\n", t, tri.at[0], tri.at[1], tri.at[2]);
      printf("ta[%-3i].ia = %10i %10i %10i\n", t, tri.ia[0], tri.ia[1], tri.ia[2]);
      printf("ta[%-3i].ib = %10i %10i %10i\n", t, tri.ib[0], tri.ib[1], tri.ib[2]);
    }
  }
}

void eNaviWorld::removeNodesForNavi() {
  eScene* scene = eScene::current();
  if (!scene) return;
  for (const eTypeInfo* type : {Actor::staticTypeInfo(), eTriMesh::staticTypeInfo()}) {
    // The nodes are gathered first and detached after the walk, because detaching changes the tree
    // being walked. The references keep a node alive even if its parent has gone before it. Actors
    // go first, so the second pass meets only the meshes not removed along with them.
    eArray<eRefPtr<eNode>> found;
    forEachNode(scene, [&](eNode* node) {
      if (node != scene && node->isKindOf(type)) found.append(node);
    });
    for (eRefPtr<eNode>& node : found) node->detach();
  }
}

eNaviPoint* eNaviWorld::addNaviPoint(const eString& name, const ePoint3& position) {
  eScene* scene = eScene::current();
  if (!scene) return nullptr;
  auto* point = new eNaviPoint(name, scene);
  point->setPosition(position);
  point->computeWorldSRP();
  return point;
}
