// The rigid-body world, its scratch memory and the conversion of the level's meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "core/FatalMessage.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/Physicable.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/script/runtime/Actor.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A world held by one plain physics gadget for the test's length.
struct World : testing::Test {
  // The scene is declared first because the actor's initialiser already uses it.
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("actor", scene.get());
  eRefPtr<ePhysicable> user{new ePhysicable};

  void SetUp() override {
    // The scene has to be current before begin, which creates the world for its first user and
    // converts the scene's meshes; the capture keeps its report out of the test output.
    eScene::setCurrent(scene.get());
    CaptureStdout();
    user->begin(actor, nullptr);
    GetCapturedStdout();
  }
  void TearDown() override {
    // Some tests leave the scratch open and others have closed it already, so this end has to work
    // in both cases. It comes before the user lets go of the world.
    odeScratchEnd();
    user->end();
    eScene::setCurrent(nullptr);
  }
};

TEST_F(World, ScratchBumpsRoundedBlocksAndRewindsToAMark) {
  odeScratchBegin();
  ASSERT_TRUE(odeScratchIsOpen());
  char* zero = static_cast<char*>(odeScratchAlloc(0));
  char* one = static_cast<char*>(odeScratchAlloc(1));
  char* next = static_cast<char*>(odeScratchAlloc(17));
  // A request of 0 bytes returns the current top without moving it, so the next block starts at
  // the same address. Sizes round up to 16: 0, 1 and 17 bytes take 0 + 16 + 32 = 48.
  EXPECT_EQ(one, zero);
  EXPECT_EQ(next, one + 16);
  EXPECT_EQ(odeScratchUsed(), 48u);
  // Freeing rewinds the top to the given address rather than returning one block. This address is
  // the top itself, so nothing changes; next lies at 16 and one at 0.
  odeScratchFree(next + 32);
  EXPECT_EQ(odeScratchUsed(), 48u);
  odeScratchFree(next);
  EXPECT_EQ(odeScratchUsed(), 16u);
  odeScratchFree(one);
  EXPECT_EQ(odeScratchUsed(), 0u);
  EXPECT_GE(odeScratchHighWater(), 48u);
}

TEST_F(World, ScratchGrowsPastItsBufferRewindsAcrossBlocksAndNamesTheLimit) {
  odeScratchBegin();
  char* first = static_cast<char*>(odeScratchAlloc(ODE_MEM_BUFFER_SIZE - 32));
  // Exactly fills the 32 bytes left, so the capacity must not grow yet; the boundary itself still
  // fits.
  odeScratchAlloc(32);
  EXPECT_EQ(odeScratchUsed(), size_t(ODE_MEM_BUFFER_SIZE));
  EXPECT_EQ(odeScratchCapacity(), size_t(ODE_MEM_BUFFER_SIZE));
  // A request past the buffer's end goes to a new block, twice the scratch's size.
  char* grown = static_cast<char*>(odeScratchAlloc(1));
  // Capacity adds up all blocks: the fixed buffer of 1048576 bytes plus a second one as large.
  EXPECT_EQ(odeScratchCapacity(), size_t(2 * ODE_MEM_BUFFER_SIZE));
  EXPECT_EQ(odeScratchUsed(), size_t(ODE_MEM_BUFFER_SIZE) + 16);
  // Writes the last byte of the rounded 16, so a memory checker would notice a block that is too
  // short.
  grown[15] = 1;
  // One bigger than any block gets one of its own size.
  odeScratchAlloc(3 * size_t(ODE_MEM_BUFFER_SIZE));
  EXPECT_EQ(odeScratchCapacity(), size_t(2 * ODE_MEM_BUFFER_SIZE) + 3 * size_t(ODE_MEM_BUFFER_SIZE));
  // A mark in the fixed buffer frees the later blocks for reuse.
  odeScratchFree(first + 64);
  EXPECT_EQ(odeScratchUsed(), 64u);
  // With 64 bytes used, a full buffer's worth no longer fits the fixed buffer and lands at the
  // start of the second block, which was kept. The capacity therefore stays at 5 buffers.
  EXPECT_EQ(static_cast<char*>(odeScratchAlloc(ODE_MEM_BUFFER_SIZE)), grown);
  EXPECT_EQ(odeScratchCapacity(), size_t(5 * ODE_MEM_BUFFER_SIZE));
  // The requests alone add up to 4 buffers and 16 bytes at their peak; reaching 5 takes counting
  // the unused rest of the second block too.
  EXPECT_GE(odeScratchHighWater(), size_t(5 * ODE_MEM_BUFFER_SIZE));
  EXPECT_EQ(fatalMessageOf([] { odeScratchAlloc(size_t(ODE_MEM_MAX_SIZE)); }),
            "OdeMem: buffer overrun... ODE_MEM_BUFFER_SIZE=1048576, sz=1073741824.");
  odeScratchEnd();
  odeScratchRelease();
  // After the release only the fixed buffer is left, so a later test does not start with grown
  // blocks.
  EXPECT_EQ(odeScratchCapacity(), size_t(ODE_MEM_BUFFER_SIZE));
}

