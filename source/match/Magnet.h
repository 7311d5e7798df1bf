#pragma once
// eMagnet: the multiplayer magnet weapon. A chain of bones before the hero pulls together toward its root the nearer
// an obstacle stands ahead; while the magnet works, thrown projectiles ahead are disarmed and an opponent ahead within
// reach loses energy to the hero. eMagnetIA is its sphere query over the extra box's colliders.
#include <cstdint>

#include "core/lang/Array.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eEggsFactory;
class eExtraAlbox;
class eExtraPosMultiCtrl;
class ePowerUpManagerMP;
class eTransform;

class eMagnetIA : public eSphereIsectAction {
 public:
  explicit eMagnetIA(Actor* owner) : m_owner(owner) {}
  int rejectActor(Actor* actor) override;
  int rejectNode(eNode*) override { return 1; }
  int rejectGeometry(eTriMesh*) override { return 1; }
  int rejectGroup(eGroup*) override { return 1; }
  int rejectCylNode(eCylNode*) override { return 1; }
  int rejectSphNode(eSphNode*) override { return 1; }

 private:
  Actor* m_owner;  // not counted
};

class eMagnet : public Gadget {
  E_DECLARE_CLASS(eMagnet)
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int CHAIN_NODES = 7;
  static constexpr float REACH = 700;
  static constexpr float MUZZLE_HEIGHT = 64;
  static constexpr uint32_t TRACE_EXCLUDE_MASK = 0x38;
  static constexpr float CONE_DEGREES = 30;
  static constexpr float NO_PITCH_LIMIT = -1;
  static constexpr float COOLDOWN_TICKS = 5;
  static constexpr float SHRINK = 0.6f;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override { cooldown = 0; }
  bool updatesWhenRemote() override { return true; }

  // The distance to the first obstacle ahead, up to length.
  float traceForward(float length);
  // One step of the magnet; step in ticks.
  void step(float step);

  ePowerUpManagerMP* managers[MAX_PLAYERS] = {};  // not counted: the players' gadgets
  int32_t ownIndex = -1;
  float cooldown = 0;
  eExtraAlbox* extraAlbox = nullptr;     // not counted: a gadget property
  eEggsFactory* eggsFactory = nullptr;  // not counted: a gadget property
  eArray<eExtraPosMultiCtrl*> chainControllers;  // not counted: held by the chain's transforms
  eArray<eTransform*> chainNodes;                // not counted: nodes of the chain model
};
