/*
 * Brings a level up around the application's scene and takes it down again. The start opens the
 * level's file group, reads its settings, loads the scene, runs the compile passes, begins the
 * scene, then verifies it and prepares it for drawing, with the caller's hooks run after the load
 * and after the begin. The group stays open until the end of the start, so files the hooks open
 * fall within it. The end works through a reference to the scene and clears the registries the
 * level filled; the script classes are released by a separate call.
 */
#include "framework/LevelStart.h"

#include <cstdio>
#include <cstring>

#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "effects/Shadows.h"
#include "engine/app/Application.h"
#include "engine/gadgets/DebugGadgets.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/WaterTexGen.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/levelcompile/ProxyConversions.h"
#include "engine/levelcompile/Quib2VS.h"
#include "engine/levelcompile/ReloadTextures.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/levelcompile/combineMultiTransforms.h"
#include "engine/levelcompile/levelPasses.h"
#include "engine/levelcompile/trackOptimizer.h"
#include "engine/material/ResourceStorage.h"
#include "engine/model/ModelSet.h"
#include "engine/navi/NaviWorld.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ResourceCombiners.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/XRef.h"
#include "engine/scene/prepareVertexData.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/script/vm/ScriptApi.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/sound/Sample.h"
#include "engine/sound/Snd.h"
#include "framework/menu/Menu.h"
#include "framework/menu/NickMenu.h"
#include "framework/levelprep/AR.h"
#include "framework/levelprep/ValidateEverything.h"
#include "game/GameApplication.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// A level whose mesh instances draw through external scenes has a cross-reference manager from its load on.
void createXRefManagerForInstances() {
  if (theMeshInstanceMgr()->recordCount() > 0) eXRefManager::getXRefManager();
}

// The extra views of "-np=" look at the level from points this far apart along x.
constexpr float EXTRA_VIEW_SPACING = 384;

void printPhase(const char* line) { printf("%s\n", line); }

// A level named by its path is published by the part after the last separator.
eString baseName(const char* levelName) {
  // "user/arena" gives "arena"; a name without separators is kept whole.
  const char* base = levelName;
  for (const char* c = levelName; *c; ++c)
    if (*c == '/' || *c == '\\') base = c + 1;
  return eString(base);
}

// Without heroes, one local player per view of "-np=": the first sees through the application's observer, the
// others through observers like it placed beside it.
void addLocalPlayers(eApplication& app, eScene* scene) {
  if (theMPGame().actorCount() > 0) return;
  theMPGame().removeAllPlayers();
  eObserver* first = app.getObserver();
  // The player list is already emptied here, so a run with fewer than two requested views ends up
  // with no players.
  if (requestedLocalPlayers < 2 || !first) return;
  theMPGame().addPlayer(nullptr, first);
  for (int i = 1; i < requestedLocalPlayers; ++i) {
    const ePoint3 p = first->local().pos;
    // Counting starts at 1 because the first view is the application's own: with three views the
    // added ones stand 384 and 768 further along x.
    auto* view = new eObserver(ePoint3{p.x + EXTRA_VIEW_SPACING * float(i), p.y, p.z}, 0, 0);
    view->setFov(first->fov());
    view->setClipPlanes(first->nearDistance(), first->farDistance());
    view->setAngles(first->pitch(), first->yaw());
    scene->attachChild(view);
    theMPGame().addPlayer(nullptr, view);
  }
}
}  // namespace

