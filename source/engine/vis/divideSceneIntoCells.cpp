/*
 * Divides the environment's meshes along the planes of the visibility cells and stamps cell bits
 * into their visibility masks, then gives actors and proxies the bits of the cells their bounding
 * spheres touch. Cells are taken in index order: whatever fits inside one leaves the candidate
 * list with it, and only the remainder is offered to the next, so the order decides who gets
 * geometry that two cells could claim. Both passes read the cell records of the current scene,
 * which must be filled beforehand, and add triangle counts to them. Cut meshes are rebuilt late,
 * once their triangles are final.
 */
#include "engine/vis/divideSceneIntoCells.h"

#include <chrono>
#include <cstdio>
#include <strings.h>

#include "core/lang/Cloner.h"
#include "core/lang/TypeInfo.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/ShadowVolumeData.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/sceneActions.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/buildVis3.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* NAVI_PREFIX = "naviMesh";
constexpr const char* HERO_NAME = "$hero";
constexpr const char* EMITTER_CLASS = "eParticleEmiter";

float secondsSince(Clock::time_point start) { return std::chrono::duration<float>(Clock::now() - start).count(); }

enum Side { BEHIND = -1, ON = 0, FRONT = 1 };

// Distances within the tolerance count as ON; a distance of exactly plus or minus the tolerance
// already counts as FRONT or BEHIND. The plane is applied to the position untransformed, so both
// must be in the same space.
Side sideOf(const ePoint4& plane, const ePoint4& p) {
  const float s = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
  return s >= CELL_PLANE_TOLERANCE ? FRONT : s <= -CELL_PLANE_TOLERANCE ? BEHIND : ON;
}

// The welded rebuild of the meshes the division cut: the world-space groups' rebuild with the volume data's weld.
const bool s_rebuildWeldInstalled = (weldRebuiltGeoSet = [](eGeoSet* set) {
  // Installed during static initialisation; the comma expression only yields a value for the
  // constant, the assignment to the hook is the purpose.
  weldGeoSet(set, nullptr, REBUILD_WELD_TOLERANCE, true);
}, true);

eRefPtr<eIndexArray> indexArray(const eArray<uint16_t>& list) {
  eRefPtr<eIndexArray> out(new eIndexArray(list.count()));
  for (int i = 0; i < list.count(); ++i) (*out)[i] = list[i];
  return out;
}

void appendTriangle(eArray<uint16_t>& list, int a, int b, int c) {
  list.append(uint16_t(a));
  list.append(uint16_t(b));
  list.append(uint16_t(c));
}

// The limit is tested before each split because the triangle lists store vertex numbers as
// uint16_t, and a larger number would wrap round to another vertex.
int splitVertex(eGeoSet* set, int a, int b, const ePoint4& plane) {
  if (set->vertexCount() >= eGeoSet::MAX_INDEXED_VERTICES)
    eFatal("divideMeshesByPlaneSet: cutting needs more than MAX_INDEXED_VERTICES=%i vertices.",
           eGeoSet::MAX_INDEXED_VERTICES);
  return splitEdgeAtPlane(set, plane, a, b);
}

// The sides classifyTriangle gives, as the division's sides.
constexpr Side SIDE_OF_CLASS[3] = {FRONT, ON, BEHIND};

// The positions are looked up on every call, since splits made between two calls add vertices to
// the set.
void trianglesSides(Side s[3], const int t[3], const eGeoSet* set, const ePoint4& plane) {
  const uint16_t triangle[3] = {uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2])};
  int counts[3], sides[3];
  classifyTriangle(counts, sides, triangle, set->positions()->data(), plane);
  for (int k = 0; k < 3; ++k) s[k] = SIDE_OF_CLASS[sides[k]];
}

