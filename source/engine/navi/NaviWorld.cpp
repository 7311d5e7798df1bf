/*
 * Keeps the running level's navigation meshes, reads and writes them as one file, and answers
 * where a point lies on them and which way leads to a goal. A path query snaps both ends with
 * moveToBoundaryS, turns the passage state into a table number with tableIndex, and then follows
 * route entries from triangle to triangle. Those entries address goals by a number that runs
 * through all meshes, so loading checks the row sizes against the total. Scripts change the
 * passage state through the native functions. The meshes are plain pointers owned by the scene, so
 * end() has to drop the list.
 */
#include "engine/navi/NaviWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/runtime/StaticPool.h"

E_IMPLEMENT_TABLE_CLASS(eNaviWorld, eNaviWorld, &eNaviWorld::classHandler)

namespace {
constexpr int32_t ARCHIVE_VERSION = Archive::SCENE_VERSION;
constexpr int32_t ARCHIVE_MIN_VERSION = Archive::SCENE_MIN_VERSION;
constexpr uint32_t HIDDEN_FLAGS = eNode::SHOWN | eNode::UPDATABLE;
// Corners of a funnel closer than this to the start restart the funnel.
constexpr float FUNNEL_RESTART_DISTANCE = 1;
// A route inside one mesh crosses each triangle at most once; a longer walk means the tables disagree with the
// triangles, and the start is answered.
constexpr int32_t MAX_WAYPOINT_STEPS = MAX_TRIS;
// Funnel restarts near the start, at most once per triangle of the route.
constexpr int32_t MAX_FUNNEL_RESTARTS = MAX_TRIS;

eNaviWorld* self(eObject* object) { return static_cast<eNaviWorld*>(object); }

// Arguments come off the script stack last one first, so open is popped before index. The lowered
// top goes back to the caller with both cells taken.
ScriptCell* nativeSetPassage(eObject* object, ScriptCell* top) {
  const bool open = cellToInt(*--top) != 0;
  const int32_t index = cellToInt(*--top);
  self(object)->setPassage(index, open);
  return top;
}

// Replaces the bits without merging the old ones in. moveToBoundary hands them to tableIndex,
// where they count just while _currentNaviTable is negative, that is, until a passage is set.
ScriptCell nativeSetMoveToBoundaryBits(eObject* object, ScriptCell bits) {
  printf("setMoveToBoundaryBitsBC( %i )\n", cellToInt(bits));
  self(object)->moveToBoundaryBits = cellToInt(bits);
  return 0;
}

// isPathPossible and findNextWaypoint combine these bits with their argument a, under the same
// condition. restart() puts them back to 0.
ScriptCell nativeSetGenWaypointBits(eObject* object, ScriptCell bits) {
  printf("setGenWaypointBitsBC( %i )\n", cellToInt(bits));
  self(object)->genWaypointBits = cellToInt(bits);
  return 0;
}

// The sign tells on which side of a 2D line p lies; the height of p plays no part, and z of the
// line is its constant term. For the line (1, 0, -5), x = 7 gives 2 and x = 3 gives -2.
float side(const ePoint3& line, const ePoint3& p) { return line.x * p.x + line.y * p.y + line.z; }

// A level name may hold folders, but never leaves the navigation folder: no absolute path, no "." or "..".
bool isSafeLevelName(const char* name) {
  if (!name || !*name) return false;
  const char* part = name;
  for (const char* c = name;; ++c) {
    // The end of the string counts as a separator, so the last part passes the same test as the
    // others. Empty parts are refused, which rules out a leading, doubled or trailing slash: "a/b"
    // passes, "/a", "a//b" and "a/" do not.
    const bool separator = *c == '/' || *c == '\\' || *c == 0;
    if (separator) {
      const size_t n = size_t(c - part);
      if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.')) return false;
      if (*c == 0) return true;
      part = c + 1;
    } else if (!(isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-' || *c == '.' || *c == ' ')) {
      return false;
    }
  }
}
}  // namespace

eNaviWorld& theNaviWorld() {
  static eRefPtr<eNaviWorld> s_world(new eNaviWorld);
  return *s_world;
}

void generateNaviData(bool save, const char* levelName) { theNaviWorld().generateData(save, levelName); }

eNaviWorld::eNaviWorld() {
  setName(GADGET_NAME);
  restart();
}

eNaviWorld::~eNaviWorld() = default;

// An enumeration request registers the script functions and still goes on to the default handler.
// An option is answered here: 1 for -n2c, -1 for another text. The option's flag is set on the one
// world of theNaviWorld(), whichever object got the message.
int eNaviWorld::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumStackProc("setPassage", &nativeSetPassage, type, nativeSignature(TYPE_VOID, TYPE_INT, TYPE_BOOL));
    e->enumSimpleProc("setMoveToBoundaryBitsBC", &nativeSetMoveToBoundaryBits, type,
                      nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("setGenWaypointBitsBC", &nativeSetGenWaypointBits, type, nativeSignature(TYPE_VOID, TYPE_INT));
    return defaultClassHandler(object, msg);
  }
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-n2c") != 0) return -1;
    theNaviWorld().checkDistanceToCollision = true;
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eNaviWorld::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
}

