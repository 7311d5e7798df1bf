/*
 * Checks billboards split into proxies, which stand in the scene, and targets, which hold the
 * quad's size and the instances and can be shared by several proxies. A proxy's begin adds to its
 * target's capacity and enters the target in one of two global lists, chosen by its sorted value.
 * The lists and the count of live proxies are shared by all tests here, so each test has to leave
 * them empty.
 */
#include "InstancesTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Environment.h"
#include "engine/scene/XRef.h"
#include "engine/scene/sceneActions.h"

namespace {

class AnimBillboardTest : public InstancesTest {
 protected:
  void SetUp() override {
    InstancesTest::SetUp();
    scene = new eScene;
    eScene::setCurrent(scene.get());
  }
  // The global lists hold references to targets, so they are emptied while the scene still exists.
  // The base fixture goes last, in the reverse order of SetUp.
  void TearDown() override {
    animBillboardsShutdown();
    scene = nullptr;
    InstancesTest::TearDown();
  }
  // Half sizes of 3 and 4 give a half diagonal of 5, which the bound test expects. The sorted
  // value is also the index of the list that takes the target.
  eRefPtr<eAnimBillboardTarget> makeTarget(uint8_t sorted) {
    eRefPtr<eAnimBillboardTarget> t(new eAnimBillboardTarget);
    t->sorted = sorted;
    t->halfWidth = 3;
    t->halfHeight = 4;
    t->offset = {1, 2, 3};
    t->name = "fx/flame.ifl";
    return t;
  }
  eRefPtr<eScene> scene;
};

TEST_F(AnimBillboardTest, ProxiesRegisterTheirTargetOnceInTheListOfItsSorting) {
  eRefPtr<eAnimBillboardTarget> blended = makeTarget(1);
  eRefPtr<eAnimBillboardTarget> opaque = makeTarget(0);
  eRefPtr<eAnimBillboardProxy> a(new eAnimBillboardProxy(blended.get()));
  eRefPtr<eAnimBillboardProxy> b(new eAnimBillboardProxy(blended.get()));
  eRefPtr<eAnimBillboardProxy> c(new eAnimBillboardProxy(opaque.get()));
  EXPECT_TRUE(a->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA));
  // The first proxy begins twice. Its second call must count for nothing, so the blended target
  // ends with a capacity of 2 and not 3.
  for (eAnimBillboardProxy* p : {a.get(), b.get(), c.get(), a.get()}) p->begin();
  EXPECT_EQ(blended->capacity(), 2);
  EXPECT_EQ(opaque->capacity(), 1);
  ASSERT_EQ(theAnimBillboardLists[1].count(), 1);
  ASSERT_EQ(theAnimBillboardLists[0].count(), 1);
  EXPECT_EQ(theAnimBillboardLists[1][0].get(), blended.get());
  EXPECT_EQ(theAnimBillboardLists[0][0].get(), opaque.get());
  const int holders = 1;  // this test's reference
  EXPECT_EQ(blended->refCount(), holders + 1 + 2);  // the list's and the two proxies'

  Cloner cloner;
  eRefPtr<eAnimBillboardProxy> copy(static_cast<eAnimBillboardProxy*>(a->clone(cloner)));
  EXPECT_EQ(copy->target(), blended.get());
  // The clone shares the target but has not registered with it yet. If it took over the flag, its
  // own begin would pass for a repeat and the capacity would stay at 2.
  EXPECT_FALSE(copy->hasFlags(eAnimBillboardProxy::TARGET_REGISTERED));
  EXPECT_EQ(eAnimBillboardProxy::liveCount(), 4);
  copy->begin();
  EXPECT_EQ(blended->capacity(), 3);
  EXPECT_EQ(theAnimBillboardLists[1].count(), 1);

  animBillboardsShutdown();
  EXPECT_EQ(theAnimBillboardLists[0].count() + theAnimBillboardLists[1].count(), 0);
  // The list's reference is gone; the three left besides the test's own belong to the two first
  // proxies and the clone.
  EXPECT_EQ(blended->refCount(), holders + 3);  // the proxies keep theirs
}

