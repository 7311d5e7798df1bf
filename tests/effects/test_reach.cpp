#include <gtest/gtest.h>

#include <cmath>

#include "effects/isWithinReach.h"
#include "engine/scene/Scene.h"
#include "engine/scene/isInViewCone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "scriptrt/ScriptTestUtil.h"

namespace {
constexpr float DEG = E_PI / 180;

// A point at the distance and angle (degrees) to the side of the facing -Y, at the height.
ePoint3 ahead(float distance, float degrees, float height = 0) {
  return {distance * std::sin(degrees * DEG), -distance * std::cos(degrees * DEG), height};
}

class ReachTest : public testing::Test {
 protected:
  void SetUp() override { eScene::setCurrent(scene.get()); }
  void TearDown() override { eScene::setCurrent(nullptr); }
  Actor* actorAt(const ePoint3& position, Script* script = nullptr, const eQuat& rotation = eQuat::identity()) {
    auto* a = new Actor("a", scene.get());
    if (script) a->setScript(script);
    a->setWorldSRP(eSRP{rotation, position, 1});
    return a;
  }

  eRefPtr<eScene> scene{new eScene};
  eRefPtr<Script> hero{newClass("Hero")};
  eRefPtr<Script> bigHero{newClass("BigHero", hero.get())};
  eRefPtr<Script> mine{newClass("Mine")};
};
}  // namespace

TEST_F(ReachTest, TheViewConeLimitsYawAndOptionallyPitch) {
  struct Case {
    ePoint3 target;
    float yawLimit, pitchLimit;
    bool inside;
  };
  const Case cases[] = {
      {ahead(100, 0), 30, -1, true},
      {ahead(100, 29), 30, -1, true},
      {ahead(100, 31), 30, -1, false},
      {ahead(100, -31), 30, -1, false},
      {ahead(100, 179), 180, -1, true},
      // 45 degrees above and below: the pitch limit counts only when above 0.
      {ahead(100, 0, 100), 30, -1, true},
      {ahead(100, 0, 100), 30, 0, true},
      {ahead(100, 0, 100), 30, 44, false},
      {ahead(100, 0, 100), 30, 46, true},
      {ahead(100, 0, -100), 30, 44, false},
      {ahead(100, 10, 0), 30, 1, true},
      // Straight above, the yaw difference (90 from the facing) stands in for the pitch.
      {{0, 0, 100}, 180, 89, false},
      {{0, 0, 100}, 180, 91, true},
  };
  Actor* self = actorAt({0, 0, 0});
  for (const Case& c : cases) {
    Actor* target = actorAt(c.target);
    EXPECT_EQ(isInViewCone(self, target, c.yawLimit, nullptr, c.pitchLimit), c.inside)
        << c.target << " yaw limit " << c.yawLimit << " pitch limit " << c.pitchLimit;
  }
  float yaw = -1;
  EXPECT_FALSE(isInViewCone(self, actorAt(ahead(100, -31)), 30, &yaw, -1));
  EXPECT_NEAR(yaw, 31, 1e-3);
  EXPECT_TRUE(isInViewCone(self, actorAt(ahead(100, -150)), 180, &yaw, -1));
  EXPECT_NEAR(yaw, 150, 1e-3) << "the shorter way round";
}

TEST_F(ReachTest, TheViewConeTurnsWithTheActor) {
  eQuat turn;
  turn.setAxisAngle(0, 0, 1, E_PI / 2);
  Actor* self = actorAt({50, 50, 0}, nullptr, turn);
  const ePoint3 facing = turn.rotateVector(ePoint3{0, -1, 0});
  EXPECT_TRUE(isInViewCone(self, actorAt(ePoint3{50, 50, 0} + facing * 100), 5, nullptr, -1));
  EXPECT_FALSE(isInViewCone(self, actorAt(ePoint3{50, -50, 0}), 5, nullptr, -1));
}

TEST_F(ReachTest, ReachCountsFromAboveTheFeetWithAHeroTargetRaisedLikeTheSelf) {
  struct Case {
    ePoint3 target;
    Script* script;
    float reach;
    bool within;
  };
  // Reach 100: the horizontal limit is 164 and the yaw limit (164 / 800 + 0.5) * 16 = 11.28 degrees.
  const Case cases[] = {
      {ahead(100, 0), nullptr, 100, true},
      {ahead(163, 0), nullptr, 100, true},
      {ahead(165, 0), nullptr, 100, false},
      {ahead(100, 11), nullptr, 100, true},
      {ahead(100, 12), nullptr, 100, false},
      // From reach 336 on the whole 16 degrees count.
      {ahead(500, 15.5f), nullptr, 800, true},
      {ahead(500, 16.5f), nullptr, 800, false},
      // The height difference is measured from 64 above the self: -90 is out, +90 still in.
      {ahead(100, 0, 64 + 90), nullptr, 100, false},
      {ahead(100, 0, 64 + 89), nullptr, 100, true},
      {ahead(100, 0, 64 - 90), nullptr, 100, true},
      {ahead(100, 0, 64 - 91), nullptr, 100, false},
      // A hero (or a class extending one) is measured from 64 above its feet too.
      {ahead(100, 0, -30), nullptr, 100, false},
      {ahead(100, 0, -30), mine.get(), 100, false},
      {ahead(100, 0, -30), hero.get(), 100, true},
      {ahead(100, 0, -30), bigHero.get(), 100, true},
      {ahead(100, 0, 64 + 30), hero.get(), 100, false},
  };
  Actor* self = actorAt({0, 0, 0});
  for (const Case& c : cases) {
    Actor* target = actorAt(c.target, c.script);
    EXPECT_EQ(isWithinReach(self, target, c.reach), c.within)
        << c.target << " reach " << c.reach << (c.script ? " scripted" : "");
  }
}