void eNaviWorld::end() {
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  meshes.clear();
  Gadget::end();
}

// A table of -1 means that no passage has been set yet; tableIndex then works from the caller's
// argument and the bit fields. generateData calls this too, so passages do not survive a new
// level's data.
void eNaviWorld::restart() {
  _currentNaviTable = -1;
  genWaypointBits = 0;
  moveToBoundaryBits = DEFAULT_MOVE_TO_BOUNDARY_BITS;
}

// The first call moves the state from -1 to 0, so the passages not named count as closed and the
// callers' bits no longer matter. On a fresh world setPassage(1, true) gives 2, and setPassage(0,
// true) after it gives 3.
void eNaviWorld::setPassage(int32_t index, bool open) {
  if (_currentNaviTable < 0) _currentNaviTable = 0;
  // Bit 31 is left out because it is the sign bit, and a negative table means that nothing is set.
  const bool inWord = index >= 0 && index < 31;
  if (inWord) _currentNaviTable = open ? _currentNaviTable | (1 << index) : _currentNaviTable & ~(1 << index);
  printf("theNaviWorld.setPassage(%i, %i), _currentNaviTable=%i\n", index, open ? 1 : 0, _currentNaviTable);
  // An index may fit the word and still lie beyond the tables: with 8 tables the mask is 7, so
  // index 3, whose bit is 8, gets the message. Its bit stays stored, but tableIndex masks it off.
  if (!inWord || ((1 << index) & ~(_numNaviTables - 1)) != 0) {
    consoleColorLightRed();
    printf("setPassage: idx out of range (idx = %i, _numNaviTables = %i).\n", index, _numNaviTables);
    consoleColorDefault();
  }
}

// ---- the navigation file ----

