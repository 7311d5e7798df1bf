// The generation driver: source collection from the scene, the order of the generation steps, link placement and
// the checks on the result.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/model/ShadowVolumeData.h"
#include "engine/navi/NaviWorld.h"
#include "engine/navi/naviTiming.h"
#include "engine/physics/TraceVariants.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr const char* SPRING_CLASS = "springTrunk2";
constexpr const char* TARGET_SUFFIX = ".Target";
constexpr const char* JUMP_POINT_PREFIX = "JumpPoint";
constexpr const char* SOURCE_MESH_PREFIX = "naviMesh";
constexpr const char* COMBINED_MESH_NAME = "naviMesh - combinedMesh";
// Link ends must lie on a mesh within these distances.
constexpr float LINK_MAX_DXY = 0.001f;
constexpr float LINK_MAX_DZ = 200;
// checkDistToCollision: the probe box, the probe height and the distances that count.
constexpr float PROBE_HALF_WIDTH = 10;
constexpr float PROBE_HALF_HEIGHT = 100;
constexpr float PROBE_HEIGHT = 64;
constexpr float MIN_COUNTED_DIST = 14;
constexpr float MAX_COUNTED_DIST = 150;
constexpr int PROBE_SHAPE_CATEGORY = 8;

// Ignores case. A string shorter than the prefix fails at the length test, before a character
// beyond its end is read.
bool startsWithNoCase(const eString& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= size_t(s.length()) || tolower(static_cast<unsigned char>(s.c_str()[i])) != tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool endsWithNoCase(const eString& s, const char* suffix) {
  const size_t n = strlen(suffix), len = size_t(s.length());
  if (n > len) return false;
  return strncasecmp(s.c_str() + len - n, suffix, n) == 0;
}

// Sorts the scene's nodes into source meshes, link starts and link targets in one walk. The lists
// hold plain pointers, so they are good only as long as the scene keeps the nodes.
struct CollectSources : eTraverseAction {
  eArray<eTriMesh*> meshes;
  eArray<eTransform*> starts;
  eArray<eTransform*> targets;

  int visit(eNode* node) override {
    if (isExactlyActor(node)) {
      if (static_cast<Actor*>(node)->hasScriptClass(eString(SPRING_CLASS))) starts.append(static_cast<eTransform*>(node));
      // Nothing below an actor is visited, so meshes and jump points attached to one are not
      // collected.
      return SKIP_CHILDREN;
    }
    if (node->isKindOf<eTransform>()) {
      // The suffix is tested before the prefix because a target's name begins like its start's:
      // "JumpPoint01.Target" must land in targets, not in starts.
      if (endsWithNoCase(node->name(), TARGET_SUFFIX))
        targets.append(static_cast<eTransform*>(node));
      else if (strncmp(node->name().c_str(), JUMP_POINT_PREFIX, strlen(JUMP_POINT_PREFIX)) == 0)
        starts.append(static_cast<eTransform*>(node));
    } else if (node->isKindOf<eTriMesh>() && startsWithNoCase(node->name(), SOURCE_MESH_PREFIX)) {
      meshes.append(static_cast<eTriMesh*>(node));
    }
    return CONTINUE;
  }
};

// The caller owns the flag: collectSourceMeshes starts a new one on each run, checkNaviPoints
// keeps one for the whole program. The line break separates the warnings from the progress line,
// which is still open.
void printBlankLineOnce(bool& printed) {
  if (printed) return;
  printed = true;
  printf("\n");
}
}  // namespace

ePoint4 eNaviWorld::sourcePlane(int32_t t) const {
  ePoint4 plane{0, 0, 0, 0};
  const NaviTri& tri = sourceTris[t];
  planeFromThreePoints(plane, sourceVertex(tri.ia[0]), sourceVertex(tri.ia[1]), sourceVertex(tri.ia[2]));
  return plane;
}

