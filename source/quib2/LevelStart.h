#pragma once
// The framework game application's level start and level end: the order in which a level's stream, settings,
// scene, proxies, models, billboards and mesh instances are brought up and torn down.
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eApplication;
class eScene;

namespace eQuib2Level {
// Level archives live below the build directory: "levels/psp/" + level name + ".ar".
constexpr const char* SCENE_FOLDER = "levels/psp/";
constexpr const char* SCENE_EXTENSION = ".ar";
// The stream group and misc.ini of a multiplayer level are named with this suffix.
constexpr const char* MULTIPLAYER_SUFFIX = "_mp";

// The scene path that eApplication::loadScene is given for a level.
eString scenePath(const char* levelName);
// The stream group's name: the level name, with MULTIPLAYER_SUFFIX for multiplayer levels.
eString groupName(const char* levelName, bool multiplayer);

// Loads the level into the application's scene (eApplication::loadScene) through its packed stream, when streams
// are enabled, and prepares it for play: the static nodes are linked before the scene loads and the static gadgets
// begun before it; the scene is current and begun afterwards.
// archivePath: the scene's path without extension; empty for scenePath's.
void start(eApplication& app, const char* levelName, const char* language, bool multiplayer = false,
           const char* archivePath = "");
// Ends the level: the static gadgets end, the scene is ended and released through the given reference, then the
// level's registries, the thrower table and the object table are cleared.
void end(eRefPtr<eScene>& scene);
}  // namespace eQuib2Level
