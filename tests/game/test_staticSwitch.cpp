// The static switch updates every child outside split-screen drawing and only the drawn view's child inside it.
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"
#include "engine/scene/splitScreenView.h"
#include "ui/StaticSwitch.h"

TEST(StaticSwitch, EachViewUpdatesOnlyItsOwnChild) {
  eRefPtr<eStaticSwitch> node(new eStaticSwitch("switch"));
  eTransform* children[2];
  for (eTransform*& c : children) {
    c = new eTransform;
    // The local x of 5 is the mark: under an identity parent an update brings it into the world
    // position, while reset puts the world position back to 0.
    c->setPosition(ePoint3{5, 0, 0});
    node->attachChild(c);
  }
  const eSRP parent = eSRP::identity();
  auto updated = [&](int i) { return children[i]->world().pos.x == 5; };
  auto reset = [&] {
    for (eTransform* c : children) c->setWorldSRP(eSRP::identity());
  };
  const struct {
    int view;
    // View -1 stands for drawing outside split screen and updates both children. View 2 has no
    // child here, so neither is updated.
    bool first, second;
  } cases[] = {{-1, true, true}, {0, true, false}, {1, false, true}, {2, false, false}};
  for (const auto& c : cases) {
    reset();
    splitScreenViewIndex = c.view;
    node->update(nullptr, 1, 0, &parent, true);
    EXPECT_EQ(updated(0), c.first) << c.view;
    EXPECT_EQ(updated(1), c.second) << c.view;
  }
  // The view index is global, so it goes back to -1 for the tests that follow.
  splitScreenViewIndex = -1;
  EXPECT_STREQ(node->getTypeInfo()->name, "eStaticSwitch");
}
