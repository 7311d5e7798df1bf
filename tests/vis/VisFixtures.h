/*
 * Makes the geometry, views and current scene that visibility code needs, without level files or a
 * renderer. A Hull collects shared vertices and triangles through quad and rooms, and mesh then
 * copies them into a new eTriMesh, so later additions do not reach a mesh already made.
 * lookingAlong fills an eVisView whose matrices and planes describe the same frustum. CurrentScene
 * replaces the global current scene for as long as it lives and then puts the former one back.
 */
#pragma once
// Hulls and views for the visibility tests and benchmarks: rows of box rooms joined by square holes, and a
// perspective view looking along a direction.
#include <cmath>
#include <utility>
#include <vector>

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Scene.h"
#include "engine/vis/PortalVisibility.h"

namespace visfix {

// A room reaches from -300 to 300 in y and from 0 to 300 in z; the hole covers -100 to 100 and 50
// to 250, a square of 200. The hole must stay strictly inside the wall, or some of the wall pieces
// around it become empty or turn over.
constexpr float ROOM = 600;
constexpr float HALF_WIDTH = 300;
constexpr float HEIGHT = 300;
constexpr float HOLE = 100;
constexpr float HOLE_BOTTOM = 50;
constexpr float HOLE_TOP = 250;

struct Hull {
  std::vector<ePoint3> vertices;
  std::vector<uint16_t> indices;
  std::vector<ePoint4> colours;
  // Given to vertices added from now on, so set it before adding a part. vertices and colours
  // always grow together and share their index.
  ePoint4 colour{1, 1, 1, 1};

