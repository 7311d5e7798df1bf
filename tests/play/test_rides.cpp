// The rides as a player rides them: the dog pulls the cart round its course on the leash while the arrows steer it
// and right Shift jumps it; the horse gallops with the up arrow, brakes with the down arrow and jumps, an arrow
// turns it, also off a fence it ran into, it glances off the coach beside its start, and a bull slides off a fence;
// the player's chariot stands, is driven with right Shift onto the embers ahead, crashes and goes back onto its
// course, and backed up past the field's catapult it is pushed away by a bomb. None of them makes the rigid-body
// solver complain.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "PlayGame.h"
#include "SceneDump.h"

using namespace play;

namespace {
constexpr const char* SOLVER_FAULT = "LCP internal error";
constexpr auto RIDE_LIMIT = std::chrono::seconds(120);

double bandMean(const Picture& p) {
  double mean[3];
  p.mean(mean, 0, p.height / 3, p.width, 2 * p.height / 3);
  return mean[0] + mean[1] + mean[2];
}

// The way the player's ride has gone, summed over its steps between scene prints (with "-edx"): a loaded machine
// runs fewer frames a second, so a ride is given by its way, not its time.
class Odometer {
 public:
  explicit Odometer(Game& game) : m_game(game) { read(); }
  double read() {
    auto now = dumpPlacements(m_game);
    if (!now.count(RIDE)) return m_way;
    if (m_seen) m_way += distance(m_last, now[RIDE]);
    m_last = now[RIDE];
    m_seen = true;
    return m_way;
  }
  // Reads until the way is longer than `far` or the time is up.
  bool waitPast(double far, Clock::duration limit = RIDE_LIMIT) {
    return waitUntil([&] { return read() > far; }, limit);
  }

 private:
  static constexpr const char* RIDE = "$hero";
  Game& m_game;
  Placement m_last;
  double m_way = 0;
  bool m_seen = false;
};

// Drives the ride with the key until it has gone `far`: held down, or a Shift key (under which the print key would
// be another key) in pulses with the scene prints between them.
bool driveFar(const PrivateDisplay& display, Game& game, KeySym key, double far) {
  constexpr auto PULSE = std::chrono::seconds(2);
  Odometer way(game);
  if (key != XK_Shift_L && key != XK_Shift_R) {
    HeldKeys held(display, game.window(), {key});
    return way.waitPast(far);
  }
  return waitUntil([&] {
    game.press(key, PULSE);
    return way.read() > far;
  }, RIDE_LIMIT);
}

// Waits until the camera has moved the picture's middle band away from what it showed.
bool viewMovedFrom(const Game& game, const Picture& before) {
  return waitUntil([&] { return bandMean(game.capture()) != bandMean(before); });
}
}  // namespace

using PlayRides = PlayTest;

TEST_F(PlayRides, TheDogPullsTheCartOnItsLeashTheArrowsSteerAndRightShiftJumps) {
  // Left is held over a stretch of the course.
  constexpr double STEERED_WAY = 600;
  ASSERT_TRUE(startReady(game, {"-edx", "demo_dogcart"}, "DogCart: ready"));
  const Picture before = game.capture();
  EXPECT_GE(before.distinctColours(), 8u);
  ASSERT_TRUE(game.waitFor("DogCart: rolling", 1, RIDE_LIMIT)) << game.output();
  EXPECT_TRUE(driveFar(display, game, XK_Left, STEERED_WAY)) << game.output();
  game.press(XK_Shift_R);
  EXPECT_TRUE(game.waitFor("DogCart: jumps", 1, std::chrono::seconds(20))) << game.output();
  EXPECT_TRUE(viewMovedFrom(game, before)) << "the camera follows the cart";
  EXPECT_FALSE(game.says(SOLVER_FAULT)) << game.output();
  EXPECT_FALSE(game.says("nan")) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(PlayRides, TheHorseGallopsWithTheUpArrowBrakesWithTheDownArrowAndJumps) {
  ASSERT_TRUE(startReady(game, {"demo_horse"}, "Rumak: ready"));
  const Picture before = game.capture();
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Rumak: gallops", 1, RIDE_LIMIT)) << game.output();
    ASSERT_TRUE(game.waitFor("Rumak: at full gallop", 1, RIDE_LIMIT)) << game.output();
    game.press(XK_Shift_R);
  }
  {
    HeldKeys down(display, game.window(), {XK_Down});
    EXPECT_TRUE(game.waitFor("Rumak: brakes", 1, std::chrono::seconds(20))) << game.output();
  }
  EXPECT_TRUE(viewMovedFrom(game, before)) << "the camera follows the horse";
  EXPECT_FALSE(game.says(SOLVER_FAULT)) << game.output();
  EXPECT_TRUE(game.running());
}