TEST_F(AnimBillboardTest, TheBoundCoversTheQuadAndIsEmptyWithoutATarget) {
  eRefPtr<eAnimBillboardTarget> target = makeTarget(1);
  eRefPtr<eAnimBillboardProxy> with(new eAnimBillboardProxy(target.get()));
  eRefPtr<eAnimBillboardProxy> without(new eAnimBillboardProxy);
  const eSphere& bound = with->getBound();
  // The radius is sqrt(3 * 3 + 4 * 4) = 5, and the centre is the target's offset.
  EXPECT_FLOAT_EQ(bound.radius, 5);
  EXPECT_FLOAT_EQ(bound.centre.z, 3);
  // A negative radius marks an empty sphere.
  EXPECT_LT(without->getBound().radius, 0);
}

TEST_F(AnimBillboardTest, TheManagerNodeComesOnlyWithProxies) {
  eAnimBillboardTarget* none = nullptr;
  // A proxy left over from another test would bring the manager in at the first call, so the count
  // has to start at 0.
  ASSERT_EQ(eAnimBillboardProxy::liveCount(), 0);
  animBillboardsEnsureManager();
  EXPECT_EQ(findNodeOfType(scene.get(), eXRefManager::staticTypeInfo()), nullptr);
  eRefPtr<eAnimBillboardProxy> proxy(new eAnimBillboardProxy(none));
  animBillboardsEnsureManager();
  EXPECT_NE(findNodeOfType(scene.get(), eXRefManager::staticTypeInfo()), nullptr);
}

TEST_F(AnimBillboardTest, BatchesGrowPastTheRegisteredCapacity) {
  eRefPtr<eAnimBillboardTarget> target = makeTarget(0);
  eRefPtr<eAnimBillboardProxy> proxy(new eAnimBillboardProxy(target.get()));
  proxy->begin();
  eDrawContext ctx;
  ctx.matrixStack.load(eMatrix4::identity(), 2);
  // One registered proxy makes a capacity of 1, so the second instance already goes past it.
  for (int i = 0; i < 5; ++i) target->addInstance(ctx);
  ASSERT_EQ(target->count(), 5);
  // Under the identity matrix the instance lies at the target's offset, with z = 3. The 2 loaded
  // beside the matrix comes back as the scale and does not stretch the offset.
  EXPECT_FLOAT_EQ(target->instance(4).z, 3);
  EXPECT_FLOAT_EQ(target->instance(4).scale, 2);
}

TEST_F(AnimBillboardTest, ProxiesAndTargetsResaveToTheSameBytes) {
  eRefPtr<eAnimBillboardTarget> target = makeTarget(0);
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  root->attachChild(new eAnimBillboardProxy(target.get()));
  root->attachChild(new eAnimBillboardProxy(target.get()));
  saveScene("a.ar", root.get());
  eObject* object = loadArchive(Archive::Source::file("a.ar"), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  ASSERT_TRUE(object && object->isKindOf<eGroup>());
  eRefPtr<eGroup> loaded(static_cast<eGroup*>(object));
  auto* group = static_cast<eGroup*>(loaded.get());
  ASSERT_EQ(group->childCount(), 2);
  auto* p = static_cast<eAnimBillboardProxy*>(group->child(0));
  ASSERT_TRUE(p->isKindOf<eAnimBillboardProxy>());
  ASSERT_NE(p->target(), nullptr);
  // The proxies shared one target when saved, so loading must give them one object again and not a
  // copy each.
  EXPECT_EQ(p->target(), static_cast<eAnimBillboardProxy*>(group->child(1))->target());
  EXPECT_STREQ(p->target()->name.c_str(), "fx/flame.ifl");
  EXPECT_EQ(p->target()->sorted, 0);
  EXPECT_FLOAT_EQ(p->target()->halfHeight, 4);
  saveScene("b.ar", loaded.get());
  // Equal bytes also cover the fields that are not compared one by one above.
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "a.ar"), TestFiles::read(files.gameDirectory() / "b.ar"));
}

}  // namespace