TEST_F(World, AStepWithTheScratchClosedWarnsAndAStepWithItOpenStepsTheBodies) {
  dBodyID body = dBodyCreate(theOdeWorld.world());
  dBodySetPosition(body, 0, 0, 100);
  CaptureStdout();
  // No odeScratchBegin has run, so the step warns and returns without touching the body, whose
  // height stays exactly 100.
  invokeOdeWorldStep(0.1f);
  EXPECT_EQ(GetCapturedStdout(), "WARNING: no memory for invokeOdeWorldStep.\n");
  EXPECT_EQ(dBodyGetPosition(body)[2], 100);

  odeScratchBegin();
  CaptureStdout();
  invokeOdeWorldStep(0.1f);
  invokeOdeWorldStep(0.1f);
  const std::string out = GetCapturedStdout();
  odeScratchEnd();
  EXPECT_LT(dBodyGetPosition(body)[2], 100);
  // The stepper's arena came from the scratch buffer and went back to it.
  EXPECT_GT(odeScratchHighWater(), 0u);
  // The stepper may or may not report a new maximum here, so only the form of the output is
  // checked, and only if there is some.
  if (!out.empty()) {
    EXPECT_EQ(out.rfind("OdeMem: max = ", 0), 0u) << out;
  }
}

// Wrecked chariots' parts lie side by side on the ground, every other body hinged to the next as a wheel to its
// chassis: one island whose contacts, more than fit the fixed buffer's matrix, all hold the parts up.
constexpr int WRECK_PARTS = 12;

void layWreck(dBodyID (&bodies)[WRECK_PARTS]) {
  dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  for (int i = 0; i < WRECK_PARTS; ++i) {
    bodies[i] = dBodyCreate(theOdeWorld.world());
    theOdeWorld.addBody(bodies[i], dCreateBox(theOdeWorld.topSpace(), 40, 40, 40), nullptr);
    // Six parts to a row, two rows. Sides of 40 at a spacing of 39.9 overlap by 0.1, and a centre
    // at 19.9 sinks each part 0.1 into the ground, so everything touches from the first step.
    dBodySetPosition(bodies[i], dReal(i % 6) * 39.9, dReal(i / 6) * 39.9, 19.9);
    if (i % 2) {
      dJointID hinge = dJointCreateHinge(theOdeWorld.world(), nullptr);
      // Attaching has to come before the anchor, which the library stores relative to the attached
      // bodies. Odd parts are hinged to their left neighbour, near the middle between both: part 1
      // at x = 39.9 gets its anchor at 19.9.
      dJointAttach(hinge, bodies[i - 1], bodies[i]);
      dJointSetHingeAnchor(hinge, dReal(i % 6) * 39.9 - 20, dReal(i / 6) * 39.9, 19.9);
    }
  }
}

TEST_F(World, TouchingBodiesKeepEveryContactAndRestOnTheGround) {
  constexpr int PARTS = WRECK_PARTS;
  dBodyID bodies[PARTS];
  layWreck(bodies);
  int most = 0;
  CaptureStdout();
  for (int f = 0; f < 30; ++f) {
    odeScratchBegin();
    for (int s = 0; s < 2; ++s) {
      // Two sub-steps share one scratch window, as in a frame; running out of memory would show up
      // as a fatal message in place of "<no error>".
      EXPECT_EQ(fatalMessageOf([] { invokeOdeWorldStep(1.0f / 60); }), "<no error>");
      most = std::max(most, theOdeWorld.stepContactCount());
    }
    odeScratchEnd();
  }
  GetCapturedStdout();
  // Twelve boxes with four ground contacts each make 48, so a higher count proves that contacts
  // between the parts are kept as well.
  EXPECT_GT(most, 48);
  EXPECT_GT(odeScratchHighWater(), size_t(ODE_MEM_BUFFER_SIZE));
  for (dBodyID body : bodies) EXPECT_NEAR(dBodyGetPosition(body)[2], 20, 1);
}

