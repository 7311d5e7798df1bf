/*
 * Builds the cell and portal graph of the current scene from its hull meshes and writes it into
 * the scene's records. buildVis3_buildGraph takes the source meshes out of the scene, cleans the
 * hull into an eVisMesh, and lets one eVisBuild trace portals round open edges, flood faces into
 * surfaces, join surfaces at junctions and grow cells from surface sides. These stages hand their
 * results on in shared arrays and refer to them by index, so each needs the ones before it and
 * nothing may be reordered in between. Occluders and exclusions come after the records are
 * written, because they set mask bits on the finished portals.
 */
#include "engine/vis/buildVis3.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"
#include "engine/scene/sceneActions.h"
#include "engine/vis/VisMesh.h"

namespace {
constexpr const char* HULL_PREFIX = "visibility";
constexpr const char* EXCLUDE_PREFIX = "visibility.exclude";
constexpr int PORTAL_CORNERS = 4;
// Tracing an opening stops at this many vertices.
constexpr int MAX_TRACED_VERTICES = 5;
// Faces met along an opening join its face list when their normals are this close to the first face's.
constexpr float PORTAL_FACE_PARALLEL = 0.95f;
// An edge closing a portal across a wall lies this close to the portal's plane and no further to its outer side.
constexpr float PORTAL_PLANE_DISTANCE = 10.0f;
constexpr float PORTAL_SIDE_SLACK = 1.0f;
// Above any cosine, so the first edge that qualifies replaces it.
constexpr float NO_CANDIDATE = 1000.0f;
// The walk round a cell turns onto the neighbour that folds back most, never onto one facing it nearly exactly.
constexpr float GROW_START = 7.0f;
constexpr float GROW_OPPOSITE = -0.95f;
constexpr float COLOUR_TOLERANCE = 0.1f;
constexpr float NON_CONVEX_RADIUS_SCALE = 1.5707964f;
const ePoint3 OCCLUDER_COLOUR{1, 0, 0};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ePoint3 p3(const ePoint4& p) { return {p.x, p.y, p.z}; }
ePoint3 normal(const ePoint4& p) { return {p.x, p.y, p.z}; }

// Takes the first open edge in the vertex's list, visited or not; -1 sends extractPortals to the
// search for a closing edge.
int findOpenEdgeExpect(const eVisMesh& mesh, int vertex, int current) {
  const eVisVertex& v = mesh.vertices[vertex];
  for (int i = 0; i < v.edgeCount; ++i)
    if (v.edges[i] != current && mesh.edges[v.edges[i]].kind == OPEN) return v.edges[i];
  return -1;
}

// Looks for the edge that continues an opening where no open edge does, such as across a wall.
// Candidates are measured in a frame at vertex a: x along the edge just walked, y towards the wall
// beside the opening, z off the portal's plane.
int findHiddenEdgeThatLiesOnPlaneAndCanFormConvexPortal(eVisMesh& mesh, int current, int a, const ePoint4& plane) {
  const ePoint3 n = normal(plane);
  const ePoint3 P = mesh.position(mesh.otherEnd(current, a));
  const ePoint3 Q = mesh.position(a);
  const ePoint3 d = (Q - P).normalized();
  const ePoint3 s = d.cross(n);
  float best = NO_CANDIDATE;
  int result = -1;
  const eVisVertex& v = mesh.vertices[a];
  for (int i = 0; i < v.edgeCount; ++i) {
    const int e = v.edges[i];
    if (e == current) continue;
    const ePoint3 r = mesh.position(mesh.otherEnd(e, a)) - Q;
    ePoint3 local{r.dot(d), r.dot(s), r.dot(n)};
    if (!(std::fabs(local.z) < PORTAL_PLANE_DISTANCE && local.y <= PORTAL_SIDE_SLACK)) continue;
    // The cosine of the turn: an edge straight on gives 1, a right angle 0, and the smallest wins,
    // which is the sharpest turn.
    const float c = local.normalized().x;
    if (c < best) best = c, result = e;
  }
  if (result >= 0) {
    eVisEdge& edge = mesh.edges[result];
    if (edge.kind != HIDDEN && edge.kind != CORNER && edge.kind != MULTI)
      eWarning("portal extraction: Edge of type HIDDEN/CORNER/MULTI expected, got %i (%s).", edge.kind,
               visEdgeKindName(edge.kind));
    // As DUMMY the edge stops relabel from flooding across it and gets no junction in
    // buildJunctions, so the portal's line does not count as a wall corner. An edge that an
    // earlier portal already made DUMMY is still used, with the warning.
    edge.kind = DUMMY;
  }
  return result;
}

bool colourMatches(const ePoint4& c, const ePoint3& colour) {
  return std::fabs(c.x - colour.x) < COLOUR_TOLERANCE && std::fabs(c.y - colour.y) < COLOUR_TOLERANCE &&
         std::fabs(c.z - colour.z) < COLOUR_TOLERANCE;
}

void rebuildBoxTree(eGeoSet* set) {
  set->setAABBTree(nullptr);
  set->buildAABBTree();
}

// How much longer the way from a to b gets by passing p: 0 on the segment; for a = (0,0,0), b =
// (4,0,0) and p = (0,3,0) it is 3 + 5 - 4 = 4.
float detour(const ePoint3& p, const ePoint3& a, const ePoint3& b) { return p.distance(a) + p.distance(b) - a.distance(b); }

eVisTriple triple(const ePoint3& p) { return eVisTriple{{p.x, p.y, p.z}}; }
}  // namespace

