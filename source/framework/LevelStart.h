#pragma once
// The framework game application's level start and level end: the order in which a level's stream, settings,
// scene, proxies, models, billboards and mesh instances are brought up and torn down.
#include <functional>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class eAR;
class eApplication;
class eGameApplication;
class eScene;

// How a level start loads its heroes.
struct eHeroOptions {
  bool noHero = false;        // "-nohero"
  bool noSecondHero = false;  // "-notrackers", or a race or chariot level
  bool multiplayer = false;
  eString scriptsPrefix;      // "-l?dd": the hero scripts lie in "<prefix>scripts/"
  eString scriptOverride;     // "-ldd=": replaces the level's hero script
};

// The switches of the preparation passes a level start runs.
struct eLevelPassOptions {
  bool noVisSwitches = false;   // "-novs": no visibility switches
  bool noForest = false;        // "-nofrst": no forest conversion
  bool flushWarnings = false;   // "-wx": warnings so far are fatal in the verify phase
  bool scaleTextures = false;   // "-lqt": every texture scaled down to SCALED_TEXTURE_SIZE square
  eAR* testOptions = nullptr;   // the viewer and test options
};

namespace eQuib2Level {
// The side of the textures that "-lqt" scales the scene's textures to.
constexpr int SCALED_TEXTURE_SIZE = 128;
// Level archives live below the build directory: "levels/psp/" + level name + ".ar".
constexpr const char* SCENE_FOLDER = "levels/psp/";
constexpr const char* SCENE_EXTENSION = ".ar";
// The stream group and misc.ini of a multiplayer level are named with this suffix.
constexpr const char* MULTIPLAYER_SUFFIX = "_mp";

// Heroes: the level ini's "heroScript" names the hero's script below HERO_FOLDER; the second hero, which the
// first hero's camera does not follow, comes from SECOND_HERO_SCRIPT.
constexpr const char* HERO_FOLDER = "characters/quib/";
constexpr const char* DEFAULT_HERO_SCRIPT = "Orvalind";
constexpr const char* SECOND_HERO_NAME = "$hero-2";
constexpr const char* SECOND_HERO_SCRIPT = "characters/quib/scripts/Talmir.def";


// Whether the level is a race or chariot level, whose start loads no second hero.
bool isRaceLevel(const eString& levelName);
// The hero script's path without ".def": a name beginning with a slash is the path itself, any other lies below
// HERO_FOLDER in the prefix's scripts folder; the override replaces the name when given.
eString heroScriptPath(const char* name, const eString& scriptsPrefix, const eString& scriptOverride);
// Loads the heroes of a level whose scene was just loaded, before it begins: the hero of every local player and,
// unless switched off (also by the level ini's "noTrackers"), the second hero. A scene without a "global_env"
// takes none; answers whether heroes were loaded.
bool loadHeroes(eGameApplication& app, const eHeroOptions& options);
// Creates the actor of the script, names it and attaches it to the scene root.
Actor* addHeroActor(eScene* scene, const char* name, const char* definition);

// The scene path that eApplication::loadScene is given for a level.
eString scenePath(const char* levelName);
// The stream group's name: the level name, with MULTIPLAYER_SUFFIX for multiplayer levels.
eString groupName(const char* levelName, bool multiplayer);

// What the application does between the steps of a level start.
struct eLevelStartSteps {
  // Reads the level's settings file (every listed level; a user level only with "-miscini").
  bool readLevelIni = true;
  // Writes the generated navigation file (every listed level; never a user level).
  bool saveNavi = true;
  // After the scene has loaded, before ".compile.": the application's overlays, menus, proxies and observer.
  std::function<void()> afterLoad;
  // In ".begin.", once the scene has begun: the players' move into the level's environment.
  std::function<void()> afterBegin;
};

// The steps of a level start outside the game (the stream packer, tests): between the load and ".compile." they
// open the files the game's menus open there, in the same order, so that the level's stream holds them.
eLevelStartSteps menuFileSteps(bool multiplayer);

// Loads the level into the application's scene (eApplication::loadScene) through its packed stream, when streams
// are enabled, and prepares it for play: the static nodes are linked before the scene loads and the static gadgets
// begun before it; the scene is current and begun afterwards.
// archivePath: the scene's path without extension; empty for scenePath's.
void start(eApplication& app, const char* levelName, const char* language, bool multiplayer = false,
           const char* archivePath = "", const eLevelStartSteps& steps = {},
           const eLevelPassOptions& passes = eLevelPassOptions());
// Ends the level: the static gadgets end, the scene is ended and released through the given reference, then the
// level's registries, the thrower table and the object table are cleared. The script classes and their symbols,
// and the cached samples go with the level (releaseLevelClasses), after the application has
// let go of what holds them.
void end(eRefPtr<eScene>& scene);
void releaseLevelClasses();
}  // namespace eQuib2Level
