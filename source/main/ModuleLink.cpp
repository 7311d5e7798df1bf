/*
 * Links the game's five modules: each function reads its table of class rows, then enters the
 * module's long-lived gadgets in the static pool. createGameApplication calls them in the order
 * they stand here, before it constructs the application. One flag per module lets a later call
 * return 0 without registering a gadget again. The split-screen game takes another way in: a hook
 * set during static initialization hands it to the engine module.
 */
#include "main/ModuleLink.h"

#include "core/lang/ClassTable.h"
#include "core/math/Maths.h"
#include "effects/FSOp.h"
#include "effects/FSSprite.h"
#include "effects/linkParticleApplication.h"
#include "engine/app/EngineModule.h"
#include "engine/gadgets/MathHelpers.h"
#include "engine/gadgets/ObjectThrowerPool.h"
#include "engine/gadgets/SlowMotionCtrl.h"
#include "engine/navi/NaviWorld.h"
#include "engine/navi/groupManager.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/sound/musicManager.h"
#include "net/splitscreen/theMPGame.h"
#include "session/Autosaver.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "title/GamePointsManager.h"
#include "title/MetaGame.h"
#include "title/MetaGamePlayers.h"
#include "ui/UIManager.h"

namespace {
using R = eClassRow;

// Each table goes whole to readClassSlots in its own module's link function, without a separate
// count, so adding a class to a module takes one more row here and no other change in this file.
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
  // A flag that is still true means the module has not been linked. Constant initializers make the
  // flags ready before any dynamic initialization runs, so even an early link call finds them set.
  bool gameplayModule = true;
  bool gameModule = true;
  bool titleModule = true;
  bool uiModule = true;
  bool effectsModule = true;
} s_guards;

// The engine module's first static gadget is the split-screen game.
const bool s_splitScreenGameLinked = [] {
  // Only the function is stored here; theMPGame() is first called when the hook is invoked, not
  // while statics are being initialized. The cast gives the lambda the return type Gadget*. The
  // constant above exists just to run this assignment, which must happen before the engine module
  // asks for its first gadget.
  firstStaticGadgetHook = [] { return static_cast<Gadget*>(&theMPGame()); };
  return true;
}();
}  // namespace

// The sum comes from the class rows alone; the gadgets do not affect it. createGameApplication
// ignores it, and a repeated call yields 0 in its place.
uint32_t linkGameplayModule() {
  if (!firstModuleCall(s_guards.gameplayModule)) return 0;
  const uint32_t sum = readClassSlots(GAMEPLAY_CLASSES);
  theStaticPool.registerGadget(theMusicManager());
  theStaticPool.registerGadget(&theNaviWorld());
  theStaticPool.registerGadget(&theGroupManager());
  return sum;
}

// The guard comes before everything else, so a second call neither reads the rows nor enters the
// autosaver, the game or the helpers twice.
uint32_t linkGameModule() {
  if (!firstModuleCall(s_guards.gameModule)) return 0;
  uint32_t sum = readClassSlots(GAME_CLASSES);
  theStaticPool.registerGadget(&theAutosaver());
  theStaticPool.registerGadget(&theGame());
  theStaticPool.registerGadget(theMathHelpers());
  theStaticPool.registerGadget(theSlowMotionCtrl());
  theStaticPool.registerGadget(theObjectThrowerPool());
  return sum;
}

// installMetaGamePlayers runs under the same guard and after the meta game has been registered, so
// it too happens once per run.
uint32_t linkTitleModule() {
  if (!firstModuleCall(s_guards.titleModule)) return 0;
  const uint32_t sum = readClassSlots(TITLE_CLASSES);
  theStaticPool.registerGadget(&theMetaGame());
  theStaticPool.registerGadget(&theGamePointsManager());
  installMetaGamePlayers();
  return sum;
}

uint32_t linkUIModule() {
  if (!firstModuleCall(s_guards.uiModule)) return 0;
  const uint32_t sum = readClassSlots(UI_CLASSES);
  theStaticPool.registerGadget(&theUIManager());
  theStaticPool.registerGadget(&theHOF());
  return sum;
}

// Besides classes and gadgets this module has two set-up steps of its own, the degree sine table
// and the particle application link. Both sit behind the guard and are done by the time the
// application is constructed, since this is the last link call in createGameApplication.
uint32_t linkEffectsModule() {
  if (!firstModuleCall(s_guards.effectsModule)) return 0;
  uint32_t sum = readClassSlots(EFFECTS_CLASSES);
  theStaticPool.registerGadget(theFSSprite());
  theStaticPool.registerGadget(theFSMB());
  initDegreeSineTable();
  linkParticleApplication();
  return sum;
}