TEST_F(PlayRides, ThePlayersChariotStandsAndDrivesWithoutASolverFault) {
  ASSERT_TRUE(startReady(game, {"-edx", "demo_chariot"}, "Chariot: ready"));
  ASSERT_TRUE(game.waitFor("horsePosY=-542")) << game.output();
  const Picture before = game.capture();
  // From the level start's placement at rest through the ride onto the embers ahead, its crash and the respawn at
  // rest on the course.
  settledPlacements(game);
  {
    HeldKeys drive(display, game.window(), {XK_Shift_R});
    EXPECT_TRUE(game.waitFor("Chariot: crashed, back on the course", 1, RIDE_LIMIT)) << game.output();
  }
  // Frames on after the respawn: a scene print comes after it.
  EXPECT_TRUE(dumpPlacements(game).count("$hero")) << game.output();
  const std::string output = game.output();
  EXPECT_NE(output.find("Horse: pulling at "), std::string::npos) << "the horses see the team's speed\n" << output;
  EXPECT_LT(output.find("Horse: standing"), output.find("Horse: pulling at ")) << output;
  EXPECT_EQ(countOf(output, SOLVER_FAULT), 0u) << output;
  EXPECT_EQ(output.find("not a player"), std::string::npos) << output;
  EXPECT_TRUE(viewMovedFrom(game, before)) << "the camera follows the chariot";
  EXPECT_TRUE(game.running());
}

// The townsman on the way: the galloping horse runs into him, and its script puts it back at the start.
TEST_F(PlayRides, TheHorseThatRunsIntoTheCitizenGoesBackToTheStart) {
  ASSERT_TRUE(startReady(game, {"demo_horse"}, "Rumak: ready"));
  EXPECT_TRUE(game.says("Citizen: standing")) << game.output();
  constexpr const char* MET = "Rumak: ran into the citizen, back at y ";
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor(MET, 1, RIDE_LIMIT)) << game.output();
  }
  const std::string output = game.output();
  EXPECT_NEAR(atof(output.c_str() + output.find(MET) + strlen(MET)), 0, 1) << output;
  EXPECT_TRUE(game.running());
}

// The coach stands beside the start: the horse galloping with the right arrow held circles round into it and glances
// off its side.
TEST_F(PlayRides, TheHorseThatTurnsIntoTheCoachGlancesOffItsSide) {
  ASSERT_TRUE(startReady(game, {"demo_horse"}, "Rumak: ready"));
  EXPECT_TRUE(game.says("Coach: standing")) << game.output();
  {
    HeldKeys upRight(display, game.window(), {XK_Up, XK_Right});
    ASSERT_TRUE(game.waitFor("Rumak: touches the coach", 1, RIDE_LIMIT)) << game.output();
    const size_t touched = game.output().find("Rumak: touches the coach");
    EXPECT_TRUE(waitUntil([&] { return game.output().find("Rumak: slides off", touched) != std::string::npos; },
                          RIDE_LIMIT))
        << game.output();
  }
  EXPECT_FALSE(game.says(SOLVER_FAULT)) << game.output();
  EXPECT_TRUE(game.running());
}