// Empties the source data of the run before, pairs link starts with targets, then joins the source
// meshes into one. Source meshes leave the scene on the way, so a second call on the same scene
// does not find them again.
int32_t eNaviWorld::collectSourceMeshes() {
  sourceVerts.release();
  sourceTris.clear();
  numSourceTris = 0;
  sourceNumbers.clear();
  sourceNames.clear();
  linkSources.clear();
  eScene* scene = eScene::current();
  if (!scene) return 0;
  CollectSources collect;
  scene->accept(collect);

  bool printed = false;
  for (eTransform* start : collect.starts) {
    // The start "JumpPoint01" looks for "JumpPoint01.Target", matched to the letter. With several
    // targets of that name the first one found is taken, and a start without a target makes no
    // link.
    const eString wanted = start->name() + TARGET_SUFFIX;
    eTransform* target = nullptr;
    for (eTransform* t : collect.targets)
      if (t->name().length() == wanted.length() && memcmp(t->name().c_str(), wanted.c_str(), size_t(wanted.length())) == 0) {
        target = t;
        break;
      }
    if (!target) {
      if (engineVerbosity >= 1) {
        printBlankLineOnce(printed);
        printf("WARNING: JumpPointTarget/SpringTarget '%s' not found.\n", start->name().c_str());
      }
      continue;
    }
    NaviLinkSource link;
    link.name = start->name();
    link.targetPos = target->world().pos;
    link.startPos = start->world().pos;
    link.kind = isExactlyActor(start) ? NaviLink::SPRING : NaviLink::JUMP_POINT;
    linkSources.append(link);
  }

  eRefPtr<eTriMesh> combined;
  for (eTriMesh* mesh : collect.meshes) {
    // This reference keeps the mesh alive across detach(), when the scene lets go of it.
    eRefPtr<eTriMesh> keep(mesh);
    const uint8_t kind = mesh->material() ? uint8_t(mesh->material()->surface().word & eSurfaceProps::KIND_MASK) : 0;
    const int32_t tris = mesh->geoSet() ? mesh->geoSet()->getNumTriangles() : 0;
    for (int32_t i = 0; i < tris; ++i) {
      // The number is the mesh's index in sourceNames, whose entry is appended right after this
      // loop. Triangles are added in the order in which the geometry is merged, so index t means
      // the same triangle in sourceTris and in the combined mesh.
      sourceNumbers.append(uint8_t(sourceNames.count()));
      NaviTri t{};
      t.type = kind;
      sourceTris.append(t);
    }
    sourceNames.append(mesh->name());
    // Each mesh may have its own transform, so the vertices go to world space before they are
    // merged.
    mesh->transformToWorld();
    if (!combined) {
      combined = mesh;
    } else if (mesh->geoSet()) {
      combined->geoSet()->merge(*mesh->geoSet());
    }
    mesh->detach();
  }
  m_combined = combined;
  return collect.meshes.count();
}

// Sources are collected even if the file is up to date, because collecting also takes the source
// meshes out of the scene. Then either the file is loaded or the meshes are generated, and the
// file is written only when save is set.
void eNaviWorld::generateData(bool save, const char* levelName) {
  const int64_t started = getTimeMicroseconds();
  printf("theNaviWorld_genData:   ");
  fflush(stdout);
  forceDefaultShrinkingBC = eMiscIni::getBool("forceDefaultShrinkingNaviMeshBC", false);
  restart();
  int32_t sources = 0;
  timed(stepTimes.collection, [&] { sources = collectSourceMeshes(); });
  const eString path = naviFilePath(levelName);
  numNegativeNormals = 0;
  if (!eFS::needsRebuild(path.c_str())) {
    // The loaded file replaces the generation, so the joined geometry and its triangles are
    // dropped.
    m_combined.release();
    sourceTris.clear();
    loadNaviFile(path.c_str());
  } else {
    meshes.clear();
    m_generationGroup = nullptr;
    if (m_combined && m_combined->geoSet()) {
      eGeoSet* set = m_combined->geoSet();
      const int32_t n = set->getNumTriangles();
      if (n > MAX_SOURCE_TRIS) error("Too many triangles in all source meshes: %i (MAX_SOURCE_TRIS = %i).", n, MAX_SOURCE_TRIS);
      VolumeTri* volume = nullptr;
      timed(stepTimes.volumeData, [&] { volume = buildVolumeData(set, m_combined->modifier(), COMBINED_MESH_NAME); });
      // Only corners and neighbours come from the volume data. The surface kind stored by
      // collectSourceMeshes stays, which relies on both arrays having the same triangle order.
      for (int32_t t = 0; t < n; ++t) {
        NaviTri& tri = sourceTris[t];
        for (int e = 0; e < 3; ++e) {
          tri.ia[e] = volume[t].ia[e];
          tri.at[e] = volume[t].na[e];
        }
      }
      delete[] volume;
      numSourceTris = n;
      // This is a counted reference of its own, so it does not depend on m_combined; generateSteps
      // lets go of it when the portals no longer need it.
      sourceVerts = set->positions();
      if (sourceVerts->count() > MAX_SOURCE_VERTS)
        error("Too many verts in all source meshes: %i (MAX_SOURCE_VERTS = %i).", sourceVerts->count(), MAX_SOURCE_VERTS);
      timed(stepTimes.generation, [&] { generateSteps(); });
    }
    m_combined.release();
    if (save) saveNaviFile(path.c_str());
  }
  printf("%.0f ms, %i in, %i nmesh(es)\n", double(getTimeMicroseconds() - started) / 1000.0, sources, meshes.count());
  if (checkDistanceToCollision) eLogf_Warning("maxDistToCollision = %.2f\n", double(checkDistToCollision()));
  // Set to 0 above and raised by checkNegativeNormals, which belongs to generation, so a loaded
  // file does not bring up this warning.
  if (numNegativeNormals > 0) {
    printf("WARNING: navi mesh generation errors - %i inverted tri(s).\n", numNegativeNormals);
    eLogf_Warning(
        "WARNING: navi mesh generation errors - %i inverted tri(s).\n\n\n\n"
        "A naviMesh source triangle faces downwards (last one near (%.1f, %.1f, %.1f)). Flip its normal in the "
        "level's naviMesh so that every walkable triangle faces up, and rebuild the level.",
        numNegativeNormals, double(lastInvertedTri.x), double(lastInvertedTri.y), double(lastInvertedTri.z));
  }
}