// ---------------------------------------------------------------------------------------------- source meshes

eRefPtr<eTriMesh> gatherMeshesByPrefix(eScene* scene, const char* prefix) {
  // Moves the matching meshes out of the scene and merges them into one in world space; null when
  // no node matches.
  eArray<eNode*> nodes;
  collectNodesByNameStartsWith(nodes, scene, prefix, eTriMesh::staticTypeInfo());
  eRefPtr<eTriMesh> result;
  for (int i = nodes.count() - 1; i >= 0; --i) {
    eRefPtr<eTriMesh> mesh(static_cast<eTriMesh*>(nodes[i]));
    // Must come before detach, while the parents' transforms still apply; merged geometry also
    // needs one common space.
    mesh->transformToWorld();
    mesh->detach();
    if (!result)
      result = mesh;
    else if (result->geoSet() && mesh->geoSet())
      result->geoSet()->merge(*mesh->geoSet());
  }
  return result;
}

// Moves the triangles of one colour out of the mesh into a clone, which it returns. On null the
// mesh keeps its triangles, though its geoset may have been destripified.
eRefPtr<eTriMesh> splitMeshByColour(eTriMesh* mesh, const ePoint3& colour) {
  eGeoSet* set = mesh->geoSet();
  if (!set) return nullptr;
  set->destripify();
  const eColourArray* colours = set->colours();
  if (!colours || !set->isIndexed()) return nullptr;
  eArray<uint16_t> inside, outside;
  const eIndexArray& idx = *set->indices();
  for (int t = 0; t + 2 < idx.count(); t += 3) {
    bool match = true;
    for (int k = 0; k < 3 && match; ++k) {
      const ePoint4& c = (*colours)[idx[t + k]];
      printf("color = %g %g %g %g\n", c.x, c.y, c.z, c.w);
      // All three corners must match: a triangle with two red corners and one black stays whole in
      // the source mesh.
      match = colourMatches(c, colour);
    }
    for (int k = 0; k < 3; ++k) (match ? inside : outside).append(idx[t + k]);
  }
  if (inside.isEmpty()) return nullptr;
  auto toIndices = [](const eArray<uint16_t>& list) {
    eRefPtr<eIndexArray> out(new eIndexArray(list.count()));
    for (int i = 0; i < list.count(); ++i) (*out)[i] = list[i];
    return out;
  };
  Cloner cloner;
  eRefPtr<eTriMesh> clone(cloner.cloneAs(mesh));
  eRefPtr<eGeoSet> cloneSet(cloner.cloneAs(set));
  // The clone needs a geoset of its own, because from here on the two meshes hold different index
  // lists over the same kind of vertices.
  clone->setGeoSet(cloneSet.get());
  cloneSet->setIndexArray(toIndices(inside).get());
  rebuildBoxTree(cloneSet.get());
  clone->invalidateBoxBound();
  // When every triangle matched, this leaves the source mesh with an empty index list.
  set->setIndexArray(toIndices(outside).get());
  mesh->invalidateBoxBound();
  return clone;
}