// Splits the triangle (a, b, c) by the plane into the outside and work lists.
void splitTriangle(eGeoSet* set, const ePoint4& plane, int t[3], eArray<uint16_t>& outside, eArray<uint16_t>& work) {
  // The caller passes a plane that has at least one corner in front and one behind, so at most one
  // corner can be ON. Pieces in front return to the work list because the other planes may still
  // cut them.
  Side s[3];
  trianglesSides(s, t, set, plane);
  int behind = 0, on = -1;
  for (int k = 0; k < 3; ++k) {
    if (s[k] == BEHIND) ++behind;
    if (s[k] == ON && on < 0) on = k;
  }
  // One corner ON, one in front, one behind: a single new vertex on the opposite edge is enough.
  // With sides FRONT, ON, BEHIND, a is t[1], b is t[2] and c is t[0]; m splits the edge b-c, (a,
  // b, m) goes outside and (a, m, c) back to work.
  if (on >= 0 && behind == 1) {
    const int a = t[on], b = t[(on + 1) % 3], c = t[(on + 2) % 3];
    const int m = splitVertex(set, b, c, plane);
    if (s[(on + 1) % 3] == BEHIND) {
      appendTriangle(outside, a, b, m);
      appendTriangle(work, a, m, c);
    } else {
      appendTriangle(outside, a, m, c);
      appendTriangle(work, a, b, m);
    }
    return;
  }
  // With no corner ON, one corner stands alone on its side. Sides BEHIND, BEHIND, FRONT give
  // behind = 2, so the lone corner is the FRONT one, at k = 2.
  const Side lone = behind == 1 ? BEHIND : FRONT;
  int k = 0;
  while (s[k] != lone) ++k;
  // Rotating the corners, rather than swapping them, keeps the winding, and every piece below is
  // listed in that same winding.
  const int a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
  const int m1 = splitVertex(set, a, b, plane), m2 = splitVertex(set, a, c, plane);
  // The lone corner's side receives one triangle, the other side a quad made of two.
  if (lone == BEHIND) {
    appendTriangle(outside, m2, a, m1);
    appendTriangle(work, c, m2, b);
    appendTriangle(work, b, m2, m1);
  } else {
    appendTriangle(outside, m1, b, m2);
    appendTriangle(outside, b, c, m2);
    appendTriangle(work, a, m1, m2);
  }
}

// The triangles are counted after the rebuild, so the cell is charged for the final geometry.
void markCell(eTriMesh* mesh, uint32_t bit, eVisGroup& cell) {
  mesh->setVisMask(addCellBits(mesh->visMask(), bit));
  eWSGroup::rebuildMesh(mesh);
  if (mesh->geoSet()) cell.extra += mesh->geoSet()->getNumTriangles();
}

