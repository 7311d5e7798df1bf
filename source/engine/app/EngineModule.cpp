/*
 * Links two modules' classes into the program by summing their class-table slots, and enters the
 * static gadgets in the static pool. linkEngineModule does the engine's part and ends by calling
 * linkScriptModule, so one call covers both. Each function has its own flag, so a repeated call
 * returns 0 and registers nothing twice.
 */
#include "engine/app/EngineModule.h"

#include "core/lang/ClassTable.h"
#include "core/math/Crc32.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/script/runtime/StaticPool.h"

namespace {
using R = eClassRow;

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
constexpr eClassRow SCRIPT_CLASSES[] = {
    R::eCollisionMesh, R::eCollisionSphere, R::eCollisionCylinder, R::eIntArray, R::eTurnCollisionOff,
    R::PropDumper, R::MsgDumper, R::StateDumper, R::AnimDumper, R::CommitableFloat, R::SessionFloat, R::Float,
    R::Timer, R::Anim, R::Rnd, R::Key, R::Gadget, R::When, R::State, R::Actor,
};

// Cleared before the work starts, so a call made again from within it would also return 0.
bool s_engineModulePending = true;
bool s_scriptModulePending = true;

}  // namespace

uint32_t linkEngineModule() {
  if (!firstModuleCall(s_engineModulePending)) return 0;
  eCrc32::initTable();
  uint32_t sum = readClassSlots(ENGINE_CLASSES);
  if (firstStaticGadgetHook) theStaticPool.registerGadget(firstStaticGadgetHook());
  theStaticPool.registerGadget(theMeshInstanceMgr());
  // The script module's sum is dropped: the returned value covers ENGINE_CLASSES alone. Does
  // nothing if the script module was linked before.
  linkScriptModule();
  return sum;
}

uint32_t linkScriptModule() {
  if (!firstModuleCall(s_scriptModulePending)) return 0;
  uint32_t sum = readClassSlots(SCRIPT_CLASSES);
  registerScriptModuleGadgets();
  return sum;
}
