/*
 * Checks how the camera's collision query answers geometry standing between the eye and the
 * target. The fixture puts meshes into a collider scene, query() runs cameraCDR from one fixed eye
 * and returns the moved eye, and the tests read the response code from the record and the clip
 * flags, counters and texts from the eCameraIsectAction singleton. The record belongs to the
 * fixture and carries the yaw memory from one query to the next. The last test sweeps a sphere
 * against a hand-built polygon without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../physics/PhysicsTestUtil.h"
#include "camera/CameraIsectAction.h"
#include "engine/input/FrameState.h"

namespace {
constexpr float PI = 3.14159265f;

// Two triangles of the quad a, b, c, d.
std::vector<ePoint3> quad(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d) {
  return {a, b, c, a, c, d};
}
// An upright wall across the view at depth y, from x0 to x1 and z0 to z1.
std::vector<ePoint3> crossWall(float y, float x0, float x1, float z0, float z1) {
  return quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// The camera looks from (0, -300, 100) at the target (0, 0, 100) (target point (0, 0, 0) raised by 100).
struct CameraCollision : testing::Test {
  ColliderScene world;
  eCameraResponseRecord record;
  const ePoint3 eye{0, -300, 100};
  const ePoint3 target{0, 0, 0};
  static constexpr float HEIGHT = 100;

  void add(const std::vector<ePoint3>& points) { world.add(makeMesh(points).get()); }
  // Builds the collider list anew from the current world.scene, so a mesh added or a scene swapped
  // in since the last call takes part. The defaults give a time step of 0; the tests of the yaw
  // memory pass dt = 1.
  ePoint3 query(bool tuning = false, float tuningDistance = -1, float dt = 0) {
    eColliderList colliders(world.scene->collisionMgr());
    ePoint3 result = eye;
    eCameraIsectAction::instance().cameraCDR(record, result, eye, target, HEIGHT, &colliders, tuning, false,
                                             tuningDistance, false, dt);
    return result;
  }
  int code() const { return int(record.responseCode); }
};

TEST_F(CameraCollision, AnOpenViewKeepsTheEye) {
  const ePoint3 r = query();
  EXPECT_EQ(code(), eCameraIsectAction::RT_NONE);
  EXPECT_NEAR((r - eye).length(), 0, 1e-4f);
}

TEST_F(CameraCollision, AWallThroughOneSideFaceYawsOrPitches) {
  // The camera's right-hand side as seen from the target is -x here, so a wall at +x cuts the left face.
  struct Case {
    float x0, z0, z1;
    int expected;
  } cases[] = {
      {5, 86, 114, eCameraIsectAction::RT_YRL_BT},       // also cut at the bottom and the top: yaw left
      {22, 90, 110, eCameraIsectAction::RT_YRL_SIMPLE},  // taller than the part inside: yaw left
      {0, 97, 103, eCameraIsectAction::RT_YRL_PRD},      // wider than tall, bottom face not cut: pitch down
  };
  for (const Case& c : cases) {
    ColliderScene fresh;
    // add() and query() both work on world, so the scene is replaced there; otherwise the walls of
    // the earlier cases would still stand beside the new one.
    world.scene = fresh.scene;
    add(crossWall(-150, c.x0, 60, c.z0, c.z1));
    const ePoint3 r = query();
    EXPECT_EQ(code(), c.expected) << c.x0;
    EXPECT_EQ(eCameraIsectAction::instance().clipFlags() & (eCameraIsectAction::FACE_R | eCameraIsectAction::FACE_L),
              eCameraIsectAction::FACE_L);
    if (c.expected == eCameraIsectAction::RT_YRL_BT) {
      EXPECT_LT(r.x, -1) << "the left solver turns the camera toward its right-hand side";
      EXPECT_NEAR(std::hypot(r.x, r.y), 300, 0.01f) << "a yaw keeps the distance";
    } else if (c.expected == eCameraIsectAction::RT_YRL_PRD) {
      EXPECT_LT(r.z, eye.z) << "pitch down lowers the camera";
    }
  }
}

TEST_F(CameraCollision, AWallAcrossAllFourFaces) {
  struct Case {
    // Left is the +x half and right the -x half, as seen from the target. Depths of -150 and -120
    // put the right half 150 - 120 = 30 nearer the target, over the limit of 21, so the response
    // includes a yaw; -150 and -140 differ by only 10.
    float leftDepth, rightDepth;
    bool crossesMiddle;
    int expected;
  } cases[] = {
      {-150, -150, true, eCameraIsectAction::RT_FLOOR_DOWN},  // one wall through the middle: the floor response
      {-150, -120, false, eCameraIsectAction::RT_SEP_YRR_RD},  // the right half nearer the target by 30
      {-120, -150, false, eCameraIsectAction::RT_SEP_YRL_RD},  // the left half nearer
      {-150, -140, false, eCameraIsectAction::RT_SEP_RD},      // within 21 and no edge across the middle
  };
  for (const Case& c : cases) {
    ColliderScene fresh;
    world.scene = fresh.scene;
    if (c.crossesMiddle) {
      add(crossWall(c.leftDepth, -200, 200, -100, 300));
    } else {
      add(crossWall(c.leftDepth, 1, 200, -100, 300));
      add(crossWall(c.rightDepth, -200, -1, -100, 300));
    }
    query();
    EXPECT_EQ(code(), c.expected) << c.leftDepth << " " << c.rightDepth;
    EXPECT_EQ(eCameraIsectAction::instance().clipFlags() & 0xF, 0xF);
  }
}

TEST_F(CameraCollision, ASeparatedPullInNearTheTargetFails) {
  // The left half lies 35 nearer the target: yaw left against it, then a pull-in against the right half that would
  // bring the camera within 60 of the target, which the separated responses may not do.
  add(crossWall(-40, 1, 200, -100, 300));
  add(crossWall(-75, -200, -1, -100, 300));
  const ePoint3 r = query();
  EXPECT_EQ(code(), eCameraIsectAction::RT_FAIL);
  EXPECT_NEAR((r - eye).length(), 0, 1e-3f) << "a failed response keeps the eye";
}

TEST_F(CameraCollision, TheSixtyNinthPolygonOverflowsOnce) {
  std::vector<ePoint3> triangles;
  for (int i = 0; i < 70; ++i) {
    // The 70 triangles stand one unit apart from y = -250 to -181, and each surrounds the view
    // axis at (0, y, 100), so each one is a candidate for the polygon list.
    const float y = -250 + float(i);
    triangles.push_back({-2, y, 99});
    triangles.push_back({2, y, 99});
    triangles.push_back({0, y, 102});
  }
  add(triangles);
  // Both queries run within one capture: the second one meets the same 70 triangles and must not
  // print the line again.
  testing::internal::CaptureStdout();
  query();
  query();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(eCameraIsectAction::instance().polygonCount(), eCameraIsectAction::MAX_POLYGONS);
  // Counting goes on after the list is full, and 70 after two queries, not 140, shows that the
  // counter restarts with each query.
  EXPECT_EQ(eCameraIsectAction::instance().trianglesTested(), 70);
  const std::string line = "eCameraIsectAction::processTri: overflow\n";
  const size_t first = out.find(line);
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find(line, first + line.size()), std::string::npos) << "reported once per run";
}

TEST_F(CameraCollision, TheYawMemorySwingsTheEyeAndDecays) {
  record.yawMemory = 0.5f;
  const ePoint3 r = query(false, -1, 1);
  EXPECT_EQ(code(), eCameraIsectAction::RT_NONE);
  // The eye lies on the -y axis, where atan2 gives PI, so a small turn can come out near -PI and
  // the raw difference near 2 PI. The remainder below folds that back to the small angle.
  const float turned = std::atan2(r.x, r.y + 0) - std::atan2(eye.x, eye.y);
  EXPECT_NEAR(std::fabs(std::remainder(turned, 2 * PI)) * 180 / PI, 1.5f, 1e-3f) << "easeInOut(0.5) x 3 degrees";
  EXPECT_NEAR(record.yawMemory, 0.3f, 1e-6f) << "no yaw solver ran: the memory moves toward 0 by 0.2 dt";

  record.yawMemory = 0.5f;
  record.playerYaw = 1;  // the player turns the other way: no swing
  const ePoint3 held = query(false, -1, 1);
  EXPECT_NEAR((held - eye).length(), 0, 1e-3f);
}

TEST_F(CameraCollision, TheDebugTextsNameTheClippedFacesAndTheCounters) {
  struct Case {
    uint8_t flags;
    const char* text;
  } cases[] = {{0, "CLIP: ______"},
               {eCameraIsectAction::FACE_B | eCameraIsectAction::FACE_R, "CLIP: B_R___"},
               {eCameraIsectAction::FACE_N | eCameraIsectAction::FACE_F, "CLIP: ____NF"},
               {0x3F, "CLIP: BTRLNF"}};
  for (const Case& c : cases) EXPECT_STREQ(eCameraIsectAction::clipText(c.flags).c_str(), c.text);
  add(crossWall(-150, -200, 200, -100, 300));
  query();
  // The wall is centred on the view axis at height 100 and its diagonal runs through that point,
  // so both triangles reach into the view volume; together their clipped outlines have 8 corners.
  EXPECT_STREQ(eCameraIsectAction::instance().countersText().c_str(), "2 tris, 2 polys, 8 verts, 0 polysInside");
}

TEST_F(CameraCollision, GraphPageFivePlotsTheSwingTheMemoryAndTheNamedResponse) {
  struct Name {
    int code;
    const char* name;
  } names[] = {{eCameraIsectAction::RT_NONE, "RT_NONE"},
               {eCameraIsectAction::RT_SEP_YRL_RD, "RT_SEP_YRL_RD"},
               {eCameraIsectAction::RT_FAIL, "RT_FAIL"},
               {3, "RT_UNKNOWN"},
               {100, "RT_UNKNOWN"}};
  for (const Name& n : names) EXPECT_STREQ(eCameraIsectAction::codeName(n.code), n.name) << n.code;

  add(crossWall(-150, 22, 60, 90, 110));
  // The page before the graph page comes first: the channels are preset to -1 and must still hold
  // it after that query, which shows that the curves depend on the selected page.
  for (int page : {eCameraIsectAction::DEBUG_GRAPH_PAGE - 1, eCameraIsectAction::DEBUG_GRAPH_PAGE}) {
    setKeyPressCount(DEBUG_GRAPH_KEY, page);
    for (int c = 0; c < 3; ++c) setDebugGraphChannel(c, nullptr, -1);
    record.yawMemory = 0.5f;
    query(false, -1, 1);
    if (page != eCameraIsectAction::DEBUG_GRAPH_PAGE) {
      EXPECT_EQ(statisticsProbeValues[2], -1) << "another page leaves the curves";
      continue;
    }
    ASSERT_EQ(code(), eCameraIsectAction::RT_YRL_SIMPLE);
    EXPECT_NEAR(statisticsProbeValues[0], 30 - 1.5f * 5, 1e-3f) << "the 1.5 degree swing of a memory of 0.5";
    EXPECT_NEAR(statisticsProbeValues[1], 11 + 0.3f * 10, 1e-4f) << "the memory after a yaw left";
    EXPECT_EQ(statisticsProbeValues[2], 45);
    EXPECT_STREQ(statisticsProbeLabels[2], "RT_YRL_SIMPLE");
  }
  clearKeyPressCount(DEBUG_GRAPH_KEY);
}

TEST_F(CameraCollision, TreesOnTheViewAxisAddNothing) {
  eCameraIsectAction& cdr = eCameraIsectAction::instance();
  cdr.resetQuery();
  cdr.buildVolume(eye, ePoint3{0, 0, HEIGHT});
  // A shape centred exactly on the axis has no nearer side to swing away from, so the swing must
  // stay 0. The one 10 to the side gives a yaw, while its centre at axis height keeps the pitch at
  // 0.
  cdr.addShape(ePoint3{0, -150, HEIGHT}, 40);
  EXPECT_EQ(cdr.yawSwing(), 0);
  cdr.addShape(ePoint3{10, -150, HEIGHT}, 40);
  EXPECT_NE(cdr.yawSwing(), 0);
  EXPECT_EQ(cdr.pitchSwing(), 0);
}

TEST(CameraSweep, SphereAgainstAPolygon) {
  eCameraIsectAction::Polygon p;
  p.count = 4;
  const ePoint3 corners[4] = {{-50, 100, -50}, {50, 100, -50}, {50, 100, 50}, {-50, 100, 50}};
  for (int k = 0; k < 4; ++k) p.v[k] = {corners[k], 0};
  p.plane = eCameraIsectAction::Plane::through(ePoint3{0, -1, 0}, corners[0]);
  EXPECT_NEAR(eCameraIsectAction::responseSpherePoly({0, 0, 0}, {0, 1, 0}, p), 100 - 29, 1e-3f) << "the face";
  // The centre passes 20 above the top edge at z = 50, so with a radius of 29 it meets the edge
  // sqrt(841 - 400) = 21 before the plane, after 79 units. At z = 80 the gap is 30 and the sphere
  // goes past; from y = 90 the face is only 10 ahead, so the distance is 0.
  EXPECT_NEAR(eCameraIsectAction::responseSpherePoly({0, 0, 70}, {0, 1, 0}, p), 100 - std::sqrt(29.f * 29 - 20 * 20),
              1e-3f)
      << "the top edge";
  EXPECT_GE(eCameraIsectAction::responseSpherePoly({0, 0, 80}, {0, 1, 0}, p), eCameraIsectAction::NO_CONTACT)
      << "passes over";
  EXPECT_EQ(eCameraIsectAction::responseSpherePoly({0, 90, 0}, {0, 1, 0}, p), 0) << "already touching";
}
}  // namespace