// True when the whole mesh went into the cell.
bool cut(eTriMesh* mesh, const eArray<ePoint4>& planes, const bool* tested, uint32_t bit, eVisGroup& cell,
         eDivisionTimes& times) {
  const Clock::time_point start = Clock::now();
  eGeoSet* set = mesh->geoSet();
  // The loops below read three entries as one triangle, which holds only for plain lists, not for
  // strips.
  set->destripify();
  eArray<uint16_t> inside, outside, work;
  for (int e = 0; e < set->entryCount(); ++e) work.append(uint16_t(set->vertexAt(e)));
  // The list grows while it is walked: splitTriangle appends front pieces, which are then tested
  // against all the open planes again. Their new corners lie on the splitting plane, so that plane
  // does not cut them a second time.
  for (int w = 0; w + 2 < work.count(); w += 3) {
    // Copied out, because appending to the work list may move its storage.
    int t[3] = {work[w], work[w + 1], work[w + 2]};
    bool out = false, wholly = true;
    int splitPlane = -1;
    for (int p = 0; p < planes.count() && !out; ++p) {
      if (!tested[p]) continue;
      Side s[3];
      trianglesSides(s, t, set, planes[p]);
      bool front = false, back = false;
      for (Side side : s) {
        front = front || side == FRONT;
        back = back || side == BEHIND;
      }
      // A triangle with no corner in front of some plane is outside, even when it lies exactly in
      // that plane.
      if (!front) out = true;
      if (back) {
        wholly = false;
        // Only the first plane to cut is remembered, but the remaining ones are still tested: one
        // of them may reject the whole triangle and spare the split.
        if (splitPlane < 0) splitPlane = p;
      }
    }
    if (out) {
      appendTriangle(outside, t[0], t[1], t[2]);
    } else if (wholly) {
      appendTriangle(inside, t[0], t[1], t[2]);
    } else {
      splitTriangle(set, planes[splitPlane], t, outside, work);
    }
  }
  times.cut += secondsSince(start);
  // Nothing was left over, so the mesh itself becomes the cell's piece and no clone is needed.
  if (outside.isEmpty()) {
    set->setIndexArray(indexArray(inside).get());
    markCell(mesh, bit, cell);
    return true;
  }
  // The mesh still changed, as it was destripified and may hold split triangles, so the caller
  // flags it for a rebuild even though the cell gained nothing.
  if (inside.isEmpty()) {
    set->setIndexArray(indexArray(outside).get());
    return false;
  }
  // The inside part becomes a sibling clone right behind the mesh, while the mesh keeps the
  // outside part and stays a candidate for later cells. Its own mask is left alone, so the clone
  // starts from the mask the mesh had before this cell.
  Cloner cloner;
  eRefPtr<eTriMesh> clone(cloner.cloneAs(mesh));
  eRefPtr<eGeoSet> cloneSet(cloner.cloneAs(set));
  clone->setGeoSet(cloneSet.get());
  cloneSet->setIndexArray(indexArray(inside).get());
  eGroup* parent = mesh->parent();
  parent->attachChild(clone.get(), parent->indexOfChild(mesh) + 1);
  markCell(clone.get(), bit, cell);
  set->setIndexArray(indexArray(outside).get());
  return false;
}

// A static instance: a proxy without an SRP controller, an actor without a pivot controller.
bool isInstance(eNode* node) {
  if (isActor(node)) return !static_cast<ePivot*>(node)->pivotCtrl();
  return node->isKindOf<eProxy>() && !static_cast<eProxy*>(node)->getCtrl();
}

// The hero is left out of the list, yet gets the same return value as any other instance.
void collectProxiesFromGroups(eArray<eTransform*>& list, eNode* root) {
  struct CollectProxiesFromGroups : eTraverseAction {
    eArray<eTransform*>& list;
    explicit CollectProxiesFromGroups(eArray<eTransform*>& out) : list(out) {}
    int visit(eNode* node) override {
      if (isInstance(node)) {
        if (node->name() != HERO_NAME) list.append(static_cast<eTransform*>(node));
        return 1;
      }
      return node->isKindOf<eTransform>() && !node->isKindOf<eScene>() ? 1 : 0;
    }
  } action(list);
  root->accept(action);
}
}  // namespace

// ALL_CELLS stands for a mask not yet narrowed, so the first bits replace it instead of being
// added; otherwise the node would remain in every cell. From ALL_CELLS, adding 4 gives 4, and
// adding 1 to that gives 5.
uint32_t addCellBits(uint32_t mask, uint32_t bits) { return mask == ALL_CELLS ? bits : mask | bits; }

