/*
 * Brings a level up in a fixed order and tears it down again. Starting loads the settings and the
 * scene, begins the static gadgets and then the scene itself, and prepares models, billboards and
 * mesh instances, all inside one stream group. Ending finishes gadgets and scene in that same
 * order, then empties the shared tables that outlive a single level.
 */
#include "quib2/LevelStart.h"

#include <cstdio>

#include "core/io/FS.h"
#include "core/text/MiscIni.h"
#include "engine/app/Application.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/WaterTexGen.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/material/ResourceStorage.h"
#include "engine/model/ModelSet.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "particle/Shadows.h"

namespace {
void printPhase(const char* line) { printf("%s\n", line); }
}  // namespace

namespace eQuib2Level {

eString scenePath(const char* levelName) { return eString(SCENE_FOLDER) + levelName + SCENE_EXTENSION; }

eString groupName(const char* levelName, bool multiplayer) {
  return multiplayer ? eString(levelName) + MULTIPLAYER_SUFFIX : eString(levelName);
}

void start(eApplication& app, const char* levelName, const char* language, bool multiplayer) {
  // The group stays open until endGroup near the end, so the loading and begin steps in between
  // all run within it.
  eFS::beginGroup(groupName(levelName, multiplayer).c_str(), language);
  eMiscIni::load(levelName);
  linkStaticPoolNodes();
  eMiscIni::getString("gamma", "1.1");
  readUseBothSticksAsOneStick();
  loadGeoproxyDegradationList();
  // The multiplayer flag changes only the group name; the scene path is built from the plain level
  // name.
  app.loadScene(scenePath(levelName).c_str());
  eScene* scene = app.getScene();

  printPhase("  -------------------------------.compile.-----------------------------");
  animBillboardsEnsureManager();
  setupNoCollisionFlags(scene);
  if (eMiscIni::getBool("useWaterModifier", true)) attachWaterModifiers(scene);

  printPhase("  -------------------------------.begin.-------------------------------");
  theStaticPool.beginGadgets();
  setupNoCollisionFlags(scene);
  beginScene(scene);
  prepareShadows();

  printPhase("  -------------------------------.verify.------------------------------");
  eMiscIni::warnUnreferencedKeys();
  scene->collisionMgr().flushRequests();
  animBillboardsEnsureManager();
  eModelSetArray::prepareModels();
  prepareXRefs();
  animBillboardsBuild();
  theMeshInstanceMgr()->beginInstances();
  eFS::startLang();
  eFS::endGroup();
  clearGeoproxyDegradationList();
}

void end(eRefPtr<eScene>& scene) {
  eResourceStorage::instance().clearAll();
  // Without a scene the gadgets are not ended either, but the shared tables are still cleared.
  if (scene) {
    theStaticPool.endGadgets();
    endScene(scene.get());
    // The current scene is unset before the reference is dropped, so it cannot go on naming a
    // scene that this release may destroy.
    if (eScene::current() == scene.get()) eScene::setCurrent(nullptr);
    scene = nullptr;
  }
  eModelSetArray::clear();
  animBillboardsShutdown();
  theMeshInstanceMgr()->clear();
  eMiscIni::reset();
  theActorThrowerTable.clear();
  theObjects::trimObjectTable();
  theObjects::clearObjectTable();
}
}  // namespace eQuib2Level