// ---------------------------------------------------------------------------------------------- portals

void eVisBuild::extractPortals(eVisMesh& mesh) {
  // Each open edge not yet visited starts a trace round its opening. The edges passed are marked,
  // so that one opening does not start a second trace from another of its sides.
  for (eVisEdge& e : mesh.edges) e.visited = 0;
  for (int e = 0; e < mesh.edges.count(); ++e) {
    if (mesh.edges[e].kind != OPEN || mesh.edges[e].visited) continue;
    mesh.edges[e].visited = 1;
    Portal portal;
    const eVisEdge& first = mesh.edges[e];
    // Vertices are stored in the order of the trace, so in a finished portal corners 0 and 2, and
    // 1 and 3, are opposite; nearestPortal relies on that.
    portal.vertices.append(first.v[0]);
    portal.vertices.append(first.v[1]);
    portal.faces.append(first.faces[0]);
    int vertex = first.v[1];
    int current = e;
    ePoint4 plane = mesh.facePlane(first.faces[0]);
    const eVisFace& face = mesh.faces[first.faces[0]];
    // Turns the plane so that the walking direction crossed with its normal points into the first
    // face, away from the opening. For a face (0,0,0), (1,0,0), (0,1,0) whose first edge is walked
    // along +x, the normal +z becomes -z, and +x cross -z is +y, towards the third corner.
    for (int k = 0; k < 3; ++k)
      if (face.e[k] == e && face.v[k] == first.v[0]) plane = -plane;
    bool abandoned = false;
    for (;;) {
      int next = findOpenEdgeExpect(mesh, vertex, current);
      // These faces are later forced into one surface, so a face that merely touches the opening
      // must stay out: a floor at right angles gives 0. The sign is ignored, since winding may
      // differ.
      if (next >= 0 && std::fabs(normal(mesh.facePlane(mesh.edges[next].faces[0])).dot(normal(plane))) >= PORTAL_FACE_PARALLEL)
        portal.faces.append(mesh.edges[next].faces[0]);
      if (next < 0) {
        next = findHiddenEdgeThatLiesOnPlaneAndCanFormConvexPortal(mesh, current, vertex, plane);
        if (next < 0) {
          printf("WARNING: buildVis3: both findOpenEdgeExpect & findHiddenEdgeThatLiesOnPlaneAndCanFormConvexPortal: "
                 "silently skiping this portal...\n");
          abandoned = true;
          break;
        }
      }
      mesh.edges[next].visited = 1;
      vertex = mesh.otherEnd(next, vertex);
      current = next;
      // A quad starts with two vertices, gains two more and closes here with four; a triangle
      // closes with three.
      if (vertex == portal.vertices[0]) break;
      portal.vertices.append(uint16_t(vertex));
      // Bounds the trace: five vertices already rule the portal out.
      if (portal.vertices.count() == MAX_TRACED_VERTICES) break;
    }
    if (abandoned) continue;
    if (portal.vertices.count() == PORTAL_CORNERS) {
      portals.append(portal);
    } else {
      const ePoint3 p = mesh.position(portal.vertices[0]);
      eWarning("Portal ma %i werteksy(ów).\nTylko 4-ro werteksowe portale są obsługiwane.\nTen portal nie zostanie "
               "użyty w grze.\nPierwszy werteks ma położenie: $.position = [%6.2f,%6.2f,%6.2f]",
               portal.vertices.count(), p.x, p.y, p.z);
    }
  }
}

// ---------------------------------------------------------------------------------------------- surfaces and cells

void eVisBuild::relabel(const eVisMesh& mesh, int face, uint16_t from, uint16_t to) {
  // Without this the flood would not end, since a relabelled face would still match from and be
  // pushed again.
  if (from == to) return;
  eArray<int>& stack = m_relabelStack;
  stack.clear();
  stack.append(face);
  while (!stack.isEmpty()) {
    const int f = stack.last();
    stack.pop();
    // Two neighbours can push the same face before it is reached; the second time it already
    // carries the new label.
    if (faceSurface[f] != from) continue;
    faceSurface[f] = to;
    for (uint16_t e : mesh.faces[f].e) {
      const eVisEdge& edge = mesh.edges[e];
      // HIDDEN edges have exactly two faces, so the one on the far side is well defined. Other
      // kinds bound the surface.
      if (edge.kind != HIDDEN) continue;
      const int other = edge.faces[0] == f ? edge.faces[1] : edge.faces[0];
      if (faceSurface[other] == from) stack.append(other);
    }
  }
}

