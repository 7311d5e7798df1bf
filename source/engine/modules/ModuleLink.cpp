/*
 * Links the engine's classes and long-lived gadgets into the program, one group at a time. A link
 * function adds up the class-table slots of the rows in its group's list, hands the group's
 * gadgets, if it has any, to theStaticPool and returns the sum. A flag in s_guards lets the body
 * run on the first call only; a later call returns 0 and registers nothing. linkEngineModule calls
 * linkScriptModule itself and none of the other link functions.
 */
#include "engine/modules/ModuleLink.h"

#include "core/lang/ClassTable.h"
#include "core/math/Crc32.h"
#include "core/math/Maths.h"
#include "engine/gadgets/MathHelpers.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/gadgets/ObjectThrowerPool.h"
#include "engine/gadgets/SlowMotionCtrl.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/navi/NaviWorld.h"
#include "engine/navi/groupManager.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/sound/musicManager.h"
#include "game/Autosaver.h"
#include "game/HOF.h"
#include "game/LevelList.h"
#include "game/UIManager.h"
#include "particle/FSOp.h"
#include "particle/FSSprite.h"
#include "particle/linkParticleApplication.h"
#include "tcpdrv/theMPGame.h"

namespace {
using R = eClassRow;

// The lists name rows of the class table, so a name that eClassRow lacks stops the build. The
// order within a list does not change the sum, but a row listed twice would be added twice.
constexpr eClassRow ENGINE_CLASSES[] = {
    R::eFSGlowFX, R::eFSMeshFX, R::eAnimBillboardProxy, R::eAnimBillboardTarget, R::eIKLimbChainProxy,
    R::eModelLinkCtor, R::eMorpherMod, R::ePhyTriMesh, R::eModifier, R::eBezierSplineNode,
    R::eDirectionalLight, R::eOmniLight, R::eAmbientLight, R::eLight, R::eSphNode, R::eCylNode, R::eGeoEdge,
    R::eTriMesh, R::eGeometry, R::eForestHelper, R::eForest, R::eGlobalLightCtrl, R::eEnvironment,
    R::eTouchSensor, R::eMultiTransform, R::eScene, R::ePivot, R::eBillboard, R::eSndEmiterDir,
    R::eSndEmiterOmni, R::eSndEmiterAmb, R::eSndEmiterBox, R::eSndEmiter, R::eTransform, R::eGroup, R::eNode,
    R::eMaterial, R::eTexture, R::eBitmap, R::eSoundCtrl, R::eSRPCombineCtrl, R::eALZoneSensor, R::eALBox,
    R::eRefCounter, R::eObject, R::eInstallViewSwitch,
};
// linkScriptModule reads these rows, and linkEngineModule calls it. A class added here is
// therefore linked along with the engine group, although its slot is left out of the sum that
// linkEngineModule returns.
constexpr eClassRow SCRIPT_CLASSES[] = {
    R::eCollisionMesh, R::eCollisionSphere, R::eCollisionCylinder, R::eIntArray, R::eTurnCollisionOff,
    R::PropDumper, R::MsgDumper, R::StateDumper, R::AnimDumper, R::CommitableFloat, R::SessionFloat, R::Float,
    R::Timer, R::Anim, R::Rnd, R::Key, R::Gadget, R::When, R::State, R::Actor,
};
constexpr eClassRow GAMEPLAY_CLASSES[] = {
    R::eAddPowerUp, R::eALBoxEntryCreator, R::eReadySteadyGo, R::eTextWriterEx, R::eLevelChanger,
    R::eMusicManager, R::eLinkToObject, R::eWaterCircles, R::eParticleManager, R::eAnimNotyfier,
    R::eDoubleSplineWalk, R::eSplineWalk, R::eSplineBase, R::eCinemaMode, R::eExtraPosMultiCtrl,
    R::eStaticSnd, R::eSnd, R::eNeckCtrl, R::eBoids, R::eFloatObject, R::eDirectionCtrl,
    R::eSphereBasedPhysics, R::eThrowableObject, R::eGenericIsectAction, R::eRadar, R::eTransformExplosion,
    R::eTrialEffectGadget, R::eSkyColorModyfier, R::eDegradateActor, R::eIflWrapper,
};
constexpr eClassRow GAME_CLASSES[] = {
    R::eRecomputeVisMask, R::ePlayerProfile, R::eCursor, R::eAccelerometer, R::eHorsePhysics, R::eMathHelpers,
    R::eALBoxRebuilder, R::eItemSelector, R::ePseudoMeshSwitch, R::ePseudoMesh, R::eBackSender,
    R::ePersistentFloatRef, R::eSetRotation, R::eMtlConverter, R::eBugFinder, R::eCylinderIsectGadget,
    R::eMoveTo, R::eScreenCounter, R::eTimerGadget, R::eObjectLinker, R::eAddNode, R::eHeroParent,
    R::eParentListener, R::eBinoculars, R::eCameraShaker, R::eSecondCameraTarget, R::eFollowCameraCtrl,
    R::eCameraTarget, R::eGameCamera, R::eCamera, R::eTraceGadget, R::eAttackSphere, R::eEnemyKiller,
    R::eQuibKiller, R::eGloveTarget, R::eWaterTarget, R::eEggsNotStatic, R::eMultiEggsFactory,
    R::eEggsFactory, R::eGloveBullet, R::eWaterBullet, R::eFlyingEgg, R::eEdgePhysics, R::eEarWalkPhysics,
    R::eWhipPhysics, R::eStrafeJumpPhysics, R::eJumpPhysics, R::ePushPhysics, R::eWalkingPhysics,
    R::eStrafePhysics, R::eHeroContactCheck, R::eBasePhysics, R::ePadRot, R::ePadLookAtCtrl, R::eVibrate,
    R::ePadGadget, R::eHistory,
};
// This group has rows but no gadgets, so its link function is just the guard and the sum.
constexpr eClassRow TITLE_CLASSES[] = {
    R::eMetaGame, R::eInstallStaticSwitch2, R::eInstallActorTimeTexTransformCtrl, R::eGunCursor,
    R::eStageManager, R::eRailwayTrackCameraCtrl, R::eRailwayTrackPhysics, R::eSmokeText,
    R::eGamePointsManager, R::eMiniTutorial, R::eUILifeCounter, R::eUIBulletCounter, R::eMusicBoxPiano,
    R::eWorldMapMP, R::eWorldMap, R::ePlayerStatisticGadget,
};
constexpr eClassRow UI_CLASSES[] = {
    R::eNodeContainer, R::eUIReloadText, R::eUISpeedometer, R::eUIScoreCounter, R::eUITimerItem,
    R::eUIIconList, R::eUIExtendedBarItem, R::eUIBarItem2, R::eUIBarItem, R::eUITextItem, R::eMusicBoxBar,
};
constexpr eClassRow EFFECTS_CLASSES[] = {
    R::eFSSprite, R::eOMB, R::eElectricityModyfier, R::eElectricity, R::eBubbleFlakes, R::ePlanktonFlakes,
    R::eSkyManager, R::eLisajoux, R::eRain, R::eMarks, R::eMarkModifier, R::eParticleGeometry, R::eLavaFlakes,
    R::eForrestFlakes, R::eSnow, R::eOscilationCtrl, R::eColorCtrl, R::eRotCtrl, R::ePosCtrl, R::eGlobalCtrl,
    R::eSphereEmiter, R::ePlaneEmiter, R::eLineEmiter, R::ePointEmiter, R::eParticleEmiter, R::eParticleSet,
    R::eFSMB, R::eSkinManagerBase, R::eSkinManager, R::eFireFlamerEffect, R::eLightControl, R::eShadowManager,
    R::eShadowCaster,
};

// Guard flags: each link function does its work once per run.
struct Guards {
  // True means that the group has not been linked yet. Nothing sets a flag back to true, so a
  // group stays linked until the program ends.
  bool engineModule = true;
  bool scriptModule = true;
  bool gameplayModule = true;
  bool gameModule = true;
  bool titleModule = true;
  bool uiModule = true;
  bool effectsModule = true;
} s_guards;

// N is deduced from the list, which is passed by reference, so a list can grow or shrink with no
// count to keep in step. UI_CLASSES, for one, gives N = 11.
template <size_t N>
uint32_t readSlots(const eClassRow (&rows)[N]) {
  // Unsigned, so a large total wraps round instead of overflowing.
  uint32_t sum = 0;
  for (eClassRow row : rows) sum += eClassTable::slot(row);
  return sum;
}

// The flag comes in by reference and is cleared before the caller does its work. A link function
// reached again from inside its own body would thus get false and return at once instead of
// recursing.
bool firstCall(bool& guard) {
  if (!guard) return false;
  guard = false;
  return true;
}
}  // namespace