// The same meadow ridden on a bull, with a fence across the way: the galloping bull runs into it and slides off.
TEST_F(PlayRides, TheBullSlidesOffTheFenceAcrossItsWay) {
  ASSERT_TRUE(startReady(game, {"-miscini", "demo_bull"}, "Byk: ready"));
  {
    HeldKeys up(display, game.window(), {XK_Up});
    ASSERT_TRUE(game.waitFor("Byk: gallops", 1, RIDE_LIMIT)) << game.output();
    EXPECT_TRUE(game.waitFor("Byk: slides off", 1, RIDE_LIMIT)) << game.output();
  }
  EXPECT_TRUE(game.running());
}

// The field's catapult stands behind the start and off to the west, out of reach of a chariot there: one that backs
// up (Space held) straight past it comes within its reach, and a bomb it throws bursts on the chariot and pushes it
// away to the east.
TEST_F(PlayRides, TheCatapultsBombPushesAChariotThatBacksUpPastIt) {
  constexpr double PUSHED_EAST = 200;
  const std::string burst(43, 'C');
  ASSERT_TRUE(startReady(game, {"-edx", "demo_chariot"}, "horsePosY=-542"));
  auto start = settledPlacements(game);
  ASSERT_TRUE(start.count("$hero")) << game.output();
  EXPECT_FALSE(game.says(burst)) << "no bomb reaches the chariot at its start\n" << game.output();
  {
    HeldKeys back(display, game.window(), {XK_space});
    ASSERT_TRUE(game.waitFor(burst, 1, RIDE_LIMIT)) << game.output();
  }
  const std::string output = game.output();
  EXPECT_NE(output.find(" touch: ChariotBomb"), std::string::npos) << output;
  EXPECT_NE(output.find("BBBBBBBBB = 375000", output.find(burst)), std::string::npos) << output;
  std::map<std::string, Placement> now;
  EXPECT_TRUE(waitUntil([&] {
    now = dumpPlacements(game);
    return now.count("$hero") && now["$hero"].pos[0] - start["$hero"].pos[0] > PUSHED_EAST;
  }, std::chrono::seconds(30))) << "the chariot backs up along x = " << start["$hero"].pos[0] << " and is pushed east";
  EXPECT_EQ(countOf(game.output(), SOLVER_FAULT), 0u) << game.output();
  EXPECT_TRUE(game.running());
}

// Two players on one machine: each has a chariot of their own at a start of their own, and each one's drive key
// (right Shift for the first, left Shift for the second) pulls their own team only. A team coasts a long way once
// driven: the first one's way ends on the embers, which send it back onto its course at rest.
TEST_F(PlayRides, InASplitScreenEachPlayersDriveKeyPullsTheirOwnChariot) {
  // A drive is held until its chariot has moved MOVED; a chariot that nobody drives stays within STILL, and one just
  // back on its course, still settling, within a CREEP_SHARE-th of a drive.
  constexpr double MOVED = 150;
  constexpr double STILL = 40;
  constexpr double CREEP_SHARE = 3;
  ASSERT_TRUE(game.start({"-edx", "-np=2", "demo_chariot"}));
  ASSERT_TRUE(game.waitForWindow());
  // The window with the focus runs its frames.
  game.press(XK_Control_L, TYPING_HOLD);
  ASSERT_TRUE(game.waitFor("Chariot: ready", 2)) << game.output();
  ASSERT_TRUE(game.waitFor("horsePosY=-542", 2)) << "a rig for each chariot\n" << game.output();

  auto start = settledPlacements(game);
  ASSERT_TRUE(start.count("$hero") && start.count("$hero-2")) << readFile(game.writableRoot() / "scene_dump.esd");
  EXPECT_GT(distance(start["$hero"], start["$hero-2"]), 600) << "each chariot at a start of its own";

  auto afterFirst = pressUntilMoved(game, XK_Shift_R, "$hero", start["$hero"], MOVED);
  EXPECT_GT(distance(start["$hero"], afterFirst["$hero"]), MOVED) << "right Shift drives the first chariot";
  EXPECT_LT(distance(start["$hero-2"], afterFirst["$hero-2"]), STILL) << "and leaves the second one";

  ASSERT_TRUE(game.waitFor("Chariot: crashed, back on the course", 1, RIDE_LIMIT)) << game.output();
  settledPlacements(game);
  auto back = dumpPlacements(game);
  const size_t beforeSecond = game.mark();
  auto afterSecond = pressUntilMoved(game, XK_Shift_L, "$hero-2", back["$hero-2"], MOVED);
  const double secondDriven = distance(back["$hero-2"], afterSecond["$hero-2"]);
  EXPECT_GT(secondDriven, MOVED) << "left Shift drives the second chariot";
  // The first chariot, creeping on its course, may reach the embers again and go back once more: a jump that is
  // no drive.
  if (game.output().find("Chariot: crashed", beforeSecond) == std::string::npos) {
    EXPECT_LT(distance(back["$hero"], afterSecond["$hero"]), secondDriven / CREEP_SHARE) << "and leaves the first one";
  }

  const std::string output = game.output();
  EXPECT_EQ(countOf(output, SOLVER_FAULT), 0u) << output;
  EXPECT_EQ(output.find("not a player"), std::string::npos) << output;
  EXPECT_TRUE(game.running());
}