// Numbers the surfaces, portals first, so that the wall pieces round one opening share a number
// even where no hidden edge joins them. Returns how many numbers were handed out; merging can
// leave some without faces.
int eVisBuild::assignSurfaces(eVisMesh& mesh) {
  faceSurface.clear();
  for (int f = 0; f < mesh.faces.count(); ++f) faceSurface.append(VIS_NONE);
  int next = 0;
  for (Portal& portal : portals) {
    uint16_t label = uint16_t(next);
    for (int i = 0; i < portal.faces.count(); ++i) {
      const int f = portal.faces[i];
      // A face already in a lower surface pulls the whole portal there, and the restart relabels
      // the faces done so far. With next = 2 and the second face in surface 0, the first face gets
      // 2, then 0. VIS_NONE is the largest number, so an unlabelled face does not trigger this.
      if (faceSurface[f] < label) {
        label = faceSurface[f];
        i = -1;
        continue;
      }
      relabel(mesh, f, faceSurface[f], label);
    }
    portal.surface = label;
    // A label taken over from an earlier surface leaves next free for the following portal.
    if (label == next) ++next;
  }
  for (int f = 0; f < mesh.faces.count(); ++f)
    if (faceSurface[f] == VIS_NONE) {
      // Keeps the numbers below VIS_NONE, which marks a face without a surface.
      if (next >= E_MAX_VIS_ELEMENTS)
        eFatal("buildVis3: more surfaces than E_MAX_VIS_ELEMENTS=%i.", E_MAX_VIS_ELEMENTS);
      relabel(mesh, f, VIS_NONE, uint16_t(next++));
    }
  return next;
}

void eVisBuild::buildSurfaces(eVisMesh& mesh, int count) {
  for (int i = 0; i < count; ++i) surfaces.append(Surface());
  for (int f = 0; f < mesh.faces.count(); ++f) {
    Surface& s = surfaces[faceSurface[f]];
    for (uint16_t v : mesh.faces[f].v) s.box.addPoint(mesh.position(v));
    // The first face stands for the whole surface; a later face can differ slightly, as hidden
    // edges allow a small change of normal.
    if (s.firstFace < 0) s.plane = mesh.facePlane(f), s.firstFace = f;
  }
  // The middle of the box, not of the area; grow uses it to decide on which side of another
  // surface this one lies.
  for (Surface& s : surfaces) s.centre = (s.box.min + s.box.max) * 0.5f;
}

// Makes one junction for each distinct set of surfaces meeting at an edge, so two walls that meet
// along several edge pieces share a single junction.
void eVisBuild::buildJunctions(eVisMesh& mesh) {
  // The junctions by their smallest surface: the last one made, and for each the one made before it (-1 ends).
  std::vector<int32_t> lastFrom(size_t(surfaces.count()), -1);
  std::vector<int32_t> previousFrom;
  int emptyJunction = -1;
  for (const eVisEdge& e : mesh.edges) {
    if (e.kind != CORNER && e.kind != MULTI) continue;
    uint16_t set[E_MAX_VIS_EDGE_INCIDENT_TRIS];
    int count = 0;
    for (int i = 0; i < e.faceCount; ++i) {
      const uint16_t s = faceSurface[e.faces[i]];
      if (std::find(set, set + count, s) == set + count) set[count++] = s;
    }
    // Sorted, so the order of an edge's faces does not matter: surfaces 7, 3, 7 become {3, 7},
    // looked up and chained under 3.
    for (int i = 1; i < count; ++i)
      for (int j = i; j > 0 && set[j - 1] > set[j]; --j) std::swap(set[j - 1], set[j]);
    const size_t first = count ? set[0] : 0;
    bool known = false;
    if (count)
      for (int j = lastFrom[first]; j >= 0 && !known; j = previousFrom[size_t(j)])
        known = junctions[j].count() == count && std::equal(set, set + count, junctions[j].begin());
    if (known || (!count && emptyJunction >= 0)) continue;
    if (junctions.count() >= E_MAX_VIS_ELEMENTS)
      eFatal("buildVis3: more cell-edges than E_MAX_VIS_ELEMENTS=%i.", E_MAX_VIS_ELEMENTS);
    eArray<uint16_t> list;
    list.setCapacity(count);
    for (int i = 0; i < count; ++i) list.append(set[i]);
    junctions.append(list);
    const int number = junctions.count() - 1;
    previousFrom.push_back(count ? lastFrom[first] : -1);
    if (count)
      lastFrom[first] = number;
    else
      emptyJunction = number;
    // The link back from surface to junction is what grow and the closed test in buildCells
    // follow.
    for (int i = 0; i < count; ++i) surfaces[set[i]].junctions.append(uint16_t(number));
  }
}

