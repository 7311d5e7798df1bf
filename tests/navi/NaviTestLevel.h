#pragma once
// A level made of "naviMesh" source meshes in a current scene, generated into navigation meshes by the world's
// generation driver, as the level pipeline does when the file layer asks for a rebuild.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/navi/NaviWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

// Places a transform as a scene update would: local position and world SRP.
inline void placeAt(eTransform* node, const ePoint3& p) {
  node->setPositionXYZ(p.x, p.y, p.z);
  node->computeWorldSRP();
}

struct NaviSourceTri {
  int a, b, c;
};

// Owns a current scene; the world is emptied before and after.
class NaviTestLevel {
 public:
  NaviTestLevel() : scene(new eScene) {
    theNaviWorld().clearMeshes();
    theNaviWorld()._numNaviTables = 1;
    theNaviWorld().restart();
    eScene::setCurrent(scene.get());
  }
  ~NaviTestLevel() {
    theNaviWorld().clearMeshes();
    theNaviWorld()._numNaviTables = 1;
    theNaviWorld().restart();
    eFS::setRebuildBuiltFiles(false);
    eScene::setCurrent(nullptr);
  }
  NaviTestLevel(const NaviTestLevel&) = delete;
  NaviTestLevel& operator=(const NaviTestLevel&) = delete;

  // A source mesh of the given surface kind under the scene.
  eTriMesh* addSource(const char* name, const std::vector<ePoint3>& points, const std::vector<NaviSourceTri>& tris,
                      uint8_t kind = 0) {
    auto* set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS);
    set->setNumVertices(int32_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
      set->positions()->set(int32_t(i), {points[i].x, points[i].y, points[i].z, 1});
    set->setNumTriangles(int32_t(tris.size()));
    for (size_t i = 0; i < tris.size(); ++i) {
      set->indices()->set(int32_t(3 * i), uint16_t(tris[i].a));
      set->indices()->set(int32_t(3 * i + 1), uint16_t(tris[i].b));
      set->indices()->set(int32_t(3 * i + 2), uint16_t(tris[i].c));
    }
    eRefPtr<eMaterial> material;
    if (kind) {
      material = new eMaterial;
      eSurfaceProps surface;
      surface.word = kind;
      material->setSurface(surface);
    }
    eBox3 box = eBox3::empty();
    for (const ePoint3& p : points) box.addPoint(p);
    box.max.z += 1;
    auto* mesh = new eTriMesh(name, scene.get(), material.get(), box);
    mesh->setGeoSet(set);
    return mesh;
  }

  // A flat grid of cells x cells squares of the given size from the origin, without the listed cells
  // (column + row * cells).
  eTriMesh* addGrid(const char* name, int cells, float size, std::initializer_list<int> holes = {}, uint8_t kind = 0,
                    float z = 0) {
    std::vector<ePoint3> points;
    std::vector<NaviSourceTri> tris;
    const int side = cells + 1;
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) points.push_back({size * float(c), size * float(r), z});
    for (int r = 0; r < cells; ++r)
      for (int c = 0; c < cells; ++c) {
        bool hole = false;
        for (int h : holes) hole = hole || h == c + r * cells;
        if (hole) continue;
        const int a = r * side + c;
        tris.push_back({a, a + 1, a + side + 1});
        tris.push_back({a, a + side + 1, a + side});
      }
    return addSource(name, points, tris, kind);
  }

  // Runs the level pipeline's entry with rebuilding on; the console output is kept.
  void generate(bool save = false, const char* levelName = "t") {
    eFS::setRebuildBuiltFiles(true);
    testing::internal::CaptureStdout();
    try {
      generateNaviData(save, levelName);
    } catch (...) {
      output = testing::internal::GetCapturedStdout();
      eFS::setRebuildBuiltFiles(false);
      throw;
    }
    output = testing::internal::GetCapturedStdout();
    eFS::setRebuildBuiltFiles(false);
  }

  eRefPtr<eScene> scene;
  std::string output;
};