// The stepper keeps its memory over a window's sub-steps, growing it past the fixed buffer, and gives it back when
// the window closes, to take it afresh in the next: windows of one, two or five sub-steps move the wreck alike.
TEST_F(World, SubStepsGroupedIntoWindowsAnyWayMoveTheBodiesAlike) {
  constexpr int STEPS = 30;
  std::vector<std::vector<dReal>> runs;
  // Each size divides 30, so every run makes exactly 30 steps; a size that does not would make
  // fewer and the runs could not be compared.
  for (const int perWindow : {1, 2, 5}) {
    dBodyID bodies[WRECK_PARTS];
    layWreck(bodies);
    CaptureStdout();
    for (int window = 0; window < STEPS / perWindow; ++window) {
      odeScratchBegin();
      for (int s = 0; s < perWindow; ++s) invokeOdeWorldStep(1.0f / 60);
      // What the stepper holds lies in this window's scratch.
      EXPECT_GT(odeScratchUsed(), 0u);
      odeScratchEnd();
    }
    GetCapturedStdout();
    std::vector<dReal>& run = runs.emplace_back();
    // Copies x, y and z out now, because the pointers lead into bodies that go away with the world
    // just below.
    for (dBodyID body : bodies) run.insert(run.end(), dBodyGetPosition(body), dBodyGetPosition(body) + 3);
    // Ending the only user destroys the world and beginning again makes a new one, so each run
    // lays its wreck in an empty world.
    user->end();
    CaptureStdout();
    user->begin(actor, nullptr);
    GetCapturedStdout();
  }
  EXPECT_GT(odeScratchHighWater(), size_t(ODE_MEM_BUFFER_SIZE));
  // Compared exactly, with no tolerance: regrouping the sub-steps may not change even the last
  // bit.
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
}

// Balls dropped apart: each keeps its contact with the ground and rests there, however many there are.
TEST_F(World, AHundredDroppedBallsAllRestOnTheGround) {
  dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  std::vector<dBodyID> balls;
  for (int i = 0; i < 100; ++i) {
    dBodyID body = dBodyCreate(theOdeWorld.world());
    dMass mass;
    dMassSetSphereTotal(&mass, 1, 10);
    dBodySetMass(body, &mass);
    // Centres 30 apart leave gaps of 10 between balls of radius 10, so they never need to touch;
    // the heights run from 50 to 170 so that they land at different times.
    dBodySetPosition(body, dReal(i % 10) * 30, dReal(i / 10) * 30, 50 + dReal(i % 7) * 20);
    // Bound directly rather than through addBody, which accepts no more than MAX_ODE_BODIES, 32,
    // where this test needs 100.
    dGeomSetBody(dCreateSphere(theOdeWorld.topSpace(), 10), body);
    balls.push_back(body);
  }
  CaptureStdout();
  for (int f = 0; f < 60; ++f) {
    odeScratchBegin();
    for (int s = 0; s < 2; ++s) invokeOdeWorldStep(1.0f / 60);
    odeScratchEnd();
  }
  GetCapturedStdout();
  // A resting sphere has one contact with a plane, so the last step must count one for each ball.
  EXPECT_EQ(theOdeWorld.stepContactCount(), 100);
  for (dBodyID body : balls) EXPECT_NEAR(dBodyGetPosition(body)[2], 10, 0.01);
}

TEST_F(World, TheWorldLivesWhileAnyUserHoldsIt) {
  eRefPtr<ePhysicable> second = new ePhysicable;
  second->begin(actor, nullptr);
  EXPECT_EQ(theOdeWorld.userCount(), 2);
  user->end();
  // The first user has gone but the second still holds the world; only the last end destroys it.
  EXPECT_TRUE(theOdeWorld.exists());
  second->end();
  EXPECT_FALSE(theOdeWorld.exists());
  EXPECT_EQ(theOdeWorld.bodyCount(), 0);
  odeScratchBegin();
  // Without a world, opening the scratch has no effect.
  EXPECT_FALSE(odeScratchIsOpen());
  CaptureStdout();
  // Begins again so that the end in TearDown has a world to let go of.
  user->begin(actor, nullptr);
  GetCapturedStdout();
  EXPECT_TRUE(theOdeWorld.exists());
}

