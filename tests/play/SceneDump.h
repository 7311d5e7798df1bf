// The placements a running game prints with its scene print (the 'u' key, with "-edx" for the transforms): each
// named transform's world position and rotation, and what a camera placed so sees.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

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

// Presses the print key and reads what the game printed since, once the print has stopped growing.
inline std::map<std::string, Placement> dumpPlacements(Game& game) {
  const size_t mark = game.mark();
  game.press('u', TYPING_HOLD);
  std::string text;
  waitUntil([&] {
    const std::string now = game.output().substr(mark);
    const bool settled = now.find("& Transform[") != std::string::npos && now == text;
    text = now;
    return settled;
  }, std::chrono::seconds(10));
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

// The direction a camera looks along: its rotation turns the view's -z axis onto it.
inline void lookOf(const Placement& camera, double out[3]) {
  const double x = camera.rot[0], y = camera.rot[1], z = camera.rot[2], w = camera.rot[3];
  out[0] = -2 * (x * z - w * y);
  out[1] = -2 * (y * z + w * x);
  out[2] = -(1 - 2 * (x * x + y * y));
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