  // Reuses a vertex only when position and colour are exactly equal, so parts of different colour
  // do not share corners. The search is linear, and the 16-bit index limits a hull to 65536
  // vertices.
  uint16_t vertex(const ePoint3& p) {
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == p && colours[i] == colour) return uint16_t(i);
    vertices.push_back(p);
    colours.push_back(colour);
    return uint16_t(vertices.size() - 1);
  }
  void triangle(const ePoint3& a, const ePoint3& b, const ePoint3& c) {
    for (const ePoint3& p : {a, b, c}) indices.push_back(vertex(p));
  }
  // Two triangles facing along the normal.
  void quad(ePoint3 a, ePoint3 b, ePoint3 c, ePoint3 d, const ePoint3& normal) {
    // The corners must go round the quad but may do so either way. Swapping b and d reverses the
    // order to a, d, c, b, which turns both triangles towards the normal.
    if ((b - a).cross(c - a).dot(normal) < 0) std::swap(b, d);
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // Rooms side by side along x from x0, each ROOM long, the walls between them with a square hole when `holes`.
  void rooms(float x0, int count, bool holes = true) {
    const float y0 = -HALF_WIDTH, y1 = HALF_WIDTH;
    for (int r = 0; r < count; ++r) {
      const float a = x0 + ROOM * float(r), b = a + ROOM;
      quad({a, y0, 0}, {b, y0, 0}, {b, y1, 0}, {a, y1, 0}, {0, 0, 1});
      quad({a, y0, HEIGHT}, {b, y0, HEIGHT}, {b, y1, HEIGHT}, {a, y1, HEIGHT}, {0, 0, -1});
      quad({a, y0, 0}, {b, y0, 0}, {b, y0, HEIGHT}, {a, y0, HEIGHT}, {0, 1, 0});
      quad({a, y1, 0}, {b, y1, 0}, {b, y1, HEIGHT}, {a, y1, HEIGHT}, {0, -1, 0});
    }
    // count rooms have count + 1 walls. The first and the last are always closed, so the row has
    // no opening to the outside.
    for (int w = 0; w <= count; ++w) {
      const float x = x0 + ROOM * float(w);
      if (w == 0 || w == count || !holes) {
        quad({x, y0, 0}, {x, y1, 0}, {x, y1, HEIGHT}, {x, y0, HEIGHT}, {1, 0, 0});
        continue;
      }
      const float ys[4] = {-HALF_WIDTH, -HOLE, HOLE, HALF_WIDTH};
      const float zs[4] = {0, HOLE_BOTTOM, HOLE_TOP, HEIGHT};
      // The wall is cut into 3 by 3 fields at the hole's edges and the middle one is left out,
      // which leaves eight quads.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (i != 1 || j != 1)
            quad({x, ys[i], zs[j]}, {x, ys[i + 1], zs[j]}, {x, ys[i + 1], zs[j + 1]}, {x, ys[i], zs[j + 1]}, {1, 0, 0});
    }
  }

  eTriMesh* mesh(const char* name, bool withColours = false) const {
    // The new mesh is returned without an owner, so the caller has to attach it to a group or hold
    // it in an eRefPtr.
    auto* set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS | (withColours ? eGeoSet::HAS_COLOURS : 0));
    set->setNumVertices(int32_t(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) {
      set->positions()->set(int32_t(i), ePoint4{vertices[i].x, vertices[i].y, vertices[i].z, 1});
      if (withColours) set->colours()->set(int32_t(i), colours[i]);
    }
    eRefPtr<eIndexArray> list(new eIndexArray(int32_t(indices.size())));
    for (size_t i = 0; i < indices.size(); ++i) (*list)[int32_t(i)] = indices[i];
    set->setIndexArray(list.get());
    auto* m = new eTriMesh;
    m->setName(name);
    m->setGeoSet(set);
    return m;
  }
};

// A view from the eye along the direction (z up), 75 degrees high, aspect 4:3, as the observer builds it.
inline eVisView lookingAlong(const ePoint3& eye, const ePoint3& direction) {
  const ePoint3 f = direction.normalized();
  // A direction straight up or down makes this cross product zero and leaves no right axis, so it
  // must not be vertical.
  const ePoint3 r = f.cross(ePoint3{0, 0, 1}).normalized();
  const ePoint3 u = r.cross(f);
  eVisView v;
  v.eye = eye;
  v.view = eMatrix4::identity();
  // The third axis is -f, so the view looks down its negative z. The axes fill the columns and the
  // shift goes in row 3, which moves the eye to the origin for points written as row vectors.
  const ePoint3 axes[3] = {r, u, -f};
  for (int c = 0; c < 3; ++c) {
    v.view.at(0, c) = axes[c].x, v.view.at(1, c) = axes[c].y, v.view.at(2, c) = axes[c].z;
    v.view.at(3, c) = -axes[c].dot(eye);
  }
  const float half = 37.5f * float(M_PI) / 180, aspect = 4.0f / 3.0f;
  // b is the half angle across, from the one upwards and the aspect: tan 37.5° is about 0.767,
  // times 4/3 about 1.023, so b is near 45.7°.
  const float t = std::tan(half), b = std::atan(aspect * t), nearZ = 32, farZ = 220000;
  v.projection = eMatrix4{};
  for (float& x : v.projection.m) x = 0;
  v.projection.at(0, 0) = 1 / (aspect * t);
  v.projection.at(1, 1) = 1 / t;
  // Depth runs from -1 to 1: a point at z = -32 gets z = -32 and w = 32, thus -1, and one at the
  // far distance gets 1.
  v.projection.at(2, 2) = -(farZ + nearZ) / (farZ - nearZ);
  v.projection.at(2, 3) = -1;
  v.projection.at(3, 2) = -2 * farZ * nearZ / (farZ - nearZ);
  // The planes are in view space with their normals pointing inwards, so a visible point gives a
  // positive value in all six. The order is bottom, top, left, right, near, far.
  v.planes[0] = {0, std::cos(half), -std::sin(half), 0};
  v.planes[1] = {0, -std::cos(half), -std::sin(half), 0};
  v.planes[2] = {std::cos(b), 0, -std::sin(b), 0};
  v.planes[3] = {-std::cos(b), 0, -std::sin(b), 0};
  v.planes[4] = {0, 0, -1, -nearZ};
  v.planes[5] = {0, 0, 1, farZ};
  return v;
}

// A scene made current for the test's life.
struct CurrentScene {
  eRefPtr<eScene> scene{new eScene};
  // Read before the constructor's body sets the new scene, so it keeps the one to go back to.
  eScene* previous = eScene::current();
  CurrentScene() {
    scene->setName("$");
    eScene::setCurrent(scene.get());
  }
  ~CurrentScene() { eScene::setCurrent(previous); }
};

}  // namespace visfix