// Returns the sum of ENGINE_CLASSES alone. A 0 tells the caller that the group was linked before,
// unless the slots themselves add up to 0.
uint32_t linkEngineModule() {
  if (!firstCall(s_guards.engineModule)) return 0;
  // The CRC table is filled ahead of the slot reads and registrations, so code that they run can
  // already use it.
  eCrc32::initTable();
  uint32_t sum = readSlots(ENGINE_CLASSES);
  // registerGadget takes a pointer: accessors that return a reference need the &, while those that
  // return a pointer, such as theMeshInstanceMgr, are passed as they are.
  theStaticPool.registerGadget(&theMPGame());
  theStaticPool.registerGadget(theMeshInstanceMgr());
  // The script group has a guard of its own. If it was linked earlier, this call does nothing; if
  // it runs now, a later direct call returns 0. Its sum is dropped either way.
  linkScriptModule();
  return sum;
}

uint32_t linkScriptModule() {
  if (!firstCall(s_guards.scriptModule)) return 0;
  uint32_t sum = readSlots(SCRIPT_CLASSES);
  // One helper registers the script gadgets, still behind the guard, so a repeated link does not
  // call it again.
  registerScriptModuleGadgets();
  return sum;
}

// The slots are summed before the gadgets are registered, the order that every group with gadgets
// keeps here.
uint32_t linkGameplayModule() {
  if (!firstCall(s_guards.gameplayModule)) return 0;
  const uint32_t sum = readSlots(GAMEPLAY_CLASSES);
  theStaticPool.registerGadget(theMusicManager());
  theStaticPool.registerGadget(&theNaviWorld());
  theStaticPool.registerGadget(&theGroupManager());
  return sum;
}

