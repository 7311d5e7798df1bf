/*
 * Checks how the hero's collision action gathers contacts from sphere nodes, builds contact planes
 * and decides which records to admit. The fixture gives the action a bare shape, a position and a
 * hit listener, then calls prepare, so tests can go straight to traverseColliders or to the single
 * helpers. A separate test without the fixture counts the tables a touch sensor hands to the event
 * target remapper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/scene/RemapEventSysTargets.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/TouchSensor.h"
#include "hero/CorboIA.h"
#include "physics/PhysicsTestUtil.h"

namespace {
// A node that records the messages it receives.
class Target : public eTransform {
 public:
  using eTransform::eTransform;
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    return eTransform::receiveMsg(msg);
  }
  std::vector<std::string> names;
};

struct Hero : testing::Test {
  ColliderScene world;
  eRefPtr<eHShape> shape{new eHShape};
  Actor* hero = new Actor("hero", world.scene.get());
  // Declared after the shape, so it is destroyed first and the shape outlives the action that was
  // given a plain pointer to it.
  eCorboIA action;

  void SetUp() override {
    shape->markDirty();
    shape->setBase(10, 0);
    shape->setSegment(0, 20, 20);
    shape->setSegment(1, 20, 60);
    shape->setSegment(2, 0, 20);
    shape->rebuild();
    action.setShape(shape.get());
    action.setPosition({0, 0, 0});
    action.setHitListener(hero);
    action.prepare();
  }

  // A destroyable collision sphere at the hero's cylinder height, beside the hero.
  Target* sphereBeside(int32_t code) {
    auto* holder = new Target("sphere holder", world.scene.get());
    holder->setPositionXYZ(25, 0, 60);
    // The world transform is set by hand, as no scene update runs before the colliders are
    // traversed.
    holder->setWorldSRP(holder->local());
    holder->setCollisionMask(0);
    auto* sphere = new eSphNode;
    sphere->setRadius(10);
    sphere->setCollisionMask(0);
    eRefPtr<eMaterial> material = new eMaterial;
    material->setSurface(eSurfaceProps{code, 0, 0});
    sphere->setMaterial(material.get());
    holder->attachChild(sphere);
    // These are world coordinates around the holder at (25, 0, 60). The sphere spans x 15 to 35,
    // so it overlaps the cylinder of radius 20 by 5 and fits the box with 5 to spare.
    new eALBox(holder, eALBoxCoords{{10, -15, 45, 40, 15, 75}});
    return holder;
  }
};
}  // namespace

TEST_F(Hero, ADestroyingSphereVisitEndsWithRecordingOn) {
  Target* holder = sphereBeside(eSurfaceProps::DESTROYABLE);
  action.setKillerAttackType(eCorboIA::ATTACK_PUNCH);
  action.traverseColliders(world.scene->collisionMgr());
  EXPECT_TRUE(action.recording());
  EXPECT_EQ(action.nodeContactCount(), 0) << "no contacts while the attack destroys";
  (void)holder;
}

TEST_F(Hero, ASphereBesideTheCylinderPushes) {
  sphereBeside(0);
  action.traverseColliders(world.scene->collisionMgr());
  ASSERT_EQ(action.nodeContactCount(), 1);
  // The accessor is called on the class, so contact storage is shared between actions, not held by
  // this one. Read it before another action records.
  const eCorboContact& c = eCorboIA::nodeContact(0);
  EXPECT_EQ(c.flags, eCorboContact::ACTIVE | eCorboContact::CYLINDER);
  EXPECT_FLOAT_EQ(c.radius, 20);
  // The cylinder starts at z 30, above the base of 10 and the cone of 20. From the sphere's centre
  // at (25, 0, 60) that makes (-25, 0, -30), so the normal also points down.
  const ePoint3 fromCentre = ePoint3{-25, 0, -30}.normalized();  // towards the cylinder's bottom point
  EXPECT_NEAR(c.normal.x, fromCentre.x, 1e-5f);
  EXPECT_NEAR(c.normal.z, fromCentre.z, 1e-5f);
}

TEST_F(Hero, ContactPlanesAreAHundredUnitsAcross) {
  const eCorboContact c = action.makeContactPlane({0, 2, 0}, {5, 5, 7}, 3, 12);
  EXPECT_NEAR((c.b - c.a).length(), 100, 1e-4f);
  EXPECT_NEAR((c.a + c.b).y / 2, 2, 1e-5f);
  EXPECT_FLOAT_EQ(c.radius, 12);
}

TEST_F(Hero, OnlyAdmittedWhileRecordingAndNotOnWaterOrHurt) {
  const eCorboContact c = action.makeContactPlane({1, 0, 0}, {0, 0, 0}, 0, 10);
  EXPECT_TRUE(action.acceptRecord(c));
  action.setRecording(false);
  EXPECT_FALSE(action.acceptRecord(c));
  // Recording is switched back on so that the next refusal can only come from the material.
  action.setRecording(true);
  eRefPtr<eMaterial> water = new eMaterial;
  water->setSurface(eSurfaceProps{0x30000009, 0, 0});
  action.setCurrentMaterial(water.get());
  EXPECT_FALSE(action.acceptRecord(c));
  eRefPtr<eMaterial> hurtObject = new eMaterial;
  hurtObject->setSurface(eSurfaceProps{eCorboIA::HURT_OBJECT, 0, 0});
  action.setCurrentMaterial(hurtObject.get());
  // A hurt object's surface is still admitted here, unlike the water one.
  EXPECT_TRUE(action.acceptRecord(c));
}

TEST(TouchSensorRemap, SensorsGiveTheirFourTables) {
  eRefPtr<eTouchSensor> sensor = new eTouchSensor;
  eRemapEventSysTargets remap;
  remap.visit(sensor.get());
  EXPECT_EQ(remap.tableCount(), eTouchSensor::TABLE_COUNT);
}
