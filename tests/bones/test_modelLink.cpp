/*
 * Tests how things attach to the bones of a model that an actor wears through an eModelCache.
 * Links are nodes placed at a bone through a virtual slot of the model; operations such as
 * eLookAtCtrl and eGiraffeNeck register with the cache and change a bone's matrix when the cache
 * updates. The fixtures build a model from a small transform tree, give it to an actor and make
 * the scene current. The tests then follow positions, slot sharing, registration order, limits and
 * error texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bones/BonesTestUtil.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/BoneCtrl.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelLink.h"
#include "engine/model/ModelProxy.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {

using testing::HasSubstr;

// An actor wearing a model of root -> "+arm" (at x 10) -> "+hand" (at y 5), and a "+head" on the root.
struct ModelTest : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<eModel> model{new eModel};
  Actor* actor = nullptr;
  eModelCache* cache = nullptr;

  void SetUp() override {
    eScene::setCurrent(scene.get());
    eRefPtr<eTransform> root(new eTransform("root", nullptr));
    eTransform* arm = new eTransform("+arm", root.get());
    arm->setPosition({10, 0, 0});
    eTransform* hand = new eTransform("+hand", arm);
    hand->setPosition({0, 5, 0});
    new eTransform("+head", root.get());
    model->build(root.get(), "m", nullptr);
    actor = new Actor("a", scene.get());
    cache = new eModelCache;
    // The cache is bound to the actor and sized by the model's xform count before a proxy puts it
    // under the actor, where gadgets look for it.
    cache->init(actor, model.get(), model->xformCount());
    actor->attachChild(new eModelProxy(cache));
  }
  void TearDown() override { eScene::setCurrent(nullptr); }

  // Runs the constructor gadget through begin and end and returns the link, which stays on the
  // actor after end. It is found by its target name, so give links on one actor different names.
  // The result is null if no such node exists.
  eModelLink* makeLink(const char* source, const char* target, bool lazy) {
    eRefPtr<eModelLinkCtor> ctor(new eModelLinkCtor);
    ctor->source = source;
    ctor->target = target;
    ctor->lazyUpdate = lazy;
    ctor->begin(actor, nullptr);
    ctor->end();
    return static_cast<eModelLink*>(actor->findByName(eString(target)));
  }
};

TEST_F(ModelTest, LinkFollowsTheXformChainWithoutTheRoot) {
  ASSERT_EQ(model->xformCount(), 4);
  eModelLink* link = makeLink("+hand", "weapon", false);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->parent(), actor);
  EXPECT_EQ(actor->child(actor->childCount() - 1), link);
  // Moving the actor separates the two results: the link's local position is arm plus hand, (10,
  // 5, 0), while its world x also contains the actor's 100.
  actor->setPosition({100, 0, 0});
  actor->computeWorldSRP();
  link->update(&actor->anim(), 1, 0, &actor->world(), true);
  EXPECT_EQ(link->local().pos.x, 10);
  EXPECT_EQ(link->local().pos.y, 5);
  EXPECT_EQ(link->world().pos.x, 110);

  eModelLink* head = makeLink("+head", "hat", false);
  head->update(&actor->anim(), 1, 0, &actor->world(), true);
  EXPECT_EQ(head->local().pos.x, 0);
  EXPECT_NE(head->virtualSlot(), link->virtualSlot());
  // The virtual slot goes with the bone, not with the link: two links to "+hand" share one, while
  // "+head" has its own.
  EXPECT_EQ(makeLink("+hand", "shield", false)->virtualSlot(), link->virtualSlot());
}

TEST_F(ModelTest, LazyLinkKeepsALargeScaleAndSkipsUpdates) {
  eModelLink* link = makeLink("+hand", "fx", true);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isLazy());
  EXPECT_EQ(link->local().scale, eModelLink::LAZY_SCALE);
  link->update(&actor->anim(), 1, 0, &actor->world(), true);
  // An ordinary link would have moved to x = 10 here; a lazy one keeps its position through
  // update.
  EXPECT_EQ(link->local().pos.x, 0);
  link->restart(&actor->anim());
  EXPECT_EQ(link->lastFrame(), -1);
}

TEST_F(ModelTest, LinkWithoutModelCacheIsAGadgetError) {
  // This actor has no model proxy among its children, so begin finds no cache and must report
  // that.
  Actor* plain = new Actor("plain", scene.get());
  eRefPtr<eModelLinkCtor> ctor(new eModelLinkCtor);
  EXPECT_EQ(ctor->target, eString(eModelLinkCtor::DEFAULT_TARGET));
  EXPECT_THAT(fatalMessageOf([&] { ctor->begin(plain, nullptr); }),
              HasSubstr("no eModelCache. use <prop misc.models> to create it."));
}

TEST_F(ModelTest, BoneNotInTheModelIsFatal) {
  // The gadget keeps its default bone "Dummy01", which the fixture's model "m" does not contain.
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  EXPECT_THAT(fatalMessageOf([&] { look->begin(actor, nullptr); }), HasSubstr("no 'Dummy01' xform in model 'm'."));
}

// A model whose "Dummy01" xform places a mesh, worn by a second actor.
struct ModelBoneTest : ModelTest {
  Actor* wearer = nullptr;
  eModelCache* wearerCache = nullptr;
  eRefPtr<eModel> dummyModel{new eModel};

  void SetUp() override {
    ModelTest::SetUp();
    eRefPtr<eTransform> root(new eTransform("root", nullptr));
    eTransform* bone = new eTransform(eLookAtCtrl::DEFAULT_BONE, root.get());
    eTriMesh* mesh = new eTriMesh("mesh", bone, nullptr, eBox3::empty());
    mesh->setGeoSet(new eGeoSet);
    dummyModel->build(root.get(), "d", nullptr);
    wearer = new Actor("w", scene.get());
    wearerCache = new eModelCache;
    wearerCache->init(wearer, dummyModel.get(), dummyModel->xformCount());
    wearer->attachChild(new eModelProxy(wearerCache));
  }
  // Read this after a gadget has begun on the bone; until an operation is registered there, the
  // slot may still be eModel::NO_SLOT.
  int slotOfBone() const { return dummyModel->xform(dummyModel->findXform(eLookAtCtrl::DEFAULT_BONE)).opSlot; }
};

TEST_F(ModelBoneTest, GadgetsRegisterOnceAndUnregisterAtEnd) {
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  look->begin(wearer, nullptr);
  EXPECT_EQ(look->extraCtrl(), nullptr);
  const int slot = slotOfBone();
  ASSERT_NE(slot, eModel::NO_SLOT);
  EXPECT_EQ(wearerCache->xformOps(slot), look.get());
  look->end();
  look->begin(wearer, nullptr);
  eRefPtr<eGiraffeNeck> neck(new eGiraffeNeck);
  neck->begin(wearer, nullptr);
  EXPECT_EQ(wearerCache->xformOps(slot), neck.get());
  // Operations on one bone form a list linked through their own next members, the latest
  // registered first. An operation can therefore be in one list only, and next must be null again
  // once the others have gone.
  EXPECT_EQ(neck->next, look.get());
  EXPECT_EQ(look->next, nullptr);
  neck->end();
  look->end();
  EXPECT_EQ(wearerCache->xformOps(slot), nullptr);

  // A second begin without an end leaves the operation in the list once; a destroyed one leaves it.
  look->begin(wearer, nullptr);
  look->begin(wearer, nullptr);
  EXPECT_EQ(wearerCache->xformOps(slot), look.get());
  // With the link stored in the operation, inserting it twice would make it point to itself and a
  // walk along the list would not end.
  EXPECT_EQ(look->next, nullptr);
  // Drops the last reference without calling end; the destructor has to take the operation out, or
  // the cache would keep a dangling pointer.
  look = nullptr;
  EXPECT_EQ(wearerCache->xformOps(slot), nullptr);
}

// Actors wearing one model of a root with kept xforms "+x0" .. "+x20".
struct LimitTest : testing::Test {
  // One more than the 20 virtual slots, so "+x20" is the first bone that finds none free.
  static constexpr int XFORMS = 21;
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<eModel> model{new eModel};

  void SetUp() override {
    eScene::setCurrent(scene.get());
    eRefPtr<eTransform> root(new eTransform("root", nullptr));
    for (int i = 0; i < XFORMS; ++i) new eTransform(eString::format("+x%d", i), root.get());
    model->build(root.get(), "lim", nullptr);
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
  std::pair<Actor*, eModelCache*> wear(const char* name) {
    Actor* actor = new Actor(name, scene.get());
    eModelCache* cache = new eModelCache;
    cache->init(actor, model.get(), model->xformCount());
    actor->attachChild(new eModelProxy(cache));
    return {actor, cache};
  }
  struct NoOp : eXformOp {
    void apply(eMatrix4& m) override {
      // An operation passes the matrix on itself; one that did not call next would cut off those
      // registered before it.
      if (next) next->apply(m);
    }
  };
};

TEST_F(LimitTest, VirtualXformsAreLimitedToTwenty) {
  Actor* actor = wear("a").first;
  eRefPtr<eModelLinkCtor> ctor(new eModelLinkCtor);
  // Calling end does not give a slot back: twenty begin and end pairs on different bones use up
  // the model's slots, and the next bone fails.
  for (int i = 0; i < eModel::VIRTUAL_XFORM_SLOTS; ++i) {
    ctor->source = eString::format("+x%d", i);
    ctor->target = ctor->source;
    ctor->begin(actor, nullptr);
    ctor->end();
  }
  ctor->source = "+x20";
  EXPECT_EQ(fatalMessageOf([&] { ctor->begin(actor, nullptr); }), "lim/+x20: Too many virtual xforms. (max 20)");
}

TEST_F(LimitTest, XformOpsAreLimitedAndNeverShareASlotAcrossBones) {
  eModelCache* firstCache = wear("a").second;
  eModelCache* secondCache = wear("b").second;
  NoOp ops[6];
  firstCache->registerXformOp(&ops[0], "+x0");
  secondCache->registerXformOp(&ops[1], "+x1");
  // Slot numbers belong to the model that both caches share. The second actor's "+x1" must not get
  // the number of the first actor's "+x0", or an operation would show up at the wrong bone in the
  // other cache.
  const int slot0 = model->xform(model->findXform("+x0")).opSlot;
  const int slot1 = model->xform(model->findXform("+x1")).opSlot;
  EXPECT_NE(slot0, slot1);
  EXPECT_EQ(firstCache->xformOps(slot1), nullptr);
  EXPECT_EQ(secondCache->xformOps(slot0), nullptr);
  firstCache->registerXformOp(&ops[2], "+x2");
  // This takes the fourth and last slot, counting the one used through the second cache, so "+x4"
  // fails although the first cache holds only three operations.
  firstCache->registerXformOp(&ops[3], "+x3");
  EXPECT_EQ(fatalMessageOf([&] { firstCache->registerXformOp(&ops[4], "+x4"); }),
            "Too many xform ops, max 4, xform '+x4'.");
  // The slots are still full, yet the unknown name is what gets reported: the bone is looked up
  // before the limit is tested.
  EXPECT_EQ(fatalMessageOf([&] { firstCache->registerXformOp(&ops[5], "head"); }),
            "no 'head' xform in model 'lim'.");
  // The operations live on the stack and have to leave the lists before they are destroyed. Number
  // 1 was registered with the second cache; numbers 4 and 5 were refused and need no removal.
  for (int i = 0; i < 4; ++i) (i == 1 ? secondCache : firstCache)->unregisterXformOp(&ops[i], "", nullptr);
}

TEST_F(ModelBoneTest, OperationsRunAtTheirBoneOnly) {
  eDrawContext ctx;
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  look->begin(wearer, nullptr);
  look->setEnabled(true);
  look->restart();
  eQuat q;
  q.setAxisAngle(0, 0, 1, 0.5f);
  look->setTargetRotation(q);
  ctx.frameNumber = 1;
  wearerCache->update(ctx);
  const int x = dummyModel->findXform(eLookAtCtrl::DEFAULT_BONE);
  eMatrix4 r;
  r.setRotation(q);
  // Neither the bone nor the root above it has a transform of its own, so the bone's matrix must
  // equal the bare rotation.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(wearerCache->matrix(x).m[i], r.m[i], 1e-6) << i;
  // Another actor of the same model shares the bone's slot number, not the operation.
  Actor* other = new Actor("o", scene.get());
  eModelCache* otherCache = new eModelCache;
  otherCache->init(other, dummyModel.get(), dummyModel->xformCount());
  other->attachChild(new eModelProxy(otherCache));
  otherCache->update(ctx);
  EXPECT_EQ(otherCache->matrix(x).m[1], 0);
  EXPECT_EQ(otherCache->matrix(x).m[0], 1);
  look->end();
}

TEST_F(ModelTest, NeckOperationLiftsTheBoneAboveTheModelFrame) {
  eDrawContext ctx;
  eRefPtr<eGiraffeNeck> neck(new eGiraffeNeck);
  struct Case {
    float z, minHeight;
    bool on;
    float expected;
  };
  // While switched on, the operation raises the height to the minimum but does not lower it: 2
  // becomes 5 and 7 stays 7. Switched off, 2 stays 2.
  for (const Case& k : {Case{2, 5, true, 5}, Case{7, 5, true, 7}, Case{2, 5, false, 2}}) {
    neck->setMinHeight(k.minHeight, k.on);
    eMatrix4 m = eMatrix4::identity();
    // Element 14 is the z translation of the matrix.
    m.m[14] = k.z;
    neck->apply(m);
    EXPECT_EQ(m.m[14], k.expected);
  }
}

TEST_F(ModelTest, LazyLinkDrawsOnlyWhenTheModelWasDrawnThisFrame) {
  eDrawContext ctx;
  eModelLink* link = makeLink("+hand", "fx", true);
  ctx.frameNumber = 3;
  // The model has not been updated in frame 3 yet, so the link skips drawing and lastFrame stays
  // at -1. After the cache's update in the same frame it draws and records 3.
  link->innerDraw(ctx);
  EXPECT_EQ(link->lastFrame(), -1);
  cache->update(ctx);
  link->innerDraw(ctx);
  EXPECT_EQ(link->lastFrame(), 3);
  // Element 13 is the y translation; the hand's 5 would still be here if the link had not popped
  // its matrix.
  EXPECT_EQ(ctx.matrixStack.top().matrix.m[13], 0);  // the stack is back as it was
}

}  // namespace
