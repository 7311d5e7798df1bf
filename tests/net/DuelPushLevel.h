// mp_garden's crate on the physics slab, for the push tests: the level started with the two duel heroes and a fake
// keyboard whose keys reach the heroes through the game's own pad path.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "DuelLevel.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "input/VirtualPadWindow.h"
#include "main/ModuleLink.h"
#include "net/splitscreen/theMPGame.h"

namespace duelpush {
constexpr float FRAME_SECONDS = 1.0f / 30;
// The second player's forward key.
constexpr int SC_W = 17;
// Where the crate stands on the physics slab (data-src/build/writeDemoPhysics.cpp); the slab's top is at 20 and it
// reaches to y = -400 north of the crate and to y = -700 south of it.
constexpr ePoint3 CRATE{720, -470, 20};
constexpr float SLAB_SOUTH_EDGE = -700;
// A hero this far north of the crate, facing it (the heroes face -y), touches it once it walks.
constexpr float BESIDE = 65;
// The crate's holding distance: its radius 30 and the hero's share 60.
constexpr float HOLD_DISTANCE = 90;
// Where the first hero waits: north of the crate and facing it, beyond its reach and out of the crate's offer to it.
constexpr ePoint3 FAR_NORTH{720, -150, 0};
constexpr int SETTLE_FRAMES = 30;
constexpr int PUSH_FRAMES = 60;
constexpr float MIN_PUSH = 50;

inline float planarDistance(const ePoint3& a, const ePoint3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The level running, with its heroes, its crate and the keyboard.
struct Level {
  HeroLevelApplication app;
  portFakeKeyboard* keyboard = nullptr;
  Actor* first = nullptr;
  Actor* second = nullptr;
  Actor* crate = nullptr;

  Level() {
    startDuelLevel(app);
    eInputDevices devices;
    auto owned = std::make_unique<portFakeKeyboard>();
    keyboard = owned.get();
    devices.keyboard = std::move(owned);
    devices.mouse = std::make_unique<portFakeMouse>();
    initInputDevices(std::move(devices));
    first = theMPGame().entry(0).actor.get();
    second = theMPGame().entry(1).actor.get();
    eNode* node = findNode(eScene::current(), "pushcrate");
    if (node && node->isKindOf<Actor>()) crate = static_cast<Actor*>(node);
  }
  bool ready() const { return first && second && crate; }
  // The first hero waits far off; the second stands beside the crate, facing it, and the level settles.
  void secondBesideTheCrate() {
    first->setPosition(FAR_NORTH);
    second->setPosition(ePoint3{CRATE.x, CRATE.y + BESIDE, CRATE.z});
    run(SETTLE_FRAMES);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) app.tick(FRAME_SECONDS);
  }
  // Ends the level; answers the console output of the whole run.
  std::string finish() {
    keyboard->releaseAll();
    app.endLevel();
    theGame().setMPMode(false);
    return testing::internal::GetCapturedStdout();
  }
};
}  // namespace duelpush