void eNaviWorld::serialize(Archive& ar) {
  // The same calls serve loading and saving, so their order is the file format. A change to it
  // needs a new FORMAT_VERSION, since loading accepts just the equal number.
  uint8_t version = FORMAT_VERSION;
  ar.serializeByte(version);
  if (ar.isLoading() && version != FORMAT_VERSION)
    eFatal("'%s' - wrong version %i (current version is %i).\nPlease rebuild this file using the latest pc version of "
           "the game.\n",
           ar.name(), version, FORMAT_VERSION);
  uint32_t tables = uint32_t(_numNaviTables);
  ar.serializeUInt(tables);
  if (ar.isLoading()) {
    if (tables > uint32_t(MAX_NAVI_TABLES))
      eFatal("'%s' - too many naviTables (%u, MAX_NAVI_TABLES=%i).\nPlease upgrade your game.\n", ar.name(), tables,
             MAX_NAVI_TABLES);
    // The table index masks with the count less one: no table at all would let every index through.
    if (tables == 0) eFatal("'%s' - no naviTables.\n", ar.name());
    _numNaviTables = int32_t(tables);
  }
  int32_t count = meshes.count();
  ar.serializeCount(count, 4);
  if (ar.isLoading()) {
    meshes.clear();
    meshes.setCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
      eNaviMesh* mesh = nullptr;
      ar.serializePtr(mesh);
      if (!mesh) eFatal("'%s' - naviMesh %i is missing.", ar.name(), i);
      meshes.append(mesh);
    }
    // The sum is complete only after this loop, and by then each mesh has been through validate.
    // The checks that need the total or look into another mesh therefore wait for the second loop.
    int32_t triangles = 0;
    for (eNaviMesh* mesh : meshes) {
      mesh->validate(ar.name(), meshes.count(), _numNaviTables);
      triangles += mesh->numTris;
      if (triangles > MAX_TRIS) eFatal("'%s' - Too many naviTris %i. (MAX_TRIS = %i).", ar.name(), triangles, MAX_TRIS);
    }
    // A route row holds one entry per triangle of the whole world, because a goal is given as
    // baseNode plus triangle. Two meshes of 10 and 6 triangles both need rows of 16.
    for (eNaviMesh* mesh : meshes) {
      if (mesh->rowSize != triangles)
        eFatal("'%s' - naviMesh '%s': row size %i differs from the %i triangles of all meshes.", ar.name(),
               mesh->name().c_str(), mesh->rowSize, triangles);
      for (const NaviPortal& p : mesh->portals)
        if (p.targetTri < 0 || p.targetTri >= meshes[p.targetMesh]->numTris)
          eFatal("'%s' - naviMesh '%s': portal target triangle %i out of range.", ar.name(), mesh->name().c_str(),
                 p.targetTri);
      for (const NaviLink& l : mesh->links)
        if (l.targetTri < 0 || l.targetTri >= meshes[l.targetMesh]->numTris)
          eFatal("'%s' - naviMesh '%s': link target triangle %i out of range.", ar.name(), mesh->name().c_str(),
                 l.targetTri);
    }
  } else {
    for (eNaviMesh* mesh : meshes) ar.serializePtr(mesh);
  }
}

eString eNaviWorld::naviFilePath(const char* levelName) {
  if (!isSafeLevelName(levelName))
    eFatal("'%s' - level name not allowed in a navigation file path.", levelName ? levelName : "");
  return eString(FILE_FOLDER) + levelName + FILE_EXTENSION;
}

// Each call makes another group; no existing one is looked up. Without a current scene the group
// comes back unattached.
eGroup* eNaviWorld::getNaviGroup() {
  auto* group = new eGroup(GROUP_NAME, nullptr);
  group->clearFlags(HIDDEN_FLAGS);
  if (eScene* scene = eScene::current()) scene->attachChild(group);
  return group;
}

// The group is made only after the whole file has been read, so a failed load leaves no empty
// group in the scene.
void eNaviWorld::loadNaviFile(const char* path) {
  try {
    Archive ar;
    ar.Open(Archive::Source::file(path));
    ar.LoadOpen(ARCHIVE_MIN_VERSION, ARCHIVE_VERSION);
    serialize(ar);
    ar.LoadClose();
  } catch (...) {
    // A load cut short frees the meshes it made.
    meshes.clear();
    throw;
  }
  eRefPtr<eGroup> group(getNaviGroup());
  for (eNaviMesh* mesh : meshes) group->attachChild(mesh);
}

void eNaviWorld::saveNaviFile(const char* path) {
  Archive ar;
  ar.SaveOpen(ARCHIVE_VERSION);
  serialize(ar);
  ar.SaveClose();
  ar.WriteFile(path);
}

// ---- queries ----

