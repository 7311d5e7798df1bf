/*
 * Fills the current scene with clones of one object on a grid, as a benchmark load. chooseGrid
 * uses the level name to pick the template, the spacing and the index ranges, and
 * buildBenchmarkScene then makes one clone per cell. A template found in the scene is detached
 * first, and after the cloning it is attached to the scene root. A hero proxy is placed last. When
 * chooseGrid fails, neither grid nor hero is added.
 */
#include <cstdio>
#include <cstring>
#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/Random.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "framework/levelprep/AR.h"

// The comma joins both calls into one expression, with the location set before the message is
// logged.
#define benchmarkFatal(...) (eLogf_SetLocation("quib2ar", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr const char* TORCH_ARCHIVE = "particle\\torch.ar";
constexpr int32_t MIN_ARCHIVE_VERSION = 139;
constexpr int32_t ARCHIVE_VERSION = 149;
constexpr int EMPTY_GRID_COUNT = 18;
constexpr float START_TIME_RANGE = 100;
constexpr int32_t START_ANGLE16 = 0xA000;
constexpr float START_DISTANCE = -0.7f * 8000;
constexpr float BOUND_RADIUS = 128;
constexpr const char* const QUIB_PARTS[] = {"angel_wings / wings",  "butla01 / 3 - Default", "Quib-shadow / main",
                                            "Loft01 / aqualung 2",  "Patch02 / 3 - Default", "Patch01 / 3 - Default"};

// Clones of animated pivots pick their tracks in turn, across levels.
int s_cloneCounter = 0;

// x runs from x0 up to but not including x1, while y includes y1. The reference in templ keeps the
// object alive once it is detached from the scene.
struct Grid {
  eRefPtr<eNode> templ;
  float spacing = 128;
  float scale = 1;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

bool contains(const char* name, const char* part) { return strstr(name, part) != nullptr; }

void prepareTemplate(eNode* node) {
  turnCollisionOff(node, false, true);
  node->detach();
}

// The scene's first actor, else its first group, else a new group of its loose meshes.
eRefPtr<eNode> levelTemplate(eScene* scene, const char* levelName) {
  eNode* found = scene->findByType(Actor::staticTypeInfo());
  if (!found) {
    eNode* group = nullptr;
    for (int i = 0; i < scene->childCount() && !group; ++i)
      if (scene->child(i)->isKindOf<eGroup>()) group = scene->child(i);
    // An observer also passes the group test above. Only the first group is considered, so if that
    // is the observer, the loose meshes are gathered instead.
    if (group && !group->isKindOf<eObserver>()) found = group;
  }
  if (!found) {
    eRefPtr<eGroup> group(new eGroup);
    group->setName("group");
    scene->attachChild(group.get());
    // The index stays put after a move because the next child slides into it. The new group is
    // itself in this list, but is passed over as it is not a mesh.
    for (int i = 0; i < scene->childCount();) {
      eNode* child = scene->child(i);
      if (!child->isKindOf<eTriMesh>()) {
        ++i;
        continue;
      }
      eRefPtr<eNode> keep(child);
      scene->detachChild(child);
      group->attachChild(child);
    }
    if (group->childCount() == 0) {
      scene->print(std::clog, 0);
      benchmarkFatal("benchmark: %s Actor or eGroup not found.", levelName);
    }
    found = group.get();
  }
  return eRefPtr<eNode>(found);
}

bool chooseGrid(eApplication* app, eScene* scene, const char* name, int n, Grid& g) {
  if (strcmp(name, "empty") == 0) {
    g.templ = eRefPtr<eNode>(static_cast<eNode*>(
        loadArchive(Archive::Source::file(TORCH_ARCHIVE), MIN_ARCHIVE_VERSION, ARCHIVE_VERSION)));
    g.scale = 10;
    g.spacing = 128;
    // The count 18 gives an empty x range and so no clones. Other counts give n - 1 columns of
    // five: 10 makes 9 * 5 = 45 torches, 128 * 10 = 1280 apart.
    if (n == EMPTY_GRID_COUNT)
      g.x0 = 0, g.x1 = -1;
    else
      g.x0 = 0, g.x1 = n - 1, g.y0 = 1, g.y1 = 5;
    if (eObserver* observer = app ? app->getObserver() : nullptr) observer->setPosition(ePoint3{0, -600, 0});
    return bool(g.templ);
  }
  if (strcmp(name, "medal") == 0) {
    eNode* billboard = scene->findByName("billboard");
    if (!billboard) return false;
    // The reference must be taken before prepareTemplate detaches the node from its parent.
    g.templ = eRefPtr<eNode>(billboard);
    prepareTemplate(billboard);
    if (billboard->isKindOf<eTransform>()) static_cast<eTransform*>(billboard)->setScale(10);
    billboard->invalidateBound();
    // The size is fixed whatever the count: 20 columns by 17 rows, 340 clones.
    g.scale = 0.5f, g.spacing = 1024, g.x0 = -10, g.x1 = 10, g.y0 = 5, g.y1 = 21;
    return true;
  }
  g.templ = levelTemplate(scene, name);
  eNode* t = g.templ.get();
  prepareTemplate(t);
  if (t->isKindOf<eGroup>())
    if (eNode* box = static_cast<eGroup*>(t)->findChild("Box01")) box->detach();
  // The count sets the rows and the name sets the columns. For "szczur", x runs from -5 to 5, so a
  // count of 4 gives 11 * 4 = 44 clones.
  g.scale = 1, g.y0 = 0, g.y1 = n - 1;
  // The order of these tests matters: "nowy_quib" also contains "quib" and has to be tried first.
  if (contains(name, "szczur")) {
    g.x0 = -5, g.x1 = 6;
  } else if (contains(name, "nowy_quib")) {
    g.x0 = -7, g.x1 = 8;
    scene->print(std::clog, 0);
  } else if (contains(name, "quib")) {
    printf("quib: %s\n", name);
    g.x0 = -6, g.x1 = 7;
    scene->print(std::clog, 0);
    for (const char* part : QUIB_PARTS)
      if (eNode* found = findNode(t, part)) found->detach();
    t->setStaticBound(true);
    t->setBound(eSphere{{0, 0, 0}, BOUND_RADIUS});
  } else if (contains(name, "bobr")) {
    g.x0 = -8, g.x1 = 8;
  } else if (contains(name, "ptak")) {
    printf("ptak: %s\n", name);
    g.x0 = -10, g.x1 = 10;
  } else if (contains(name, "jezozwierz")) {
    printf("jazozwierz: %s\n", name);
    g.x0 = -6, g.x1 = 6;
  } else {
    printf("bobr: %s\n", name);
    g.x0 = -11, g.x1 = 10;
  }
  // Replaces x0 but keeps the x1 chosen above. A name that matched none of the tests gets -10 to
  // 9, 20 columns.
  if (contains(name, "drzewo"))
    g.spacing = 1024, g.x0 = -10;
  else
    g.spacing = 128;
  return true;
}
}  // namespace

