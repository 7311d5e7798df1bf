// The chariot ride's hero: a two-horse chariot with its three models, written as the hero's actor, and the course
// spline it respawns on after a crash.
#include "DemoLevel.h"
#include "DemoRides.h"

#include <cmath>

#include "DemoScene.h"
#include "MediaFiles.h"

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
// The course: a circle through the hero's start at the origin, leaving it forward (-y).
constexpr ePoint3 COURSE_CENTRE{450, 0, 0};
constexpr float COURSE_RADIUS = 450;
constexpr int COURSE_KNOTS = 9;
// Knot names: '+' marks the course safe from there on, '-' unsafe (the far bend).
constexpr const char* COURSE_NAMES[COURSE_KNOTS] = {"", "+field", "", "-bend", "+meadow", "", "", "", ""};
constexpr float WHEEL_X = 89, WHEEL_Z = 30, WHEEL_HALF_WIDTH = 6;
constexpr float BIG_WHEEL_X = 159, BIG_WHEEL_Z = 150;
constexpr float HORSE_SIDE = 60, HORSE_HALF_WIDTH = 35, HORSE_HALF_LENGTH = 150, HORSE_HEIGHT = 220;

// The rig's bodies meet the world; its meshes only show them, and the follow camera's view passes through them.
void addShape(eGroup* parent, const char* name, eMaterial* material, const eBox3& box) {
  addBoxMesh(parent, name, material, box)->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
}

ePivot* addPivot(eGroup* parent, const char* name, const ePoint3& at) {
  auto* pivot = new ePivot(name, parent);
  pivot->setPosition(at);
  pivot->setInitialPos(at);
  return pivot;
}

// One model: a box of a body, the two wheels on their pivots and the hidden big wheels at scale 0.
void addModel(Actor* chariot, const char* name, eMaterial* body, eMaterial* wheel) {
  auto* model = new eGroup(name, chariot);
  addShape(model, "chariot_body", body, {{-100, -100, 20}, {100, 100, 120}});
  const float r = WHEEL_Z;
  for (float side : {1.0f, -1.0f}) {
    ePivot* w = addPivot(model, side > 0 ? "+kolo_lewe" : "+kolo_prawe", {side * WHEEL_X, 0, WHEEL_Z});
    addShape(w, "chariot_wheel", wheel, {{-WHEEL_HALF_WIDTH, -r, -r}, {WHEEL_HALF_WIDTH, r, r}});
    ePivot* big = addPivot(model, side > 0 ? "+kolo_lewe2_skala" : "+kolo_prawe2_skala",
                           {side * BIG_WHEEL_X, 0, BIG_WHEEL_Z});
    big->setScale(0);
    big->setInitialScl(0);
    addShape(big, "chariot_big_wheel", wheel, {{-WHEEL_HALF_WIDTH, -150, -150}, {WHEEL_HALF_WIDTH, 150, 150}});
  }
}

void addHorse(Actor* chariot, const char* name, float side, eMaterial* coat) {
  auto* horse = new Actor(name, chariot);
  horse->className = "scripts/demo/Horse.def";
  horse->setPositionXYZ(side * HORSE_SIDE, -542, 0);
  addShape(horse, "horse_body", coat,
             {{-HORSE_HALF_WIDTH, -HORSE_HALF_LENGTH, 0}, {HORSE_HALF_WIDTH, HORSE_HALF_LENGTH, HORSE_HEIGHT}});
}

}  // namespace

void addDemoChariotCourse(eGroup* level) {
  auto* spline = new eBezierSplineNode("+spline", level);
  auto* path = new eSpline3D;
  constexpr float TWO_PI = 6.2831853f;
  const float handle = COURSE_RADIUS * TWO_PI / float(COURSE_KNOTS - 1) / 3;
  for (int k = 0; k < COURSE_KNOTS; ++k) {
    const float a = TWO_PI * float(k) / float(COURSE_KNOTS - 1) + 3.1415927f;
    const ePoint3 p = COURSE_CENTRE + ePoint3{COURSE_RADIUS * std::cos(a), COURSE_RADIUS * std::sin(a), 0};
    const ePoint3 along{-std::sin(a) * handle, std::cos(a) * handle, 0};
    path->appendKnot(p, p - along, p + along, COURSE_NAMES[k]);
  }
  path->computeLength();
  spline->addSpline(path);
}

void writeDemoChariot() {
  eRefPtr<eScene> scene = new eScene;
  eRefPtr<eMaterial> wood = solidMaterial("chariot_wood", 140, 90, 45);
  eRefPtr<eMaterial> red = solidMaterial("chariot_red", 200, 40, 30);
  eRefPtr<eMaterial> iron = solidMaterial("chariot_iron", 110, 110, 120);
  eRefPtr<eMaterial> wheel = solidMaterial("chariot_wheel", 60, 40, 25);
  eRefPtr<eMaterial> coat = solidMaterial("horse_coat", 120, 70, 40);

  auto* chariot = new Actor(DEMO_CHARIOT_MESH, scene.get());
  addModel(chariot, "+normalny", wood.get(), wheel.get());
  addModel(chariot, "+sportowy", red.get(), wheel.get());
  addModel(chariot, "+pancerny", iron.get(), wheel.get());
  addShape(addPivot(chariot, "+zaczep", {0, -542, 129}), "chariot_hitch", iron.get(),
             {{-10, -10, -10}, {10, 10, 10}});
  addHorse(chariot, "+kon_lewy", 1, coat.get());
  addHorse(chariot, "+kon_prawy", -1, coat.get());
  writeArchiveFile(DEMO_CHARIOT_ACTOR_PATH, scene.get());
}