// Collects the sides of surfaces that enclose one cell, starting from the given side. A stack of
// frames replaces recursion; each frame remembers the next junction to cross, and -1 marks one not
// yet entered.
void eVisBuild::grow(int surface, int side, int cell, eArray<Member>& members, eArray<int32_t>& visited,
                     int32_t stamp) {
  using Frame = GrowFrame;
  eArray<Frame>& stack = m_growStack;
  stack.clear();
  stack.append(Frame{surface, side, -1});
  while (!stack.isEmpty()) {
    Frame& f = stack.last();
    Surface& r = surfaces[f.surface];
    if (f.junction < 0) {
      // A surface joins a candidate at most once, with one side, and a side that another cell owns
      // is not taken from it.
      if (visited[f.surface] == stamp || r.cell[f.side] >= 0) {
        visited[f.surface] = stamp;
        stack.pop();
        continue;
      }
      visited[f.surface] = stamp;
      r.cell[f.side] = cell;
      members.append(Member{f.surface, f.side});
      f.junction = 0;
    }
    if (f.junction >= r.junctions.count()) {
      stack.pop();
      continue;
    }
    const ePoint3 C = r.centre;
    const ePoint4 plane = r.orientedPlane(f.side);
    const ePoint3 N = normal(plane);
    // The counter moves on before a neighbour is pushed, so the frame resumes at the next junction
    // when it comes back to the top.
    const eArray<uint16_t>& junction = junctions[r.junctions[f.junction++]];
    float best = GROW_START;
    int chosen = -1, chosenSide = 0;
    for (uint16_t t : junction) {
      if (t == f.surface) continue;
      const Surface& s = surfaces[t];
      // A neighbour must lie in front of the current side; one behind it belongs to the space
      // beyond the wall.
      if (!(planeDistance(plane, s.centre) > 0)) continue;
      const int facing = planeDistance(s.plane, C) < 0 ? 0 : 1;
      const float a = normal(s.orientedPlane(facing)).dot(N);
      // Where several walls meet, the one that folds back most closes off the nearest space: of
      // dots 0 and 0.7 the first is chosen, while -0.98 is passed over as nearly facing.
      if (a > GROW_OPPOSITE && a < best) best = a, chosen = t, chosenSide = facing;
    }
    // The append may move the stack's storage, so neither f nor anything read through it may be
    // used after this.
    if (chosen >= 0) stack.append(Frame{chosen, chosenSide, -1});
  }
}

// Tries each side of each surface that has no cell yet as the start of one, and keeps the
// candidate if it closes.
void eVisBuild::buildCells() {
  // A surface is visited by the candidate whose stamp it holds; the junction counts are cleared after each
  // candidate where it counted, so a candidate costs its own size.
  eArray<int32_t> visited;
  // Stamps start at 1, so 0 means not visited by any candidate.
  for (int i = 0; i < surfaces.count(); ++i) visited.append(0);
  int32_t stamp = 0;
  eArray<int32_t> listed;
  for (int k = 0; k < junctions.count(); ++k) listed.append(0);
  eArray<Member> members;
  for (int i = 0; i < surfaces.count(); ++i)
    for (int j = 0; j < 2; ++j) {
      if (surfaces[i].cell[j] >= 0) continue;
      // grow writes this number into the sides before the cell is accepted; it becomes real when
      // the members are appended.
      const int cell = cells.count();
      members.clear();
      grow(i, j, cell, members, visited, ++stamp);
      // Closed: no junction is listed by exactly one member.
      for (const Member& m : members)
        for (uint16_t k : surfaces[m.surface].junctions) ++listed[k];
      bool closed = true;
      for (const Member& m : members)
        for (uint16_t k : surfaces[m.surface].junctions) closed = closed && listed[k] != 1;
      for (const Member& m : members)
        for (uint16_t k : surfaces[m.surface].junctions) listed[k] = 0;
      // A rejected candidate gives its sides back for later starts. The outer side of a plain box
      // ends here: its neighbours lie behind it, so it stays alone.
      if (members.count() < 2 || !closed) {
        for (const Member& m : members) surfaces[m.surface].cell[m.side] = -1;
        continue;
      }
      cells.append(members);
    }
}