void buildBenchmarkScene(eApplication* app, const char* levelName, int count) {
  eScene* scene = eScene::current();
  if (!scene) return;
  Grid g;
  if (!chooseGrid(app, scene, levelName, count, g)) return;
  eRefPtr<eGroup> grid(new eGroup);
  grid->setName("paprotki");
  scene->attachChild(grid.get());
  // Spacing is scaled along with the objects. For "medal" the step is 1024 * 0.5 = 512, so cell
  // (-10, 5) lies at (-5120, 2560).
  const float step = g.spacing * g.scale;
  for (int x = g.x0; x < g.x1; ++x)
    for (int y = g.y0; y <= g.y1; ++y) {
      eRefPtr<eTransform> place(new eTransform("yet another paprotka", nullptr));
      place->setPosition(ePoint3{float(x) * step, float(y) * step, 0});
      place->setScale(g.scale);
      place->invalidateBound();
      eRefPtr<eNode> clone;
      {
        Cloner cloner;
        clone = eRefPtr<eNode>(static_cast<eNode*>(cloner.clone(g.templ.get())));
      }
      if (clone->isKindOf<ePivot>()) {
        auto* pivot = static_cast<ePivot*>(clone.get());
        const int tracks = pivot->anim().trackCount();
        // Guards the remainder against division by zero. With three tracks, successive clones play
        // 0, 1, 2, 0, each from its own random start time.
        if (tracks > 0) {
          pivot->anim().playTrack(s_cloneCounter % tracks, 0, START_TIME_RANGE * nextRandom(), 0);
          pivot->clearFlags(ePivot::CTRL_ON);
        }
        ++s_cloneCounter;
      }
      place->attachChild(clone.get());
      grid->attachChild(place.get());
    }
  scene->attachChild(g.templ.get());
  eRefPtr<eProxy> hero(new eProxy("quib01"));
  hero->setCategory(eProxy::CATEGORY_HERO);
  eSRP srp = eSRP::identity();
  srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, START_ANGLE16);
  // The distance grows with the grid scale: -5600 on both axes at scale 1, -56000 at scale 10.
  srp.pos = ePoint3{START_DISTANCE * g.scale, START_DISTANCE * g.scale, 0};
  hero->setSRP(srp);
  hero->setWorldSRP(srp);
  scene->attachChild(hero.get());
}