NaviMoveResult eNaviWorld::moveToBoundaryS(ePoint3& p, int32_t mask, bool onSegment) const {
  // Each mesh offers its best candidate, and the best score over all meshes wins. p is overwritten
  // only when a mesh was found, so on failure the caller keeps its own point.
  NaviMoveResult result;
  eNaviMesh::Search best;
  for (eNaviMesh* mesh : meshes) {
    if (mesh->bitMask == 0) continue;
    eNaviMesh::Search s;
    mesh->moveToBoundaryTree(p, mask, onSegment, s);
    if (s.tri >= 0 && (result.mesh == nullptr || isBetterCandidate(s.score, best.score))) {
      best = s;
      result = {mesh, s.tri};
    }
  }
  // The slower search over all triangles runs only when no tree gave a candidate. The message
  // appears once per program run, while the fallback itself works on each such call.
  if (!result.mesh && !meshes.isEmpty()) {
    static bool s_reported = false;
    if (!s_reported) {
      s_reported = true;
      printf("E_ONCE: NW::moveToBoundaryS(): point outside tree - using linear version (in @ (%g, %g, %g)).\n",
             double(p.x), double(p.y), double(p.z));
    }
    for (eNaviMesh* mesh : meshes) {
      if (mesh->bitMask == 0) continue;
      eNaviMesh::Search s;
      mesh->moveToBoundaryLinear(p, mask, onSegment, s);
      if (s.tri >= 0 && (result.mesh == nullptr || isBetterCandidate(s.score, best.score))) {
        best = s;
        result = {mesh, s.tri};
      }
    }
  }
  if (result.mesh) p = best.point;
  return result;
}

NaviMoveResult eNaviWorld::findNaviPosition(ePoint3& p, bool relaxed, bool& close) const {
  const ePoint3 query = p;
  const NaviMoveResult r = moveToBoundary(p, 1, false);
  close = false;
  if (!r.mesh) return r;
  const float dxy = distance2D(p, query);
  // Over water the height difference does not count, so a point high above a water triangle can
  // still be close. Elsewhere a point 20 above the mesh is close when relaxed (limit 90) but not
  // when strict (limit 16).
  const float dz = r.kind() == NAVI_KIND_WATER ? 0 : std::fabs(p.z - query.z);
  close = dz < (relaxed ? CLOSE_DZ_RELAXED : CLOSE_DZ_STRICT) && dxy < CLOSE_DXY;
  return r;
}

bool eNaviWorld::isPathPossible(const ePoint3& from, const ePoint3& to, int32_t a) const {
  const int32_t t = tableIndex(a, genWaypointBits);
  ePoint3 p = from, q = to;
  const NaviMoveResult s = moveToBoundaryS(p, ALL_PASSAGES, false);
  const NaviMoveResult g = moveToBoundaryS(q, ALL_PASSAGES, false);
  // With an end off the meshes nothing can be looked up, and the answer depends on the low byte of
  // a: a = 1 says possible, a = 0 says not.
  if (!s.mesh || !g.mesh) return (a & 0xff) != 0;
  const int32_t goalNode = g.mesh->baseNode + g.tri;
  if (s.mesh->baseNode + s.tri == goalNode) return true;
  return s.mesh->routeEntry(t, s.tri, goalNode) != NO_ROUTE;
}

