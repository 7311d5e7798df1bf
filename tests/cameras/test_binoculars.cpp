/*
 * Drives the binoculars gadget through begin, opening, closing and end against a scene with a 2D
 * overlay and an owning actor. Gadgets add their views to one switch under the overlay, and
 * opening or closing changes flags on the view and the owner. The remaining tests cover the errors
 * raised by begin and the invisibility switch outside a network game.
 */
#include <gtest/gtest.h>

#include "../game/GameTestUtil.h"
#include "camera/Binoculars.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "ui/StaticSwitch.h"

namespace {
// A scene with the 2D overlay and a hero; the binoculars' overlay is the empty pivot of an empty name.
struct Binoculars : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eOrtho2D* ortho = new eOrtho2D;
  Actor* hero = new Actor("hero", scene.get());

  void SetUp() override {
    // The scene holds the overlay node from here on; begin finds it through the current scene.
    scene->attachChild(ortho);
    eScene::setCurrent(scene.get());
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
  eRefPtr<eBinoculars> make(const char* name) {
    eRefPtr<eBinoculars> b(new eBinoculars);
    b->setName(name);
    // The gadget's name and m_name are separate: setName names the view, while m_name selects the
    // overlay resource.
    b->m_name = eString();
    b->begin(hero, nullptr);
    return b;
  }
};

TEST_F(Binoculars, TwoGadgetsShareTheOverlaySwitch) {
  eRefPtr<eBinoculars> a = make("left"), b = make("right");
  eNode* holder = ortho->findChild(eBinoculars::SWITCH_NAME);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->isKindOf<eStaticSwitch>());
  // The second begin must reuse the existing switch, so the overlay still has a single child with
  // both views beneath it.
  EXPECT_EQ(ortho->childCount(), 1);
  EXPECT_EQ(a->view()->parent(), holder);
  EXPECT_EQ(b->view()->parent(), holder);
  EXPECT_STREQ(a->view()->name().c_str(), "left") << "named like the gadget";
  EXPECT_EQ(a->ownerSwitch(), nullptr) << "one player: no invisibility switch";
  a->end();
  EXPECT_EQ(a->view(), nullptr);
  b->end();
}

TEST_F(Binoculars, OpeningShowsTheViewAndHidingClearsTheOwnersFlag) {
  eRefPtr<eBinoculars> b = make("binoculars");
  b->restart();
  EXPECT_FALSE(b->isViewShown());
  EXPECT_TRUE(hero->hasFlags(eNode::SHOWN));
  b->hideOwner();
  b->openView();
  EXPECT_FALSE(hero->hasFlags(eNode::SHOWN));
  EXPECT_TRUE(b->isViewShown());
  EXPECT_TRUE(b->view()->hasFlags(eNode::ENABLED | eNode::UPDATABLE));
  b->update(nullptr);
  EXPECT_TRUE(b->view()->anim().isPaused()) << "a track of length 0 pauses at once";
  b->closeView();
  b->disableView();
  b->showOwner();
  EXPECT_FALSE(b->isViewShown());
  EXPECT_TRUE(hero->hasFlags(eNode::SHOWN));
  b->end();
}

TEST_F(Binoculars, FaultsAreGadgetErrors) {
  eRefPtr<eBinoculars> b(new eBinoculars);
  // The path climbs out of the data folder, and begin must refuse it.
  b->m_name = "../../outside";
  EXPECT_NE(fatalText([&] { b->begin(hero, nullptr); }).find("leaves the data folder"), std::string::npos);
  eRefPtr<eScene> bare(new eScene);
  Actor* lonely = new Actor("lonely", bare.get());
  // This scene has no eOrtho2D, so begin has nowhere to put the view.
  eScene::setCurrent(bare.get());
  eRefPtr<eBinoculars> c(new eBinoculars);
  c->m_name = eString();
  EXPECT_NE(fatalText([&] { c->begin(lonely, nullptr); }).find("eOrtho2D required."), std::string::npos);
}

TEST(InvisibilitySwitch, OutsideANetworkGameItFollowsItsFlag) {
  eInvisibilitySwitch s;
  EXPECT_TRUE(s.countsAsVisible());
  s.visible = false;
  EXPECT_FALSE(s.countsAsVisible());
}
}  // namespace
