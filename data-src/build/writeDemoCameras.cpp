// The demo level's camera pieces: the pillar's camera deflector with its invisible camera wall, a path camera over the ground's south edge, whose
// named camera runs on a rail and which the hero blends to while it walks below the rail, a snow slope in the
// east, over which the hero's snow camera takes over, and a camera zone south-east of the start that turns the
// follow camera to look north; and the hero's binocular overlay.
#include "DemoLevel.h"
#include "MediaFiles.h"
#include "camera/Camera.h"
#include "camera/CameraZonePacket.h"
#include "camera/PathCameraCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/PathConstrainCtrl.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr ePoint3 PILLAR_POSITION{300, 350, 0};
// The deflector's invisible wall: the four upright sides of a square around the pillar's place (wider than the
// demo level's pillar), from above the hero's head to over the follow camera's reach. It has no floor or lid, so
// only the camera, whose view passes over the hero, meets it; the hero walks below it.
constexpr float PILLAR_WALL_HALF = 110;
constexpr float PILLAR_WALL_BOTTOM = 200;
constexpr float PILLAR_WALL_TOP = 700;
constexpr char PILLAR_WALL[] = "!invisibleface";
constexpr ePoint3 RAIL_START{-600, -1100, 300};
constexpr ePoint3 RAIL_END{600, -1100, 300};
constexpr float PATH_CAMERA_DISTANCE = 400;
constexpr ePoint3 SLOPE_CENTRE{1150, 0, 60};
constexpr float SLOPE_TILT_DEGREES = 15;
constexpr float SLOPE_HALF_LENGTH = 250;
constexpr float SLOPE_HALF_WIDTH = 400;
constexpr int32_t SNOW_BITMAP_SIZE = 8;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr ePoint3 ZONE_CENTRE{250, -200, 0};
constexpr ePoint3 ZONE_HALF{150, 150, 400};
// Inside the zone the camera stands south of the hero, farther and higher than the follow camera's defaults.
constexpr ePoint3 ZONE_CAMERA_DIRECTION{0, -1, 0};
constexpr float ZONE_OPTIMAL_R = 300;
constexpr float ZONE_OPTIMAL_H = 220;
// Ticks after leaving before the camera swings back behind the hero: the zone's blend-out and the return of
// the distance and height are over by then.
constexpr float ZONE_BEHIND_DELAY = 45;

void addCameraZone(eGroup* parent) {
  auto* frame = new eTransform(DEMO_CAMERA_ZONE, parent);
  frame->setPosition(ZONE_CENTRE);
  eRefPtr<eBoxZone> zone(new eBoxZone(-ZONE_HALF.x, -ZONE_HALF.y, 0, ZONE_HALF.x, ZONE_HALF.y, ZONE_HALF.z));
  zone->setName(eString(DEMO_CAMERA_ZONE) + "_volume");
  zone->getSensor()->setClassName(DEMO_CAMERA_ZONE_CLASS);
  eRefPtr<eCameraZonePacket> packet(new eCameraZonePacket);
  packet->directionMode = eCameraZonePacket::FIXED_DIRECTION;
  packet->optimalR = ZONE_OPTIMAL_R;
  packet->optimalH = ZONE_OPTIMAL_H;
  packet->point = ZONE_CAMERA_DIRECTION;
  eAction enter(nullptr, "enterCameraZone", packet.get(), 0, false);
  enter.setTargetName("$observer");
  zone->addEnterAction(enter);
  eAction leave(nullptr, "leaveCameraZone", nullptr, 0, false);
  leave.setTargetName("$observer");
  zone->addLeaveAction(leave);
  eAction behind(nullptr, "forceCameraBehind", nullptr, ZONE_BEHIND_DELAY, false);
  behind.setTargetName("$observer");
  zone->addLeaveAction(behind);
  frame->attachChild(zone.get());
}

void addSnowSlope(eGroup* parent) {
  auto* slope = new eTransform(DEMO_SNOW_SLOPE, parent);
  eSRP srp = eSRP::identity();
  srp.rot.setAxisAngle(0, 1, 0, SLOPE_TILT_DEGREES * DEGREES_TO_RADIANS);
  srp.pos = SLOPE_CENTRE;
  slope->setSRP(srp);
  eRefPtr<eBitmap> white = new eBitmap(SNOW_BITMAP_SIZE, SNOW_BITMAP_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SNOW_BITMAP_SIZE; ++y)
    for (int32_t x = 0; x < SNOW_BITMAP_SIZE; ++x) white->setPixel(x, y, 0xFFFFFFFFu);
  eRefPtr<eMaterial> snow = new eMaterial(white.get());
  snow->setName("snow");
  auto* state = new eMaterialState;
  state->ambient = {0.7f, 0.7f, 0.75f, 1};
  state->diffuse = {0.95f, 0.95f, 1, 1};
  snow->setState(state);
  auto* mesh = new egeo::Plane(eString(DEMO_SNOW_SLOPE) + "_mesh", slope, snow.get(), SLOPE_HALF_LENGTH,
                               SLOPE_HALF_WIDTH, false, 1, egeo::Plane::FACING_Z);
  addFaceNormals(mesh->geoSet());
}

