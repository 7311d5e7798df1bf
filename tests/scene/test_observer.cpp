/*
 * Checks eObserver through its public calls: angles and look vectors, view and guard planes, orbit
 * placement, the camera controller, archiving and roll. Each test builds its own observer inside
 * an eRefPtr, and the two helper classes stand in for a camera controller and a render context to
 * record what the observer hands them. The plane tests call buildFrustum() after changing the
 * projection and before reading planes or classifying spheres. Angles are in degrees, and yaw 0
 * with pitch 0 looks along +y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SceneTestUtil.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/scene/CameraCtrl.h"
#include "engine/scene/Observer.h"

namespace {
void expectNear(const ePoint3& a, const ePoint3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Writes the step into x, so the observer's position shows both that the controller ran and which
// step it was given.
class CountingCameraCtrl : public eCameraCtrl {
 public:
  void update(eObserver* observer, float step, float) override {
    ++updates;
    observer->setPosition(ePoint3{step, 0, 0});
  }
  int updates = 0;
};

// Both projection calls share `last`: a perspective leaves fov and aspect in x and y, an
// orthographic one leaves left, right and top in x, y and z.
class ProjectionContext : public RecordingContext {
 public:
  void setPerspective(float fov, float aspect, float, float) override { last = {fov, aspect, 0}; }
  void setOrtho(float left, float right, float, float top, float, float) override { last = {left, right, top}; }
  ePoint3 last{};
};
}  // namespace

TEST(Observer, AnglesRotateAndLookDirections) {
  eRefPtr<eObserver> o(new eObserver);
  o->rotate(100, 0);
  // rotate() limits pitch: 0 + 100 stops at 89.
  EXPECT_EQ(o->pitch(), 89);
  o->setAngles(0, 10);
  o->rotate(0, -30);
  EXPECT_EQ(o->yaw(), -20);
  // Yaw is signed and drops whole turns: -20 - 350 = -370, which comes back as -10.
  o->rotate(0, -350);
  EXPECT_EQ(o->yaw(), -10);

  o->lookAlong(ePoint3{0, 1, 0});
  EXPECT_EQ(o->pitch(), 0);
  EXPECT_EQ(o->yaw(), 0);
  o->lookAlong(ePoint3{1, 0, 0});
  EXPECT_FLOAT_EQ(o->yaw(), 90);
  // No direction, or one that is no finite vector, leaves the angles as they were.
  constexpr float INF = std::numeric_limits<float>::infinity();
  for (ePoint3 v : {ePoint3{0, 0, 0}, ePoint3{0, 0, INF}, ePoint3{INF, -INF, 0}, ePoint3{0, std::nanf(""), 1}}) {
    o->lookAlong(v);
    EXPECT_FLOAT_EQ(o->pitch(), 0);
    EXPECT_FLOAT_EQ(o->yaw(), 90);
  }
  // A tiny direction, whose squares lose precision, still looks straight up.
  o->lookAlong(ePoint3{7.06307e-30f, 0, 3.49125916e-21f});
  // Negative pitch looks up, and lookAlong() reaches the full -90, past the 89 at which rotate()
  // stopped.
  EXPECT_FLOAT_EQ(o->pitch(), -90);

  // The look vector follows the direction, and the local rotation turns the eye's -z onto it.
  for (ePoint3 v : {ePoint3{0, 1, 0}, ePoint3{1, 0, 0}, ePoint3{-1, -1, 0}, ePoint3{0, 1, -1}, ePoint3{3, -2, 1}}) {
    o->lookAlong(v);
    ePoint3 unit = v.normalized();
    expectNear(o->look(), unit);
    expectNear(o->local().rot.rotateVector(ePoint3{0, 0, -1}), unit);
    EXPECT_NEAR(o->up().dot(o->look()), 0, 1e-4f);
  }
}

TEST(Observer, PerspectivePlanesClassifySpheres) {
  eRefPtr<eObserver> o(new eObserver);
  o->setFov(90);
  o->buildFrustum();
  const ePoint4& left = o->viewPlane(eObserver::LEFT);
  float tanB = -left.z / left.x;  // the left plane holds the points with x = z tan b
  struct Case {
    ePoint3 centre;
    float radius;
    int result;
  };
  // At z = -100 the left edge of the view is x = -100 * tanB. A centre 2 beyond it with radius 5
  // straddles the view plane yet stays within the guard band, hence GB_INSIDE; radius 1000 crosses
  // the guard band too, hence VF_ISECT. A negative radius counts as outside even with its centre
  // in view.
  Case cases[] = {
      {{0, 0, -100}, 1, eObserver::VF_INSIDE},
      {{0, 0, 100}, 1, eObserver::VF_OUTSIDE},
      {{0, 0, -300000}, 1, eObserver::VF_OUTSIDE},
      {{0, 0, -20}, 1, eObserver::VF_OUTSIDE},  // nearer than the near plane
      {{-100 * tanB - 2, 0, -100}, 5, eObserver::GB_INSIDE},
      {{-100 * tanB - 10, 0, -100}, 5, eObserver::VF_OUTSIDE},
      {{0, 0, -100}, 1000, eObserver::VF_ISECT},
      {{0, 0, -100}, -1, eObserver::VF_OUTSIDE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(o->classifySphere(c.centre, c.radius), c.result) << c.centre.x << " " << c.centre.z << " " << c.radius;

  // The guard band lies 1500 pixels out from the centre: wider than the view.
  EXPECT_LT(o->guardPlane(eObserver::LEFT).x, left.x);
}

TEST(Observer, OrthographicPlanesUseTheTopAndTheViewportAspect) {
  eRefPtr<eObserver> o(new eObserver);
  o->setOrtho(-50, 50, -100, 100);
  o->buildFrustum();
  float aspect = getViewportAspect();
  EXPECT_EQ(o->viewPlane(eObserver::BOTTOM).w, 100);
  // The left and right of ±50 given to setOrtho() have no effect: the half width is the top, 100,
  // times the viewport aspect.
  EXPECT_FLOAT_EQ(o->viewPlane(eObserver::LEFT).w, 100 * aspect);
  // The guard plane scales the top by 1500 / 224, so 100 becomes about 669.6.
  EXPECT_FLOAT_EQ(o->guardPlane(eObserver::TOP).w, 100 * 1500.0f / 224);
  EXPECT_FLOAT_EQ(o->guardPlane(eObserver::RIGHT).w, 100 * aspect * 1500.0f / 320);
  EXPECT_EQ(o->classifySphere(ePoint3{0, 0, -100}, 1), eObserver::VF_INSIDE);
  EXPECT_EQ(o->classifySphere(ePoint3{0, 150, -100}, 1), eObserver::VF_OUTSIDE);

  ProjectionContext ctx;
  o->prepareForDrawing(ctx);
  EXPECT_FLOAT_EQ(ctx.last.x, -100 * aspect);
  EXPECT_FLOAT_EQ(ctx.last.z, 100);
}

TEST(Observer, OrbitAndTheCameraController) {
  eRefPtr<eObserver> o(new eObserver(ePoint3{0, 0, 5}, 0, 0));
  o->setOrbit(true);
  ProjectionContext ctx;
  o->prepareForDrawing(ctx);
  // With orbit on, the position (0, 0, 5) turns into a place five units behind the origin, against
  // the +y look direction.
  expectNear(o->local().pos, ePoint3{0, -5, 0});
  EXPECT_FLOAT_EQ(ctx.last.x, 75);

  auto* ctrl = new CountingCameraCtrl;
  o->setCameraCtrl(ctrl);
  eAnimate anim;
  o->update(&anim, 3, 0, nullptr, false);
  EXPECT_EQ(ctrl->updates, 1);
  EXPECT_EQ(o->world().pos, (ePoint3{3, 0, 0}));
  // A paused animation stops the controller as well, so the count stays at 1.
  anim.pause();
  o->update(&anim, 3, 0, nullptr, false);
  EXPECT_EQ(ctrl->updates, 1);
  o->releaseCameraCtrl();
  EXPECT_EQ(o->getCameraCtrl(), nullptr);
}

TEST(Observer, ArchiveDropsChildrenAndKeepsTheConstructorsClipDistances) {
  eRefPtr<eObserver> o(new eObserver(ePoint3{1, 2, 3}, 10, 20));
  o->setClipPlanes(10, 5000);
  o->setFov(60);
  new eNode("child", o.get());
  std::vector<uint8_t> bytes = saveToBytes(o.get());
  eRefPtr<eObserver> back = loadFromBytes<eObserver>(bytes);
  EXPECT_EQ(back->childCount(), 0);
  EXPECT_EQ(back->nearDistance(), 32);
  EXPECT_EQ(back->farDistance(), 220000);
  EXPECT_EQ(back->fov(), 60);
  EXPECT_EQ(back->pitch(), 10);
  EXPECT_EQ(back->local().pos, (ePoint3{1, 2, 3}));
  // With the clip distances set again the bytes must match, although `back` has no child: the
  // first archive therefore holds no trace of "child".
  back->setClipPlanes(10, 5000);
  EXPECT_EQ(saveToBytes(back.get()), bytes);
}

TEST(Observer, AViewPutBackFromItsVectorsKeepsItsRoll) {
  struct Case {
    float pitch, yaw, roll;
  } cases[] = {{0, 0, 0.5f}, {20, 135, -1.2f}, {-60, -30, 2.5f}, {10, 200, 0}};
  for (const Case& c : cases) {
    eRefPtr<eObserver> rolled(new eObserver), copy(new eObserver);
    rolled->setAngles(c.pitch, c.yaw);
    // setAngles() has to come first, because the look vector it produces is an argument here.
    rolled->setAnglesWithRoll(c.pitch, c.yaw, c.roll, rolled->look());
    copy->setViewVectors(rolled->look(), rolled->up(), rolled->right());
    expectNear(copy->up(), rolled->up());
    expectNear(copy->right(), rolled->right());
    for (ePoint3 axis : {ePoint3{1, 0, 0}, ePoint3{0, 1, 0}, ePoint3{0, 0, -1}})
      expectNear(copy->local().rot.rotateVector(axis), rolled->local().rot.rotateVector(axis));
    // The same heading can come back a full turn away, such as -160 for 200; remainder() reduces
    // that -360 to 0. One 16-bit step is 360 / 65536, about 0.0055 degrees, which fits in the
    // tolerance.
    EXPECT_NEAR(std::remainder(copy->yaw() - rolled->yaw(), 360.0f), 0, 0.01f) << c.yaw;  // 16-bit angles
  }
}
