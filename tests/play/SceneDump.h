// The placements a running game prints with its scene print (the 'u' key, with "-edx" for the transforms): each
// named transform's world position and rotation, and what a camera placed so sees.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <X11/keysym.h>

#include "PlayGame.h"

namespace play {
struct Placement {
  double pos[3] = {0, 0, 0};
  double rot[4] = {0, 0, 0, 1};  // x, y, z, w
};

// "& Transform[class]: name" followed by " * world: [ scale, (x, y, z, w), ((axis), angle), (px, py, pz) ]".
inline std::map<std::string, Placement> readPlacements(const std::string& dump) {
  std::map<std::string, Placement> placements;
  std::istringstream lines(dump);
  std::string line, name;
  while (std::getline(lines, line)) {
    const size_t transform = line.find("& Transform[");
    if (transform != std::string::npos) {
      const size_t colon = line.find("]: ", transform);
      name = colon == std::string::npos ? "" : line.substr(colon + 3);
      continue;
    }
    const size_t world = line.find("* world: [");
    if (world == std::string::npos || name.empty()) continue;
    Placement p;
    double scale = 0, axis[3], angle = 0;
    if (sscanf(line.c_str() + world, "* world: [ %lf, (%lf, %lf, %lf, %lf), ((%lf, %lf, %lf), %lf), (%lf, %lf, %lf) ]",
               &scale, &p.rot[0], &p.rot[1], &p.rot[2], &p.rot[3], &axis[0], &axis[1], &axis[2], &angle, &p.pos[0],
               &p.pos[1], &p.pos[2]) == 12)
      placements[name] = p;
    name.clear();
  }
  return placements;
}

// Presses the print key and reads what the game printed since, once the print's transforms have stopped growing
// for a while: a busy machine may pause the game in the middle of a long print (the game's other lines go on).
inline std::map<std::string, Placement> dumpPlacements(Game& game) {
  constexpr auto PRINT_QUIET = std::chrono::milliseconds(600);
  const size_t mark = game.mark();
  game.press('u', TYPING_HOLD);
  std::string text;
  size_t transforms = 0;
  Clock::time_point grown = Clock::now();
  waitUntil([&] {
    text = game.output().substr(mark);
    const size_t now = countOf(text, "& Transform[");
    if (now != transforms) {
      transforms = now;
      grown = Clock::now();
      return false;
    }
    return transforms > 0 && Clock::now() - grown >= PRINT_QUIET;
  }, std::chrono::seconds(30));
  return readPlacements(text);
}

inline double distance(const Placement& a, const Placement& b) {
  const double d[3] = {a.pos[0] - b.pos[0], a.pos[1] - b.pos[1], a.pos[2] - b.pos[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The placements once every hero has stood still for a while (the level's things may push a hero at the start).
inline std::map<std::string, Placement> settledPlacements(Game& game) {
  constexpr auto STILL_FOR = std::chrono::milliseconds(1500);
  constexpr double STILL = 0.5;
  std::map<std::string, Placement> last = dumpPlacements(game), now;
  waitUntil([&] {
    std::this_thread::sleep_for(STILL_FOR);
    now = dumpPlacements(game);
    bool still = !now.empty();
    for (const auto& [name, p] : now)
      if (name.rfind("$hero", 0) == 0) still = still && last.count(name) && distance(last[name], p) < STILL;
    last = now;
    return still;
  }, std::chrono::seconds(40));
  return now;
}

// Presses the key for `pulse` again and again until the named transform lies more than `far` from `from`, or the
// time is up; answers the placements printed last. A loaded machine runs fewer frames a second, so a walk or a drive
// is given by its distance, not its time. (The print key is pressed between the pulses: with Shift held it would be
// another key.)
inline std::map<std::string, Placement> pressUntilMoved(Game& game, KeySym key, const std::string& name,
                                                        const Placement& from, double far,
                                                        Clock::duration pulse = std::chrono::milliseconds(500),
                                                        Clock::duration limit = WAIT_LIMIT) {
  std::map<std::string, Placement> now;
  waitUntil([&] {
    game.press(key, pulse);
    now = dumpPlacements(game);
    return now.count(name) && distance(from, now[name]) > far;
  }, limit);
  return now;
}

// The arrow keys walk a hero in the camera's frame. Under a start camera behind a hero that faces -y they walk it
// along the level's axes (up -y, left +x, down +y, right -x); a follow camera swings behind a turning hero, so each
// stride's heading tells how far the view has turned since.
struct ArrowKey {
  KeySym key;
  double angle;  // of the walk under the start's camera, radians from +x
};
constexpr ArrowKey ARROWS[] = {{XK_Up, -M_PI / 2}, {XK_Left, 0}, {XK_Down, M_PI / 2}, {XK_Right, M_PI}};
// Each hold walks at most this long before the hero's place is read again.
constexpr auto LONGEST_STRIDE = std::chrono::milliseconds(3000);
constexpr double STRIDE_PER_UNIT = 5;  // milliseconds of holding per unit of distance left, at a brisk frame rate
// A stride that covered less than half of the way left is held longer the next time (a busy machine's slow frames
// walk less in the same hold), up to this many times as long; one that overshot, shorter again.
constexpr double SLOWEST_FRAMES = 8;
constexpr double SEEN_STRIDE = 10;     // a stride at least this long shows the camera's turn
constexpr int STRIDES = 40;

inline double wrapAngle(double a) { return std::remainder(a, 2 * M_PI); }

// Walks the named hero to the point (x, y) until it stands within `near` of it or the text (when not empty) is
// said: a closed loop, which a busy machine's slow frames only lengthen. The hero faces the way of its last stride.
inline bool walkTo(Game& game, const std::string& hero, const double to[2], double near,
                   const std::string& until = "") {
  const auto said = [&] { return !until.empty() && game.says(until); };
  double viewTurn = 0, slowness = 1;
  auto now = dumpPlacements(game);
  for (int i = 0; i < STRIDES && !said(); ++i) {
    if (!now.count(hero)) return false;
    const double x = now[hero].pos[0], y = now[hero].pos[1];
    const double dx = to[0] - x, dy = to[1] - y;
    if (std::hypot(dx, dy) < near) return true;
    const double wanted = std::atan2(dy, dx);
    const ArrowKey* best = &ARROWS[0];
    for (const ArrowKey& k : ARROWS)
      if (std::fabs(wrapAngle(k.angle + viewTurn - wanted)) < std::fabs(wrapAngle(best->angle + viewTurn - wanted)))
        best = &k;
    const double left = std::hypot(dx, dy);
    const auto hold = std::chrono::milliseconds(int(left * STRIDE_PER_UNIT * slowness));
    game.press(best->key, std::min<Clock::duration>(hold, LONGEST_STRIDE));
    now = dumpPlacements(game);
    if (!now.count(hero)) return false;
    const double sx = now[hero].pos[0] - x, sy = now[hero].pos[1] - y;
    const double stride = std::hypot(sx, sy);
    if (stride > SEEN_STRIDE) viewTurn = wrapAngle(std::atan2(sy, sx) - best->angle);
    if (stride < left / 2) slowness = std::min(slowness * 2, SLOWEST_FRAMES);
    if (stride > left) slowness = std::max(slowness / 2, 1.0);
  }
  return said();
}

// The direction a camera looks along: its rotation turns the view's -z axis onto it.
inline void lookOf(const Placement& camera, double out[3]) {
  const double x = camera.rot[0], y = camera.rot[1], z = camera.rot[2], w = camera.rot[3];
  out[0] = -2 * (x * z - w * y);
  out[1] = -2 * (y * z + w * x);
  out[2] = -(1 - 2 * (x * x + y * y));
}

// Walks the hero towards the point stride by stride, until the text is said (after the output's mark `after`): each
// stride holds the arrow that walks it most nearly there seen from the camera, for longer the further it has to go
// (past the time its walk takes to get going from rest); a hero held by something backs off and walks sideways round
// it.
inline bool steerTo(Game& game, const double to[2], const std::string& until, double near = 0,
                    const std::string& hero = "$hero", const std::string& view = "$observer", size_t after = 0) {
  const auto said = [&] { return game.output().find(until, after) != std::string::npos; };
  // A hero that went less than this in a stride is held by something.
  constexpr double STUCK = 20;
  // A hero's walk eases in: from rest it goes a few units in 800 ms, some 20 in 900 and 40 in 1000. A short way
  // left is held past that, by a millisecond a unit, so that the hero closes on the point without passing it.
  constexpr auto FROM_REST = std::chrono::milliseconds(900);
  constexpr double CLOSING_PER_UNIT = 1;  // milliseconds
  constexpr auto SIDESTEP = std::chrono::milliseconds(1200);
  constexpr KeySym UNSTICK[] = {XK_Down, XK_Left, XK_Down, XK_Right};
  constexpr auto TURN_STRIDE = std::chrono::milliseconds(1200);
  // A hero that walked forward this long from rest and went less than STUCK is held by something.
  constexpr auto WALKED_ON = std::chrono::milliseconds(1000);
  size_t unstick = 0;
  Placement last;
  bool walkedOn = false;
  for (int i = 0; i < STRIDES && !said(); ++i) {
    auto now = dumpPlacements(game);
    if (!now.count(hero) || !now.count(view)) return false;
    const Placement& at = now[hero];
    double look[3];
    lookOf(now[view], look);
    const double length = std::max(std::hypot(look[0], look[1]), 1e-9);
    const double forward[2] = {look[0] / length, look[1] / length}, right[2] = {forward[1], -forward[0]};
    const double d[2] = {to[0] - at.pos[0], to[1] - at.pos[1]};
    if (std::hypot(d[0], d[1]) < near) return true;
    const double f = d[0] * forward[0] + d[1] * forward[1], side = d[0] * right[0] + d[1] * right[1];
    KeySym key = std::fabs(f) >= std::fabs(side) ? (f > 0 ? XK_Up : XK_Down) : (side > 0 ? XK_Right : XK_Left);
    const bool stuck = walkedOn && distance(last, at) < STUCK;
    if (stuck) key = UNSTICK[unstick++ % std::size(UNSTICK)];
    const double left = std::hypot(d[0], d[1]);
    const auto hold = std::max<Clock::duration>(std::chrono::milliseconds(int(left * STRIDE_PER_UNIT)),
                                                 FROM_REST + std::chrono::milliseconds(int(left * CLOSING_PER_UNIT)));
    // The camera swings round behind a hero sent any other way than ahead: go a short way and look again.
    const Clock::duration longest = key == XK_Up ? Clock::duration(LONGEST_STRIDE) : TURN_STRIDE;
    game.press(key, stuck ? SIDESTEP : std::min<Clock::duration>(hold, longest));
    walkedOn = !stuck && key == XK_Up && hold >= WALKED_ON;
    last = at;
  }
  return said();
}

// Whether the point raised by `height` lies within `halfAngle` degrees of the camera's view and nearer than `range`.
inline bool sees(const Placement& camera, const Placement& target, double height, double halfAngle, double range) {
  double look[3];
  lookOf(camera, look);
  const double d[3] = {target.pos[0] - camera.pos[0], target.pos[1] - camera.pos[1],
                       target.pos[2] + height - camera.pos[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length <= 0 || length > range) return false;
  const double cosine = (d[0] * look[0] + d[1] * look[1] + d[2] * look[2]) / length;
  return cosine >= std::cos(halfAngle * M_PI / 180);
}
}  // namespace play