// The order matters: the connected portals are the last step to read the combined source data,
// trees must exist before links are placed, and the route graph comes last, when portals and links
// are complete.
void eNaviWorld::generateSteps() {
  markWalls();
  int32_t water = 0, springs = 0, jumps = 0, teleporters = 0;
  for (int32_t t = 0; t < numSourceTris; ++t) water += sourceTris[t].type == NAVI_KIND_WATER;
  for (const NaviLinkSource& l : linkSources) {
    springs += l.kind == NaviLink::SPRING;
    jumps += l.kind == NaviLink::JUMP_POINT;
    teleporters += l.kind == NaviLink::TELEPORTER;
  }
  printf("%i t, %i wt, %i+%i+%i s+j+t, ", numSourceTris, water, springs, jumps, teleporters);
  insertDummyTrisForSlopes();
  // Run again because the step before works on the source triangles, and the marks must fit the
  // list as it now stands.
  markWalls();
  timed(stepTimes.elementSplit, [&] { splitElements(); });
  timed(stepTimes.connectedPortals, [&] { genConnectedPortals(); });
  // From here on the meshes hold the data. sourceVertex and sourcePlane must not be used by the
  // later steps.
  sourceTris.clear();
  numSourceTris = 0;
  sourceNumbers.clear();
  sourceVerts.release();
  timed(stepTimes.tracedPortals, [&] { genTracedPortals(); });
  timed(stepTimes.portalOptimisation, [&] { optimizePortals(); });
  checkNegativeNormals();
  // placeLinks searches the meshes through moveToBoundary, which asks these trees first.
  timed(stepTimes.trees, [&] {
    for (eNaviMesh* mesh : meshes) mesh->buildTree();
  });
  placeLinks();
  timed(stepTimes.metaGraph, [&] {
    eNaviMetaGraph* graph = new eNaviMetaGraph(*this);
    graph->build();
    delete graph;
  });
  printf(": ");
}

// Counts and reports without changing a mesh. A normal with negative z faces down; one from 0 up
// to STEEP_NORMAL_Z is only counted as steep. The centroid kept is that of the last inverted
// triangle, for the warning in generateData.
void eNaviWorld::checkNegativeNormals() {
  int32_t steep = 0;
  for (eNaviMesh* mesh : meshes)
    for (int32_t t = 0; t < mesh->numTris; ++t) {
      const ePoint4 plane = mesh->triPlane(t);
      if (plane.z < 0) {
        ++numNegativeNormals;
        lastInvertedTri = mesh->triCentroid(t);
      } else if (plane.z < STEEP_NORMAL_Z) {
        ++steep;
      }
    }
  printf(", %i slt", steep);
}

// Accepts a link end that lies over or under a mesh and moves it to the surface. An end 150 above
// the floor is lowered to it, while one 0.5 beside the mesh is refused. On refusal p stays as it
// was, but result may still name a mesh, so callers must go by the return value.
bool eNaviWorld::checkNaviPoints(ePoint3& p, int32_t kind, bool isTarget, const eString& name, NaviMoveResult& result) {
  static bool s_printed = false;
  ePoint3 moved = p;
  result = moveToBoundary(moved, 1, false);
  const float dxy = distance2D(moved, p);
  const float dz = moved.z - p.z;
  if (result.mesh && dxy <= LINK_MAX_DXY && std::fabs(dz) <= LINK_MAX_DZ) {
    p = moved;
    return true;
  }
  printBlankLineOnce(s_printed);
  char what[512];
  const char* n = name.c_str();
  if (kind == NaviLink::JUMP_POINT)
    isTarget ? snprintf(what, sizeof what, "JumpTarget '%s%s'", n, TARGET_SUFFIX) : snprintf(what, sizeof what, "JumpPoint '%s'", n);
  else if (kind == NaviLink::SPRING)
    isTarget ? snprintf(what, sizeof what, "SpringTarget '%s%s'", n, TARGET_SUFFIX) : snprintf(what, sizeof what, "SpringStart '%s'", n);
  else
    isTarget ? snprintf(what, sizeof what, "TeleporterTarget of '%s'", n) : snprintf(what, sizeof what, "TeleporterStart '%s'", n);
  if (dxy > LINK_MAX_DXY)
    eLogf_Warning("%s outside naviMesh (dxy=%.3f, max=%.3f).\n", what, double(dxy), double(LINK_MAX_DXY));
  else
    eLogf_Warning("%s outside naviMesh (dz=%.1f, max=%.1f).\n", what, double(dz), double(LINK_MAX_DZ));
  return false;
}