namespace eQuib2Level {

bool isRaceLevel(const eString& levelName) {
  // "mp_race" has to begin the name, while "chariot" may stand anywhere in it.
  return levelName.startsWith("mp_race") || strstr(levelName.c_str(), "chariot") != nullptr;
}

eString heroScriptPath(const char* name, const eString& scriptsPrefix, const eString& scriptOverride) {
  // With an empty prefix "Orvalind" becomes "characters/quib/scripts/Orvalind". The slash test
  // below sees the override too, so an override that is a full path ignores folder and prefix.
  const eString script = scriptOverride.isEmpty() ? eString(name) : scriptOverride;
  if (script.startsWith("\\") || script.startsWith("/")) return script;
  return eString(HERO_FOLDER) + scriptsPrefix + "scripts/" + script;
}

// Answers null without a scene or without the creation hook, but a definition that yields no actor
// is fatal. The caller gets a plain pointer and no reference of its own; the node lives on as the
// scene's child.
Actor* addHeroActor(eScene* scene, const char* name, const char* definition) {
  if (!scene || !theProxyHooks.createActor) return nullptr;
  eRefPtr<eNode> node = theProxyHooks.createActor(eString(definition));
  // This check is what makes the static cast at the end valid.
  if (!node || !node->isKindOf<Actor>()) eFatal("%s: no actor.", definition);
  node->setName(name);
  scene->attachChild(node.get());
  return static_cast<Actor*>(node.get());
}

bool loadHeroes(eGameApplication& app, const eHeroOptions& options) {
  // "noTrackers" comes from the level's settings, so they have to be read before the heroes are
  // loaded.
  const bool noSecondHero = options.noSecondHero || eMiscIni::getBool("noTrackers", false);
  // A scene that is its own global environment is one without a "global_env".
  if (options.noHero || getGlobalEnvironment() == app.getScene()) {
    setMouseExclusive(false);
    return false;
  }
  const char* script = eMiscIni::getString("heroScript", DEFAULT_HERO_SCRIPT);
  app.startHeroes(heroScriptPath(script, options.scriptsPrefix, options.scriptOverride));
  // Still true, because the first hero has been started; only the second is left out.
  if (noSecondHero || options.multiplayer) return true;
  Actor* second = addHeroActor(app.getScene(), SECOND_HERO_NAME, SECOND_HERO_SCRIPT);
  // Kept beyond this call; end() sets it back to null before the scene is released.
  trackerNode = second;
  theMPGame().addPlayer(second, app.getObserver());
  theMPGame().setNoViewPlayer();
  return true;
}

eString scenePath(const char* levelName) { return eString(SCENE_FOLDER) + levelName + SCENE_EXTENSION; }

eString groupName(const char* levelName, bool multiplayer) {
  return multiplayer ? eString(levelName) + MULTIPLAYER_SUFFIX : eString(levelName);
}

eLevelStartSteps menuFileSteps(bool multiplayer) {
  eLevelStartSteps steps;
  // The menu's sounds, pictures and cursor, in multiplayer the mission page's pictures, and the nick keyboard's.
  steps.afterLoad = [multiplayer] {
    // The objects are built for the files they open and are dropped when the step returns. The
    // order of the blocks is the order of the files in the stream, so it has to match the game's.
    eRefPtr<eMenu> menu(new eMenu(nullptr, true));
    if (multiplayer) {
      eMissionObjectives missions;
      missions.loadResources();
      missions.releaseResources();
    }
    eNickMenuGroup nick;
    nick.loadFiles();
  };
  return steps;
}

void start(eApplication& app, const char* levelName, const char* language, bool multiplayer, const char* archivePath,
           const eLevelStartSteps& steps, const eLevelPassOptions& passes) {
  // Stays set until the file group is closed at the bottom, so code called by the passes and hooks
  // can tell that a level is loading.
  levelLoading = true;
  // For the level "arena" the group is "arena", or "arena_mp" in multiplayer.
  eFS::beginGroup(groupName(levelName, multiplayer).c_str(), language);
  // Comes before the passes because they look settings up, such as "useWaterModifier" below.
  if (steps.readLevelIni) eMiscIni::load(levelName);
  linkStaticPoolNodes();
  eMiscIni::getString("gamma", "1.1");
  readUseBothSticksAsOneStick();
  readPartnerActorPairs();
  loadGeoproxyDegradationList();
  // The path is tested by its first character, so it may be empty but not null. For "arena" an
  // empty one gives "levels/psp/arena.ar". The temporary strings live until the call returns.
  app.loadScene(*archivePath ? (eString(archivePath) + SCENE_EXTENSION).c_str() : scenePath(levelName).c_str());
  eScene* scene = app.getScene();
  createXRefManagerForInstances();
  pollInput();
  if (steps.afterLoad) steps.afterLoad();

  printPhase("  -------------------------------.compile.-----------------------------");
  combineSceneResources(scene, false);
  if (passes.testOptions) passes.testOptions->setupTestScene(levelName);
  computeVisMasksForInstances();
  animBillboardsEnsureManager();
  buildWSGroups(scene);
  setupNoCollisionFlags(scene);
  if (!passes.noVisSwitches) createVS(scene, "singlePlayer");
  validateScene(scene);
  reloadSceneTextures(true);
  convertProxiesToGrass(scene);
  combineMultiTransforms(scene);
  moveMultiTransformsUp(scene);
  // The same pass runs on both sides of the move, so that it also works on the graph as the move
  // leaves it.
  combineMultiTransforms(scene);
  if (!passes.noForest) convertProxiesToForest(scene);
  normalizeTexCoords(scene);
  if (eMiscIni::getBool("useWaterModifier", true)) attachWaterModifiers(scene);
  generateNaviData(steps.saveNavi, levelName);

  printPhase("  -------------------------------.begin.-------------------------------");
  // The static gadgets begin before the scene does; end() likewise ends them before the scene.
  theStaticPool.beginGadgets();
  // Set again because the grass, forest and water passes have run since the first time.
  setupNoCollisionFlags(scene);
  theNetMgr().resetMatchTimers();
  beginScene(scene);
  if (steps.afterBegin) steps.afterBegin();
  applyGrayMaterialToCollisionOnlyMeshes(scene);
  prepareShadows();
  setupWSGroupCtrl();
  runTrackOptimizer();
  theNetMgr().printActors();
  if (theNetMgr().isSessionOn()) theNetMgr().publishServerInfo(baseName(levelName).c_str());

  printPhase("  -------------------------------.verify.------------------------------");
  notifyWarningReset(scene);
  if (passes.flushWarnings) notifyWarningFlush();
  eMiscIni::warnUnreferencedKeys();
  scene->collisionMgr().flushRequests();
  // Repeats the first compile pass, so that resources brought in by the scene's begin or the
  // afterBegin hook are combined too.
  combineSceneResources(scene, false);
  // Asked a second time, so that a level whose first mesh instance record came after the load
  // still gets its manager.
  createXRefManagerForInstances();
  if (passes.testOptions) passes.testOptions->preCompileScene();
  animBillboardsEnsureManager();
  reloadSceneTextures(false);
  // Runs after the reload, so it scales the textures that the reload leaves in place.
  if (passes.scaleTextures) {
    printf("HACK: scaleTextures\n");
    scaleTextures(scene, SCALED_TEXTURE_SIZE, SCALED_TEXTURE_SIZE);
  }
  eModelSetArray::prepareModels();
  prepareXRefs();
  animBillboardsBuild();
  theMeshInstanceMgr()->beginInstances();
  prepareSceneForDrawing(scene);
  // Runs after the afterBegin hook, so heroes loaded by the hooks are already counted and no extra
  // views are added for them.
  addLocalPlayers(app, scene);
  eFS::startLang();
  uploadAllSpeech();
  // The language and speech steps above stand before this line so that their files still belong to
  // the level's group.
  eFS::endGroup();
  levelLoading = false;
  clearGeoproxyDegradationList();
}

// Accepts a null scene: the gadget and scene steps are skipped, but the registries are cleared all
// the same.
void end(eRefPtr<eScene>& scene) {
  trackerNode = nullptr;
  eResourceStorage::instance().clearAll();
  theMPGame().removeAllPlayers();
  if (scene) {
    theStaticPool.endGadgets();
    endScene(scene.get());
    theDumpMgr.restartDumpersAfterSceneEnd();
    // The current scene is reset while the reference is still held, so it cannot be left naming a
    // scene that the next line destroys.
    if (eScene::current() == scene.get()) eScene::setCurrent(nullptr);
    scene = nullptr;
  }
  eModelSetArray::clear();
  animBillboardsShutdown();
  theMeshInstanceMgr()->clear();
  // The settings go after the scene has ended, so code run by endScene can still read them.
  eMiscIni::reset();
  theNetMgr().dumpAndResetStats();
  theActorThrowerTable.clear();
}

void releaseLevelClasses() {
  releaseAllSamples();
  releaseScriptClasses();
  clearScriptSymbolTable();
  theObjects::trimObjectTable();
  theObjects::clearObjectTable();
}
}  // namespace eQuib2Level