TEST_F(World, AThirtyThirdBodyIsFatalNamingTheLimit) {
  for (int i = 0; i < MAX_ODE_BODIES; ++i) {
    dBodyID body = dBodyCreate(theOdeWorld.world());
    theOdeWorld.addBody(body, dCreateSphere(theOdeWorld.topSpace(), 1), nullptr);
  }
  // Made outside the checked call, so the fatal message can come only from addBody. The loop has
  // already filled all 32 places.
  dBodyID body = dBodyCreate(theOdeWorld.world());
  dGeomID sphere = dCreateSphere(theOdeWorld.topSpace(), 1);
  EXPECT_EQ(fatalMessageOf([&] { theOdeWorld.addBody(body, sphere, nullptr); }),
            "Too many bodies (33, max MAX_ODE_BODIES=32).");
}

TEST_F(World, ChariotPartsSeeTheirContactsAndTheSurfacesTheyTouch) {
  dGeomID ground = dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  eOdeWorld::setGeomSurfaceBits(ground, eOdeWorld::surfaceResponseBits(0x4000000c));
  dBodyID wheel = dBodyCreate(theOdeWorld.world());
  dGeomID part = dCreateSphere(theOdeWorld.topSpace(), 10);
  theOdeWorld.addBody(wheel, part, nullptr);
  // Chariot 1, slot 3.
  eOdeWorld::setGeomOwnerByte(part, 1 * ODE_CONTACT_WORDS_PER_CHARIOT + 3);
  // A centre at 5 with radius 10 reaches 5 below the ground; at 50 the wheel is 40 clear of it.
  dBodySetPosition(wheel, 0, 0, 5);
  theOdeWorld.collide();
  EXPECT_EQ(theOdeWorld.contactWord(11), eOdeWorld::CONTACT_TOUCHED | eOdeWorld::RESPONSE_SWAMP_SLOW);
  dBodySetPosition(wheel, 0, 0, 50);
  theOdeWorld.collide();
  // The word is made anew by each collide, so a touch does not linger once the wheel has left the
  // ground.
  EXPECT_EQ(theOdeWorld.contactWord(11), 0u);
}

TEST_F(World, GeometryWordsKeepTheirOtherBits) {
  dGeomID g = dCreateSphere(theOdeWorld.topSpace(), 1);
  eOdeWorld::setGeomOwnerByte(g, 9);
  // The low byte holds the owner; 0x10000 is in the word before any surface is set.
  EXPECT_EQ(eOdeWorld::geomWord(g), 0x10009u);
  eOdeWorld::setGeomSurfaceBits(g, 0x100200);
  // Setting the surface replaces the old bits, so 0x10000 goes and 0x100200 comes, while owner 9
  // stays. Setting the owner next leaves the surface alone in turn.
  EXPECT_EQ(eOdeWorld::geomWord(g), 0x100209u);
  eOdeWorld::setGeomOwnerByte(g, 10);
  EXPECT_EQ(eOdeWorld::geomWord(g), 0x10020au);
  struct Case {
    int32_t code;
    uint32_t bits;
  };
  // Different codes may share a response, and the plain code 5 gives 0x10000, the same bit the new
  // sphere showed above.
  for (Case c : {Case{0x1000000a, 0xa0000}, Case{0x20000010, 0xa0000}, Case{0x20000006, 0x40000},
                 Case{0x20000007, 0x40000}, Case{0x30000009, 0x60000}, Case{0x4000000c, 0x100000}, Case{5, 0x10000}})
    EXPECT_EQ(eOdeWorld::surfaceResponseBits(c.code), c.bits) << c.code;
  EXPECT_EQ(eOdeWorld::surfaceSoundBit(0), 0x200u);
  EXPECT_EQ(eOdeWorld::surfaceSoundBit(1), 0x100u);
  EXPECT_EQ(eOdeWorld::surfaceSoundBit(0x4000), 0x4000u);
}