// candidates and cutFlags run in parallel, and a flag of 1 means the mesh's triangles were changed
// without a rebuild. Meshes that end up wholly in the cell are removed from both; the others
// remain for the next cell.
void divideMeshesByPlaneSet(eArray<eTriMesh*>& candidates, eArray<uint8_t>& cutFlags, const eArray<ePoint4>& planes,
                            uint32_t cellBit, eVisGroup& cell, eDivisionTimes& times) {
  // The limit guards the fixed-size tested array below.
  if (planes.count() > MAX_PLANES)
    eFatal("divideMeshesByPlaneSet: Too many planes in planeSet(%i).\nIncrease MAX_PLANES(%i).", planes.count(),
           MAX_PLANES);
  auto remove = [&](int i) {
    candidates.removeSwap(i);
    cutFlags.removeSwap(i);
  };
  // i advances only when the mesh stays, since a removal puts another candidate into the same
  // slot.
  for (int i = 0; i < candidates.count();) {
    eTriMesh* mesh = candidates[i];
    const eSphere bound = mesh->getBound();
    bool outsideCell = false;
    bool tested[MAX_PLANES] = {};
    int open = 0;
    for (int p = 0; p < planes.count() && !outsideCell; ++p) {
      // The bounding sphere settles most of the work cheaply. With radius 5, a distance of -7 puts
      // the mesh outside, 8 clears the plane, and 3 leaves it open for the vertex test.
      const float s = planeDistance(planes[p], bound.centre);
      if (s <= -bound.radius) outsideCell = true;
      else if (s < bound.radius) tested[p] = true, ++open;
    }
    bool straddles = false;
    eGeoSet* set = mesh->geoSet();
    for (int p = 0; p < planes.count() && !outsideCell && open; ++p) {
      if (!tested[p]) continue;
      bool anyFront = false, allFront = true;
      for (int e = 0; set && e < set->entryCount(); ++e) {
        const Side s = sideOf(planes[p], (*set->positions())[set->vertexAt(e)]);
        // ON is enough to keep the mesh from being outside, but clearing the plane takes every
        // vertex strictly in front. A mesh that merely touches the plane therefore goes through
        // cut, which can still hand it over whole.
        anyFront = anyFront || s != BEHIND;
        allFront = allFront && s == FRONT;
      }
      if (!anyFront) outsideCell = true;
      else if (allFront) tested[p] = false;
      else straddles = true;
    }
    if (outsideCell) {
      ++i;
      continue;
    }
    if (!straddles) {
      mesh->setVisMask(addCellBits(mesh->visMask(), cellBit));
      // An earlier cell may have cut this mesh, and once removed it would miss the final rebuild.
      if (cutFlags[i]) eWSGroup::rebuildMesh(mesh);
      remove(i);
      continue;
    }
    const Clock::time_point start = Clock::now();
    const bool whole = cut(mesh, planes, tested, cellBit, cell, times);
    times.divideMesh += secondsSince(start);
    if (whole) {
      remove(i);
    } else {
      cutFlags[i] = 1;
      ++i;
    }
  }
}

void buildVis3_divideMeshesIntoCells() {
  eDivisionTimes times;
  // Reset so that the figures printed at the end cover this pass alone.
  theWSRebuildTimers = eWSRebuildTimers{};
  const Clock::time_point start = Clock::now();
  eScene* scene = eScene::current();
  eArray<eTriMesh*> candidates;
  eArray<uint8_t> cutFlags;
  // Only direct children of the environment are gathered, and before any cutting, so the clones
  // attached later are not candidates themselves.
  if (auto* env = dynamic_cast<eGroup*>(getGlobalEnvironment()); env && scene)
    for (int i = 0; i < env->childCount(); ++i) {
      eNode* child = env->child(i);
      if (!child->isKindOf<eTriMesh>()) continue;
      auto* mesh = static_cast<eTriMesh*>(child);
      if (mesh->modifier() || !mesh->geoSet() || strncasecmp(mesh->name().c_str(), NAVI_PREFIX, strlen(NAVI_PREFIX)) == 0)
        continue;
      candidates.append(mesh);
      cutFlags.append(0);
    }
  if (scene) {
    eArray<eVisGroup>& cells = scene->visGroupRecords();
    // The mask has 32 bits; shifting 1u by 32 or more would be undefined.
    for (int j = 0; j < cells.count() && j < 32; ++j) {
      if (cells[j].volumes.volumes.isEmpty()) continue;
      // Only the first volume of a cell supplies planes; cells without volumes are skipped.
      divideMeshesByPlaneSet(candidates, cutFlags, cells[j].volumes.volumes[0].planes, 1u << j, cells[j], times);
    }
  }
  // What no cell took whole keeps its mask, but still needs the rebuild that was put off while
  // cells were cutting it.
  for (int i = 0; i < candidates.count(); ++i)
    if (cutFlags[i]) eWSGroup::rebuildMesh(candidates[i]);
  consoleColorLightGreen();
  printf("buildVis3_divideMeshesIntoCells:\n   -      total: %.1fs\n   -    endEdit: weld=%.1fs, stip=%.1fs, abb=%.1f\n"
         "   - divideMesh: cut=%.1fs, end=%.1fs\n",
         secondsSince(start), theWSRebuildTimers.volumeData, theWSRebuildTimers.stripify, theWSRebuildTimers.boxTree,
         times.cut, times.divideMesh - times.cut);
  consoleColorDefault();
}