// The deflector's wall as the deflector finds it ("!invisibleface" in "!invisibleface"): one undrawn mesh, so that
// the deflector's switch of its collision mask holds for all four sides.
void addPillarWall(Actor* deflector) {
  auto* walls = new eGroup(PILLAR_WALL, deflector);
  constexpr float h = PILLAR_WALL_HALF, lo = PILLAR_WALL_BOTTOM, hi = PILLAR_WALL_TOP;
  const ePoint3 corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
  constexpr int VERTICES = 4 * 6;
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(VERTICES);
  int v = 0;
  for (int side = 0; side < 4; ++side) {
    const ePoint3& a = corners[side];
    const ePoint3& b = corners[(side + 1) % 4];
    const ePoint3 quad[6] = {{a.x, a.y, lo}, {b.x, b.y, lo}, {b.x, b.y, hi}, {a.x, a.y, lo}, {b.x, b.y, hi}, {a.x, a.y, hi}};
    for (const ePoint3& p : quad) set->positions()->set(v++, {p.x, p.y, p.z, 1});
  }
  set->buildAABBTree();
  auto* wall = new eTriMesh(PILLAR_WALL, walls, nullptr, eBox3{{-h, -h, lo}, {h, h, hi}});
  wall->setGeoSet(set.get());
  wall->clearFlags(eNode::SHOWN);
}

eBezierSplineNode* addRail(eGroup* parent) {
  auto* rail = new eBezierSplineNode(DEMO_PATH_CAMERA_RAIL, parent);
  eRefPtr<eSpline3D> spline(new eSpline3D);
  const ePoint3 third = (RAIL_END - RAIL_START) / 3;
  spline->appendKnot(RAIL_START, RAIL_START - third, RAIL_START + third);
  spline->appendKnot(RAIL_END, RAIL_END - third, RAIL_END + third);
  spline->computeLength();
  rail->addSpline(spline.get());
  return rail;
}
// The binocular overlay: a black mask with two round holes over the whole screen, growing from the screen's middle
// over its one track.
constexpr int32_t MASK_WIDTH = 64, MASK_HEIGHT = 32;
constexpr float MASK_HOLE_RADIUS = 15;
constexpr float MASK_HOLE_X[] = {18, 46};
constexpr float OVERLAY_OPEN_TICKS = 8;
constexpr float OVERLAY_CLOSED_SCALE = 0.2f;

eRefPtr<eMaterial> binocularsMaterial() {
  eRefPtr<eBitmap> bitmap = new eBitmap(MASK_WIDTH, MASK_HEIGHT, eBitmap::RGBA8);
  for (int32_t y = 0; y < MASK_HEIGHT; ++y)
    for (int32_t x = 0; x < MASK_WIDTH; ++x) {
      bool hole = false;
      for (float cx : MASK_HOLE_X) {
        const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - MASK_HEIGHT / 2.0f;
        hole = hole || dx * dx + dy * dy < MASK_HOLE_RADIUS * MASK_HOLE_RADIUS;
      }
      bitmap->setPixel(x, y, hole ? 0x00000000u : 0xFF000000u);
    }
  eRefPtr<eMaterial> m = new eMaterial(bitmap.get());
  m->setName("binoculars_mask");
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  m->setFlags(uint8_t((m->flags() & ~eMaterial::BLEND_MASK) | eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
  return m;
}
}  // namespace

void writeBinocularsOverlay() {
  eRefPtr<eScene> holder = new eScene;
  holder->setName("binoculars");
  auto* pivot = new ePivot("binoculars", holder.get());
  pivot->anim().addTrack(new eTrack("open", 0, OVERLAY_OPEN_TICKS, LOOP_SINGLE));
  auto* middle = new eTransform("binoculars_middle", pivot);
  const float width = virtualScreenWidthUnits, height = virtualScreenHeightUnits;
  eRefPtr<eFloatLeafCtrl> grow = new eFloatLeafCtrl;
  eRefPtr<ePoint3LeafCtrl> place = new ePoint3LeafCtrl;
  for (float t : {0.0f, OVERLAY_OPEN_TICKS}) {
    eFloatKey size;
    size.time = t;
    size.value = t > 0 ? 1.0f : OVERLAY_CLOSED_SCALE;
    grow->addKey(size);
    ePoint3Key at;
    at.time = t;
    at.value = {width / 2, height / 2, 0};
    place->addKey(at);
  }
  middle->setCtrl(new eSRPCombineCtrl(grow.get(), nullptr, place.get()));
  eRefPtr<eMaterial> mask = binocularsMaterial();
  new egeo::Plane("binoculars_mask", middle, mask.get(), width / 2, height / 2, false, 1, egeo::Plane::FACING_Z);
  writeArchiveFile((eString(DEMO_OBJECT_FOLDER) + DEMO_BINOCULARS_NAME + ".ar").c_str(), holder.get());
}

void addDemoCameras(eGroup* parent) {
  auto* deflected = new Actor("pillarDeflector", parent);
  deflected->className = "scripts/demo/PillarDeflector.def";
  deflected->setPositionXYZ(PILLAR_POSITION.x, PILLAR_POSITION.y, PILLAR_POSITION.z);
  addPillarWall(deflected);

  eBezierSplineNode* rail = addRail(parent);
  auto* camera = new eCamera;
  camera->setName(DEMO_PATH_CAMERA);
  camera->setPosition(RAIL_START);
  camera->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, new ePathConstrainCtrl(rail)));
  camera->setOptimalDistance(PATH_CAMERA_DISTANCE);
  parent->attachChild(camera);
  eRefPtr<ePathCamCtrl> ctrl(new ePathCamCtrl(camera));
  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  camera->setCameraCtrl(ctrl.get());
  addSnowSlope(parent);
  addCameraZone(parent);
}