TEST_F(World, BodyStatesThatAreNotFiniteNeverReachTheLibrary) {
  dBodyID body = dBodyCreate(theOdeWorld.world());
  const float nan = std::nanf("");
  CaptureStdout();
  EXPECT_FALSE(eOdeWorld::setBodyState(body, {nan, 0, 0}, eQuat::identity(), {0, 0, 0}, {0, 0, 0}));
  // This speed is finite but too large; the next call has a rotation of zero length. All three
  // calls must return false and leave the body where it was.
  EXPECT_FALSE(eOdeWorld::setBodyState(body, {0, 0, 0}, eQuat::identity(), {2e7f, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(eOdeWorld::setBodyState(body, {0, 0, 0}, eQuat{0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
  GetCapturedStdout();
  EXPECT_EQ(dBodyGetPosition(body)[0], 0);
  EXPECT_TRUE(eOdeWorld::setBodyState(body, {1, 2, 3}, eQuat::identity(), {0, 0, 0}, {0, 0, 0}));
  EXPECT_EQ(fromOde(dBodyGetPosition(body)), (ePoint3{1, 2, 3}));
  EXPECT_EQ(quatFromOde(dBodyGetQuaternion(body)), eQuat::identity());
}

TEST(StripUnrolling, KeepsOneWindingAndEmitsDegenerateTriangles) {
  const uint16_t indices[] = {0, 1, 2, 3, 4, 7, 7, 8};
  const uint16_t lengths[] = {5, 3};
  eArray<uint32_t> out;
  eOdeWorld::unrollStrips(indices, lengths, 2, out);
  // The first strip, 0 1 2 3 4, gives three triangles; the second one of them swaps its first two
  // indices, 1 2 3 becoming 2 1 3, to keep the winding. The second strip starts afresh, and its
  // triangle 7 7 8 stays although it has no area.
  const std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3, 2, 3, 4, 7, 7, 8};
  EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), expected);
}

// Strip meshes: one triangle of a square's strip each.
eRefPtr<eTriMesh> stripMesh(const char* name, float z) {
  // A mesh straight from makeMesh has no strips, which the conversion refuses, so the indices and
  // one strip of length 4 are added here.
  eRefPtr<eTriMesh> mesh = makeMesh(floorQuad(-100, -100, 100, 100, z));
  mesh->setName(name);
  eGeoSet* set = mesh->geoSet();
  auto* indices = new eIndexArray(4);
  for (int i = 0; i < 4; ++i) indices->set(i, uint16_t(i));
  set->setIndexArray(indices);
  auto* strips = new eIndexArray(1);
  strips->set(0, 4);
  set->setStripArray(strips);
  return mesh;
}

TEST(MeshConversion, ConvertsCollidableMeshesOutsideActorsAndNamesAMeshWithoutStrips) {
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  eGroup* group = new eGroup("plain", scene.get());
  group->attachChild(stripMesh("floor", 0).get());
  Actor* holder = new Actor("holder", scene.get());
  holder->attachChild(stripMesh("under an actor", 0).get());
  eRefPtr<eTriMesh> hidden = stripMesh("not collidable", 0);
  hidden->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  scene->attachChild(hidden.get());
  eRefPtr<eTriMesh> water = stripMesh("water", -10);
  eRefPtr<eMaterial> waterMaterial = new eMaterial;
  waterMaterial->setSurface(eSurfaceProps{0x30000009, 0, 0});
  water->setMaterial(waterMaterial.get());
  scene->attachChild(water.get());

  eRefPtr<ePhysicable> user = new ePhysicable;
  CaptureStdout();
  user->begin(holder, nullptr);
  const std::string out = GetCapturedStdout();
  // Only the floor and the water count: one of the other meshes lies under an actor and one
  // collides with nothing.
  EXPECT_EQ(out.rfind("ConvertToOdeTriMeshes: 2 mesh(es), ", 0), 0u) << out;
  EXPECT_EQ(theOdeWorld.triMeshCount(), 2);
  // Conversion also marks the level's own mesh: the water's surface code gives it the pass-through
  // bit.
  EXPECT_EQ(water->collisionMask() & eOdeWorld::PASS_THROUGH_COLLISION_BIT, eOdeWorld::PASS_THROUGH_COLLISION_BIT);
  // The world has to go first, since meshes are converted when a first user creates it.
  user->end();

  group->attachChild(makeMesh(floorQuad(0, 0, 1, 1, 0)).get());
  static_cast<eNode*>(group->child(1))->setName("no strips");
  EXPECT_EQ(fatalMessageOf([&] { user->begin(holder, nullptr); }), "no strips: need IndexedTriStrips.");
  user->end();
  eScene::setCurrent(nullptr);
}
}  // namespace