void buildVis3_computeVisMasksForInstances() {
  eScene* scene = eScene::current();
  if (!scene || scene->visGroupRecords().isEmpty()) return;
  const Clock::time_point start = Clock::now();
  eArray<eTransform*> instances;
  collectProxiesFromGroups(instances, getGlobalEnvironment());
  const eTypeInfo* emitterClass = eTypeInfo::findByName(EMITTER_CLASS);
  eArray<eVisGroup>& cells = scene->visGroupRecords();
  for (eTransform* instance : instances) {
    if (emitterClass) {
      eArray<eNode*> emitters;
      collectNodesByNameStartsWith(emitters, instance, "", emitterClass);
      // This has to come before getBound below, so that the instance's sphere is formed from the
      // fixed emitter radius.
      for (eNode* e : emitters) e->setBound(eSphere{{0, 0, 0}, EMITTER_BOUND_RADIUS});
    }
    const eSphere bound = instance->getBound();
    // A negative radius marks an empty bound, which has no place in any cell.
    if (bound.radius < 0) continue;
    const uint32_t touched = cellsTouchingSphere(scene, bound.centre, bound.radius);
    const uint32_t containing = cellsContainingPoint(scene, bound.centre);
    // The triangles are charged to the lowest cell containing the centre: a mask of 12 (bits 2 and
    // 3) gives home 2. When no cell contains it, they go to cell 0. This happens even if the
    // sphere touches no cell and the masks stay as they were.
    int home = 0;
    while (containing && !(containing & (1u << home))) ++home;
    cells[home].extra += computeNumTrisInSubScene(instance);
    if (!touched) continue;
    // An actor's bits go to its direct children, a proxy's to the proxy itself.
    if (isActor(instance)) {
      auto* group = static_cast<eGroup*>(static_cast<eNode*>(instance));
      for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setVisMask(addCellBits(group->child(i)->visMask(), touched));
    } else {
      instance->setVisMask(addCellBits(instance->visMask(), touched));
    }
  }
  consoleColorLightGreen();
  printf("buildVis3_computeVisMasksForInstances: %.1fs\n", secondsSince(start));
  consoleColorDefault();
  const eSphere& marker = scene->nonConvexMarker();
  // A radius of zero or more means the convexity check left a marker. The warning says that
  // visibility will not work correctly and that the level must not be checked in; portal rendering
  // is switched on so that the cell can be found.
  if (marker.radius >= 0) {
    eWarning("Wczytany level zawiera celkę/celki, która/które nie są wypukłe.\nNp. jedno z nich ma środek $.position = "
             "[%6.1f,%6.1f,%6.1f]\nSystem widoczności nie będzie działał poprawnie.\nBędziesz jednak mógł zobaczyć "
             "gdzie jest ta celka.\n\nNIE WOLNO Ci oddać tego levelu w tym stanie do Systemu Kontroli Wersji.\n",
             marker.centre.x, marker.centre.y, marker.centre.z);
    renderFeatureMask |= RENDER_FEATURE_PORTALS;
  }
}