namespace {
struct FollowedRide {
  const char* level;
  const char* ready;   // what the ride says once it can start
  KeySym drive;        // the key held to ride on
  const char* moving;  // what the ride says once it moves
  double way;          // about the way ten seconds at full speed take it
};
// The ride's body covers at least this share of the picture's middle (the middle half of its width and height): the
// horse about 0.17, the chariot 0.07 and the dog cart, the smallest, 0.050 to 0.053.
constexpr double LARGE_SHARE = 0.035;

// The share of the picture's middle that is neither the sky nor the grass.
double middleShare(const Picture& p) {
  size_t n = 0, all = 0;
  for (int y = p.height / 4; y < 3 * p.height / 4; ++y)
    for (int x = p.width / 4; x < 3 * p.width / 4; ++x, ++all) {
      const int r = p.at(x, y)[0], g = p.at(x, y)[1], b = p.at(x, y)[2];
      const bool sky = b > r + 30 && b >= g, grass = g > r + 20 && g > b + 10;
      n += !sky && !grass;
    }
  return all ? double(n) / double(all) : 0;
}

class FollowCamera : public PlayTest, public testing::WithParamInterface<FollowedRide> {};
}  // namespace

// The camera follows the ride from behind: after ten seconds' way at full speed the ride still fills the screen's
// middle.
TEST_P(FollowCamera, TheRideStaysLargeInTheMiddleOfTheScreen) {
  const FollowedRide& ride = GetParam();
  ASSERT_TRUE(startReady(game, {"-edx", ride.level}, ride.ready));
  ASSERT_TRUE(driveFar(display, game, ride.drive, ride.way)) << game.output();
  EXPECT_TRUE(game.says(ride.moving)) << game.output();
  const Picture p = game.capture();
  EXPECT_GT(middleShare(p), LARGE_SHARE) << p.save(game.home() / "ride.ppm");
}

INSTANTIATE_TEST_SUITE_P(Rides, FollowCamera,
                         testing::Values(
                             FollowedRide{"demo_horse", "Rumak: ready", XK_Up, "Rumak: gallops", 2800},
                             FollowedRide{"demo_dogcart", "DogCart: ready", XK_Up, "DogCart: rolling", 4000},
                             FollowedRide{"demo_chariot", "horsePosY=-542", XK_Shift_R, "Horse: pulling at ", 8000}));

namespace {
// The horse ride started with the up arrow held, once the horse gallops.
class GallopingHorse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.usable());
    ASSERT_TRUE(startReady(game, {"-edx", "demo_horse"}, "Rumak: ready"));
    up.emplace(display, game.window(), std::initializer_list<KeySym>{XK_Up});
    ASSERT_TRUE(game.waitFor("Rumak: gallops", 1, RIDE_LIMIT)) << game.output();
  }

  // The screen's right: the camera's look turned a quarter to the right about the up axis.
  static void screenRight(const Placement& camera, double right[2]) {
    double look[3];
    lookOf(camera, look);
    right[0] = look[1];
    right[1] = -look[0];
  }

  PrivateDisplay display;
  Game game{display};
  std::optional<HeldKeys> up;
};