void eVisBuild::printStatistics(const eVisMesh& mesh) const {
  consoleColorWhite();
  printf("buildVis3: source: %i verts + %i edges + %itris.", mesh.vertices.count(), mesh.edges.count(),
         mesh.faces.count());
  consoleColorDefault();
  printf("\n");
  consoleColorWhite();
  printf("buildVis3: cell-portal-graph: %i cells, %i portals (%i cell-edges, %i cell-surfs).", cells.count(),
         portals.count(), junctions.count(), surfaces.count());
  consoleColorDefault();
  printf("\n");
}

// ---------------------------------------------------------------------------------------------- scene records

void eVisBuild::writeCellsAndPortals(eScene* scene, const eVisMesh& mesh) const {
  eArray<eVisGroup>& cellRecords = scene->visGroupRecords();
  eArray<eVisNode>& portalRecords = scene->visNodeRecords();
  // The build counts its cells from 0, while the scene may already hold some, so numbers are
  // shifted by this.
  const int firstCell = cellRecords.count();
  for (const eArray<Member>& members : cells) {
    eVisGroup group;
    group.id = 0;
    eConvexVolume volume;
    // The cell is the space in front of all its members' planes, which describes it correctly if
    // it is convex; checkConvexity tests that later.
    for (const Member& m : members) volume.planes.append(surfaces[m.surface].orientedPlane(m.side));
    group.volumes.volumes.append(volume);
    cellRecords.append(group);
  }
  for (const Portal& portal : portals) {
    // Read through the face, not portal.surface: a later portal's merge can renumber the faces but
    // leaves that field as it was.
    const Surface& s = surfaces[faceSurface[portal.faces[0]]];
    // A portal joins the cells on the two sides of its surface; with a cell on one side alone it
    // leads nowhere and gets no record.
    if (s.cell[0] < 0 || s.cell[1] < 0) continue;
    eVisNode node;
    node.first = uint8_t(firstCell + s.cell[0]);
    node.second = uint8_t(firstCell + s.cell[1]);
    for (int k = 0; k < PORTAL_CORNERS; ++k) node.corners[k] = mesh.position(portal.vertices[k]);
    portalRecords.append(node);
    const uint8_t number = uint8_t(portalRecords.count() - 1);
    cellRecords[node.first].members.append(number);
    cellRecords[node.second].members.append(number);
  }
  // Counts all records of the scene, including those present before this build.
  if (cellRecords.count() > MAX_VIS_CELLS)
    eFatal("Nie można zbudować listy widoczności,\nponieważ scena jest podzielona aż na %i STREF.\nDopuszczalne maksimum "
           "to %i STREF.",
           cellRecords.count(), MAX_VIS_CELLS);
  if (portalRecords.count() > MAX_PORTALS)
    eFatal("Nie można zbudować listy widoczności,\nponieważ scena używa aż %i PORTALI.\nDopuszczalne maksimum to %i "
           "PORTALI.",
           portalRecords.count(), MAX_PORTALS);
}

