// The placements a running game writes with its scene dump (the 'j' key, with the 'g' key toggled on for the
// transformations): each named transform's position and rotation, and what a camera placed so sees. The heroes and
// cameras hang below groups only, so their own placement is their place in the world.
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

// The option the dump's header lists while the 'g' key is toggled on.
constexpr const char* DUMP_TRANSFORMATIONS = " dumpTransformations";

// A node line: class, the name in quotes, then items; a transform's own ones are ", rot = ((x, y, z), degrees)"
// (absent for none) and ", trn = (x, y, z)" (absent for the origin).
inline std::map<std::string, Placement> readPlacements(const std::string& dump) {
  std::map<std::string, Placement> placements;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t open = line.find(" \"");
    const size_t close = open == std::string::npos ? open : line.find('"', open + 2);
    if (close == std::string::npos || line.find(", ", close) != close + 1) continue;
    const std::string name = line.substr(open + 2, close - open - 2);
    const std::string items = line.substr(close + 1);
    Placement p;
    bool placed = false;
    double axis[3], degrees;
    const size_t rot = items.find(", rot = ((");
    if (rot != std::string::npos && sscanf(items.c_str() + rot, ", rot = ((%lf, %lf, %lf), %lf)", &axis[0], &axis[1],
                                           &axis[2], &degrees) == 4) {
      const double half = degrees * M_PI / 360, s = std::sin(half);
      p.rot[0] = axis[0] * s, p.rot[1] = axis[1] * s, p.rot[2] = axis[2] * s, p.rot[3] = std::cos(half);
      placed = true;
    }
    const size_t trn = items.find(", trn = (");
    if (trn != std::string::npos)
      placed = sscanf(items.c_str() + trn, ", trn = (%lf, %lf, %lf)", &p.pos[0], &p.pos[1], &p.pos[2]) == 3 || placed;
    if (placed || name.rfind("$", 0) == 0) placements[name] = p;
  }
  return placements;
}

// Presses the dump key between two presses of the transformations key (so the game is left as it was) and reads
// the dump once the game has written it anew; a dump without the transformations (the toggle was on already, and
// is again after the two presses) is taken once more as it is.
inline std::map<std::string, Placement> dumpPlacements(Game& game) {
  const fs::path file = game.writableRoot() / "scene_dump.esd";
  std::string text;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code error;
    fs::remove(file, error);
    if (attempt == 0) game.press('g', TYPING_HOLD);
    game.press('j', TYPING_HOLD);
    if (attempt == 0) game.press('g', TYPING_HOLD);
    text.clear();
    // Read once the file has stopped growing.
    waitUntil([&] {
      const std::string now = readFile(file);
      const bool settled = !now.empty() && now == text;
      text = now;
      return settled;
    }, std::chrono::seconds(10));
    if (text.find(DUMP_TRANSFORMATIONS) != std::string::npos) break;
  }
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