struct Turn {
  KeySym arrow;
  double side;  // +1: to the screen's right, -1: to its left
};
class HorseSteering : public GallopingHorse, public testing::WithParamInterface<Turn> {};
}  // namespace

// Seen from behind (the follow camera), an arrow held while galloping turns the horse to that side of the screen.
TEST_P(HorseSteering, AnArrowTurnsTheHorseToItsSideOfTheScreen) {
  constexpr double TURNED = 100;
  const Turn& turn = GetParam();
  auto before = dumpPlacements(game);
  ASSERT_TRUE(before.count("$hero") && before.count("$observer")) << game.output();
  double right[2];
  screenRight(before["$observer"], right);
  // Held until the horse has gone that far to the side (a busy machine runs fewer frames a second).
  double sideways = 0;
  game.hold(turn.arrow, true);
  const bool turned = waitUntil([&] {
    auto now = dumpPlacements(game);
    const double moved[2] = {now["$hero"].pos[0] - before["$hero"].pos[0], now["$hero"].pos[1] - before["$hero"].pos[1]};
    sideways = turn.side * (moved[0] * right[0] + moved[1] * right[1]);
    return sideways > TURNED || sideways < -TURNED;
  }, RIDE_LIMIT);
  game.hold(turn.arrow, false);
  EXPECT_TRUE(turned);
  EXPECT_GT(sideways, TURNED) << "to the arrow's side, not the other";
}

INSTANTIATE_TEST_SUITE_P(Rides, HorseSteering, testing::Values(Turn{XK_Right, 1}, Turn{XK_Left, -1}));

// Turned left off the way, the galloping horse runs into the fence that closes the meadow and is held by it; the
// right arrow then turns it off the fence to the screen's right (the camera behind it).
TEST_F(GallopingHorse, AtAFenceTheArrowSteersItOffToItsSideOfTheScreen) {
  constexpr double FENCE_X = 900, FENCE_BEHIND_Y = 2250, NEAR_THE_FENCE = 250, OFF_THE_FENCE = 350;
  Placement hero;
  const auto follow = [&](const std::function<bool(const Placement&, const Placement&)>& done) {
    return waitUntil([&] {
      auto now = dumpPlacements(game);
      if (!now.count("$hero")) return false;
      const Placement last = hero;
      hero = now["$hero"];
      return done(last, hero);
    }, RIDE_LIMIT);
  };
  // Left until it gallops towards the fence on its left (+x), then straight on: to that fence, or past its end to
  // the one behind.
  game.hold(XK_Left, true);
  const bool turned = follow([](const Placement& a, const Placement& b) {
    const double dx = b.pos[0] - a.pos[0], dy = b.pos[1] - a.pos[1];
    return dx > 0 && dx > std::fabs(dy);
  });
  game.hold(XK_Left, false);
  ASSERT_TRUE(turned);
  // At the fence the horse stalls or, sampled seldom on a busy machine, is seen sliding along it.
  ASSERT_TRUE(follow([&](const Placement&, const Placement& b) {
    return b.pos[0] > FENCE_X - NEAR_THE_FENCE || b.pos[1] > FENCE_BEHIND_Y - NEAR_THE_FENCE;
  })) << "the horse gallops on at " << hero.pos[0] << ", " << hero.pos[1];
  auto atFence = dumpPlacements(game);
  ASSERT_TRUE(atFence.count("$hero") && atFence.count("$observer")) << game.output();
  double right[2];
  screenRight(atFence["$observer"], right);
  game.hold(XK_Right, true);
  const bool off = follow([&](const Placement&, const Placement& p) { return distance(p, atFence["$hero"]) > OFF_THE_FENCE; });
  game.hold(XK_Right, false);
  EXPECT_TRUE(off) << "the horse stays at " << hero.pos[0] << ", " << hero.pos[1];
  const double moved[2] = {hero.pos[0] - atFence["$hero"].pos[0], hero.pos[1] - atFence["$hero"].pos[1]};
  EXPECT_GT(moved[0] * right[0] + moved[1] * right[1], 0) << "to the screen's right";
}