// Warns of cells that are not convex and returns their number. The scene's marker is placed round
// the first one.
int eVisBuild::checkConvexity(eScene* scene, const eVisMesh& mesh) const {
  eSphere& marker = scene->nonConvexMarker();
  // Stays negative when no such cell is found.
  marker.radius = -1;
  int nonConvex = 0;
  // The faces of surface s are facesOf[firstFace[s] .. firstFace[s + 1]), in order.
  std::vector<int> firstFace(size_t(surfaces.count()) + 1, 0), facesOf(size_t(mesh.faces.count()));
  // A counting sort: faces on surfaces 0, 1, 0 give counts 0, 2, 1, summed to starts 0, 2, 3, and
  // facesOf becomes 0, 2, 1.
  for (int f = 0; f < mesh.faces.count(); ++f) ++firstFace[size_t(faceSurface[f]) + 1];
  for (size_t s = 1; s < firstFace.size(); ++s) firstFace[s] += firstFace[s - 1];
  {
    // Works on a copy, because filling moves each start forward and the originals are still needed
    // as ranges.
    std::vector<int> next(firstFace.begin(), firstFace.end() - 1);
    for (int f = 0; f < mesh.faces.count(); ++f) facesOf[size_t(next[faceSurface[f]]++)] = f;
  }
  // The corners of a cell's walls, each once: a vertex stamped with the cell's number is already listed.
  std::vector<int> listedBy(size_t(mesh.vertices.count()), -1);
  std::vector<ePoint3> corners;
  for (int c = 0; c < cells.count(); ++c) {
    const eArray<Member>& members = cells[c];
    corners.clear();
    for (const Member& m : members)
      for (int i = firstFace[size_t(m.surface)]; i < firstFace[size_t(m.surface) + 1]; ++i)
        for (uint16_t v : mesh.faces[facesOf[size_t(i)]].v)
          if (listedBy[v] != c) listedBy[v] = c, corners.push_back(mesh.position(v));
    bool convex = true;
    for (int i = 0; i < members.count() && convex; ++i) {
      const ePoint4 plane = surfaces[members[i].surface].orientedPlane(members[i].side);
      // One corner further behind a wall's plane than the tolerance is enough, as at the inner
      // corner of an L-shaped room.
      for (const ePoint3& p : corners)
        if (planeDistance(plane, p) < -CONVEX_TOLERANCE) {
          convex = false;
          break;
        }
    }
    if (convex) continue;
    if (nonConvex++ == 0) {
      eBox3 box = eBox3::empty();
      for (const Member& m : members) box.addPoint(surfaces[m.surface].centre);
      const ePoint3 middle = box.getCenter();
      float far = 0;
      for (const Member& m : members) far = std::max(far, middle.distance(surfaces[m.surface].centre));
      marker.centre = middle;
      marker.radius = NON_CONVEX_RADIUS_SCALE * far;
    }
  }
  if (nonConvex)
    eWarning("Algorytm budowania widoczności napotkał %i celkę/celki, która/które nie są wypukłe.\nNp. jedno z nich ma "
             "środek $.position = [%6.1f,%6.1f,%6.1f]\nZawsze możesz postawić obiekt w tym miejscu, żeby się "
             "dowiedzieć, gdzie to jest.\nScena zostanie zapisana, ale tylko dlatego, abyś mógł to uruchomić w grze i "
             "zobaczyć, gdzie to się znajduje.\n\nNIE WOLNO Ci oddać tego levelu w tym stanie do Systemu Kontroli "
             "Wersji.\n",
             nonConvex, marker.centre.x, marker.centre.y, marker.centre.z);
  return nonConvex;
}

// Traces between the portals' centres to set mask bits, then stores the occluder's edges and
// triangles in the scene. The portal records must be complete first.
void applyOccluders(eScene* scene, eTriMesh* occluder) {
  if (!occluder) return;
  occluder->setCachedTransform(scene);
  // The detached occluder is traced whatever groups its source mesh collided with.
  occluder->setCollisionMask(0);
  eArray<eVisNode>& portals = scene->visNodeRecords();
  for (int i = 0; i < portals.count(); ++i)
    for (int j = i + 1; j < portals.count(); ++j) {
      eClosestDistanceTracer tracer(OCCLUDER_TRACE_EXCLUDE_MASK);
      if (tracer.traceHitInNode(occluder, portals[i].centre(), portals[j].centre())) continue;
      // Set on both, because a walk can meet the pair in either order and adds the mask of each
      // portal it passes to its exclusions.
      portals[i].setMaskBit(j);
      portals[j].setMaskBit(i);
    }
  // Comes after the tracing, since build welds and splits the geoset in place.
  eVisMesh mesh;
  mesh.build(occluder);
  mesh.classifyEdges();
  for (const eVisEdge& e : mesh.edges) {
    // Leaves out the lines inside flat areas: a quad of two triangles yields its four sides, not
    // the diagonal. Each edge adds two points.
    if (e.kind == HIDDEN) continue;
    scene->occluderLines().append(triple(mesh.position(e.v[0])));
    scene->occluderLines().append(triple(mesh.position(e.v[1])));
  }
  for (const eVisFace& f : mesh.faces)
    for (uint16_t v : f.v) scene->occluderTriangles().append(triple(mesh.position(v)));
}