void eNaviWorld::placeLinks() {
  // Set before the first search: after restart() the boundary argument is 1 | 6 = 7, and
  // tableIndex masks it with the table count less one. With a single table the mask passed on
  // would be 0.
  _numNaviTables = MAX_NAVI_TABLES;
  for (const NaviLinkSource& source : linkSources) {
    ePoint3 start = source.startPos, target = source.targetPos;
    NaviMoveResult from, to;
    // Both ends must be accepted before the link is made, so a link with one bad end is dropped
    // whole.
    if (!checkNaviPoints(start, source.kind, false, source.name, from)) continue;
    if (!checkNaviPoints(target, source.kind, true, source.name, to)) continue;
    NaviLink link;
    link.name = source.name;
    // The target is stored as mesh index and triangle, which is what the file holds and what
    // serialize checks on loading.
    link.targetMesh = to.mesh->meshIndex;
    link.targetTri = to.tri;
    link.targetPos = target;
    link.startTri = from.tri;
    link.startPos = start;
    link.kind = source.kind;
    // The link belongs to the mesh it starts from, and its place in the list counts: route entries
    // number the links from 3 plus the portal count on.
    from.mesh->links.append(link);
  }
}

// Probes for ground around the points of each triangle and returns the largest counted distance,
// or 0 when none counts or there is no scene. It relies on collision being present in the scene,
// and reports each probe that finds no ground.
float eNaviWorld::checkDistToCollision() {
  eScene* scene = eScene::current();
  if (!scene) return 0;
  setKeyPressCount('z', 1);
  setKeyPressCount('Z', 1);
  theTrash.enableCategory(PROBE_SHAPE_CATEGORY);
  theTrash.beginPersistentShapes();
  // The probe needs an actor with a box. It joins the scene just for this check and is detached at
  // the end, so an early return added in between would leave it there.
  eRefPtr<Actor> owner(new Actor("ALBoxOwner", nullptr));
  owner->setALBox(new eALBox(owner.get(), eALBoxCoords{{-PROBE_HALF_WIDTH, -PROBE_HALF_WIDTH, -PROBE_HALF_HEIGHT,
                                                         PROBE_HALF_WIDTH, PROBE_HALF_WIDTH, PROBE_HALF_HEIGHT}}));
  scene->attachChild(owner.get());
  float worst = 0;
  for (eNaviMesh* mesh : meshes)
    for (int32_t t = 0; t < mesh->numTris; ++t) {
      // Seven probes per triangle: the centroid at 0, the corners at 1 to 3 and the edge midpoints
      // at 4 to 6.
      ePoint3 probes[7] = {mesh->triCentroid(t)};
      for (int e = 0; e < 3; ++e) {
        probes[1 + e] = mesh->vertex(mesh->ta[t].ia[e]);
        probes[4 + e] = mesh->edgeMidpoint(t, e);
      }
      for (const ePoint3& p : probes) {
        ePoint3 ground;
        if (probeGroundHeight(ground, p.x, p.y, p.z, PROBE_HEIGHT, owner.get(), 0xFFFFFFFFu)) {
          const float d = std::fabs(ground.z - p.z);
          // Counts from 14 up to, but not including, 150: a gap of 10 passes unreported, 20 is
          // printed and may become the worst, and 200 is ignored.
          if (d >= MIN_COUNTED_DIST && d < MAX_COUNTED_DIST) {
            printf("checkDistToCollision: dist to collision = %g, max %g at (%g, %g, %g)\n", double(d),
                   double(MIN_COUNTED_DIST), double(p.x), double(p.y), double(p.z));
            worst = std::max(worst, d);
          }
        } else {
          printf("checkDistToCollision: <NO GROUND> at (%g, %g, %g)\n", double(p.x), double(p.y), double(p.z));
        }
      }
    }
  owner->detach();
  theTrash.endPersistentShapes();
  return worst;
}