bool eNaviWorld::findNextWaypoint(const ePoint3& start, const ePoint3& goal, int32_t a, NaviWaypoint& out) const {
  // The result is true while out.point is a stop on the way. It is false when the goal can be
  // approached directly (out.point is the snapped goal) and also when no way is known (out.point
  // is the start), so callers must look at the point to tell these apart.
  const int32_t t = tableIndex(a, genWaypointBits);
  ePoint3 s = start, g = goal;
  const NaviMoveResult sr = moveToBoundaryS(s, ALL_PASSAGES, false);
  const NaviMoveResult gr = moveToBoundaryS(g, ALL_PASSAGES, false);
  out = NaviWaypoint{};
  out.point = s;
  if (!sr.mesh || !gr.mesh) return false;
  const int32_t goalNode = gr.mesh->baseNode + gr.tri;
  eNaviMesh* mesh = sr.mesh;
  int32_t c = sr.tri;
  int32_t funnelStart = c;
  bool firstEdge = true;
  // The funnel is the open wedge seen from s: left and right are its border lines, with their
  // positive sides facing inwards, and the corners are the points that set them. Each crossed edge
  // can only narrow it.
  ePoint3 left{0, 0, 0}, right{0, 0, 0}, leftCorner = s, rightCorner = s;
  int32_t prevA = -1, prevB = -1;
  int32_t restarts = 0;
  for (int32_t step = 0; step < MAX_WAYPOINT_STEPS; ++step) {
    if (mesh->baseNode + c == goalNode) {
      // Goal and start share a triangle, so no edge has been crossed and the border lines are not
      // set yet.
      if (c == funnelStart) {
        out.point = g;
        return false;
      }
      if (side(left, g) < 0) {
        out.point = leftCorner;
        return true;
      }
      if (side(right, g) < 0) {
        out.point = rightCorner;
        return true;
      }
      out.point = g;
      return false;
    }
    // The entry says how to leave triangle c: 0 to 2 is an edge, then come the portals, then the
    // links. With two portals, 4 means portals[1] and 5 means links[0].
    const uint8_t h = mesh->routeEntry(t, c, goalNode);
    if (h == NO_ROUTE) return false;
    const int32_t portalCount = mesh->portals.count();
    if (h >= 3 + portalCount) {
      const NaviLink& link = mesh->links[h - 3 - portalCount];
      if (!(meshes[link.targetMesh]->bitMask & mesh->bitMask)) return false;
      out.point = link.startPos;
      out.linkKind = link.kind;
      out.landing = link.targetPos;
      return true;
    }
    const bool isPortal = h >= 3;
    const int32_t edge = isPortal ? mesh->portals[h - 3].sourceEdge : h;
    const int32_t ia = mesh->ta[c].ia[edge], ib = mesh->ta[c].ia[(edge + 1) % 3];
    const ePoint3 A = mesh->vertex(ia), B = mesh->vertex(ib);
    // The first edge opens the funnel. After a restart this runs again for the same triangle,
    // since c has not moved on.
    if (firstEdge) {
      left = make2DLine(s, A);
      leftCorner = A;
      right = make2DLine(B, s);
      rightCorner = B;
      firstEdge = false;
    } else if (ia == prevA) {
      // Corner A is shared with the edge before, so only the right border can move, and only if B
      // does not widen it. Once the left corner falls outside the new right border, the way bends
      // around that corner, which becomes the waypoint.
      if (side(right, B) > -0.001f) {
        right = make2DLine(B, s);
        rightCorner = B;
        if (side(right, leftCorner) < 0) {
          // A corner almost at the start would give a waypoint that leads nowhere, so the funnel
          // is opened anew from this triangle. The restart count ends this at last by answering
          // the corner.
          if (leftCorner.distance(s) >= FUNNEL_RESTART_DISTANCE || ++restarts > MAX_FUNNEL_RESTARTS) {
            out.point = leftCorner;
            return true;
          }
          funnelStart = c;
          firstEdge = true;
          continue;
        }
      }
    } else if (ib == prevB) {
      // Mirror case: B is shared, the left border moves, and the way may bend around the right
      // corner.
      if (side(left, A) > -0.001f) {
        left = make2DLine(s, A);
        leftCorner = A;
        if (side(left, rightCorner) < 0) {
          if (rightCorner.distance(s) >= FUNNEL_RESTART_DISTANCE || ++restarts > MAX_FUNNEL_RESTARTS) {
            out.point = rightCorner;
            return true;
          }
          funnelStart = c;
          firstEdge = true;
          continue;
        }
      }
    }
    prevA = ia;
    prevB = ib;
    if (!isPortal) {
      c = mesh->ta[c].at[edge];
      continue;
    }
    const NaviPortal& portal = mesh->portals[h - 3];
    const ePoint3 m = (A + B) * 0.5f;
    // The walk aims at the middle of the portal edge. If that point lies outside the funnel, the
    // corner in the way has to be passed first.
    if (side(left, m) < -0.1f) {
      out.point = leftCorner;
      return true;
    }
    if (side(right, m) < -0.1f) {
      out.point = rightCorner;
      return true;
    }
    out.point = m;
    const eNaviMesh* target = meshes[portal.targetMesh];
    // A landing point is given only when the two meshes share a mask bit. Otherwise linkKind stays
    // 0 and the portal's midpoint is a plain waypoint.
    if (target->bitMask & mesh->bitMask) {
      out.linkKind = 1;
      out.landing = target->edgeMidpoint(portal.targetTri, portal.targetEdge);
    }
    return true;
  }
  out.point = s;
  return false;
}