// Returns the portal with the smallest value, the lower index on a tie, or -1 when there are none.
int nearestPortal(eScene* scene, const ePoint3& p) {
  const eArray<eVisNode>& portals = scene->visNodeRecords();
  int best = -1;
  float bestValue = 0;
  for (int i = 0; i < portals.count(); ++i) {
    const ePoint3* c = portals[i].corners;
    // The detours over both diagonals: 0 where they cross and growing away from there. For a
    // square of side 2 the centre gives 0 and a corner about 1.17.
    const float value = detour(p, c[0], c[2]) + detour(p, c[1], c[3]);
    if (best < 0 || value < bestValue) best = i, bestValue = value;
  }
  return best;
}

// Each triangle side links the portals nearest to its two ends, and linked portals exclude each
// other in the walk.
void applyExclusions(eScene* scene, eTriMesh* exclude) {
  if (!exclude || !exclude->geoSet()) return;
  eGeoSet* set = exclude->geoSet();
  set->destripify();
  const e3fXArray* positions = set->positions();
  if (!positions) return;
  eArray<eVisNode>& portals = scene->visNodeRecords();
  for (int t = 0; 3 * t + 2 < set->entryCount(); ++t)
    for (int k = 0; k < 3; ++k) {
      const int a = nearestPortal(scene, p3((*positions)[set->vertexAt(3 * t + k)]));
      const int b = nearestPortal(scene, p3((*positions)[set->vertexAt(3 * t + (k + 1) % 3)]));
      // Corners nearest to portals 3, 3 and 5 skip the first pair and link 3 with 5; the third
      // side repeats that without effect. The test also keeps a portal from excluding itself.
      if (a < 0 || b < 0 || a == b) continue;
      portals[a].setMaskBit(b);
      portals[b].setMaskBit(a);
    }
}

// ---------------------------------------------------------------------------------------------- the pass

void buildVis3_buildGraph() {
  const auto start = std::chrono::steady_clock::now();
  eScene* scene = eScene::current();
  if (!scene) return;
  // Must be gathered first: these names also begin with HULL_PREFIX, and once detached they can no
  // longer be merged into the hull.
  eRefPtr<eTriMesh> exclude = gatherMeshesByPrefix(scene, EXCLUDE_PREFIX);
  eRefPtr<eTriMesh> hull = gatherMeshesByPrefix(scene, HULL_PREFIX);
  if (!hull) return;
  eVisBuild build;
  eVisMesh mesh;
  // Ends the persistent mode when the scope is left, so begin and end stay paired.
  struct PersistentShapes {
    PersistentShapes() { theTrash.beginPersistentShapes(); }
    ~PersistentShapes() { theTrash.endPersistentShapes(); }
  };
  // Has to happen before the hull is built, or the occluder's faces would become walls of cells.
  eRefPtr<eTriMesh> occluder = splitMeshByColour(hull.get(), OCCLUDER_COLOUR);
  {
    PersistentShapes shapes;
    mesh.build(hull.get());
    mesh.classifyEdges();
    // Runs before the surfaces are assigned, because it turns closing edges into DUMMY and lists
    // the faces each portal must unite.
    build.extractPortals(mesh);
    const int count = build.assignSurfaces(mesh);
    build.buildSurfaces(mesh, count);
    build.buildJunctions(mesh);
    build.buildCells();
    build.printStatistics(mesh);
    build.writeCellsAndPortals(scene, mesh);
    applyOccluders(scene, occluder.get());
    applyExclusions(scene, exclude.get());
  }
  // Runs after the records are written, so cells that fail the test are in the scene all the same,
  // together with the marker that shows where to look.
  build.checkConvexity(scene, mesh);
  consoleColorLightGreen();
  printf("buildVis3_buildGraph: %6.2f s\n", secondsSince(start));
  consoleColorDefault();
}