uint32_t linkGameModule() {
  if (!firstCall(s_guards.gameModule)) return 0;
  uint32_t sum = readSlots(GAME_CLASSES);
  theStaticPool.registerGadget(&theAutosaver());
  theStaticPool.registerGadget(&theGame());
  theStaticPool.registerGadget(theMathHelpers());
  theStaticPool.registerGadget(theSlowMotionCtrl());
  theStaticPool.registerGadget(theObjectThrowerPool());
  return sum;
}

uint32_t linkTitleModule() {
  if (!firstCall(s_guards.titleModule)) return 0;
  return readSlots(TITLE_CLASSES);
}

uint32_t linkUIModule() {
  if (!firstCall(s_guards.uiModule)) return 0;
  const uint32_t sum = readSlots(UI_CLASSES);
  theStaticPool.registerGadget(&theUIManager());
  theStaticPool.registerGadget(&theHOF());
  return sum;
}

uint32_t linkEffectsModule() {
  if (!firstCall(s_guards.effectsModule)) return 0;
  uint32_t sum = readSlots(EFFECTS_CLASSES);
  theStaticPool.registerGadget(theFSSprite());
  theStaticPool.registerGadget(theFSMB());
  // The sine table and the particle application sit behind the same guard as the gadgets, so a
  // second call repeats neither step.
  initDegreeSineTable();
  linkParticleApplication();
  return sum;
}
