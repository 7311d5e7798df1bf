#pragma once
// eFireFlamerEffect: the hero's flame-thrower weapon (drawn as a water gun's stream of bubbles with a splash where it
// lands). While firing it traces the stream's reach ahead of the gun, shapes two particle streams to it, places the
// ground splash at the end, tells the script when the muzzle is blocked, and hits players and disarmable projectiles
// within reach where this machine decides (no network, or the server).
#include <cstdint>

#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eFireFlamerEffectGeometry;
class eNode;
class ePowerUpManagerMP;
class eTransform;


class eFireFlamerEffectIA : public eSphereIsectAction {
 public:
  eFireFlamerEffectIA(Actor* owner, float reach) : m_owner(owner), m_reach(reach) {}
  int rejectActor(Actor* actor) override;
  int rejectNode(eNode*) override { return 1; }
  int rejectGeometry(eTriMesh*) override { return 1; }
  int rejectGroup(eGroup*) override { return 1; }
  int rejectCylNode(eCylNode*) override { return 1; }
  int rejectSphNode(eSphNode*) override { return 1; }

 private:
  Actor* m_owner;  // not counted
  float m_reach;
};

class eFireFlamerEffect : public Gadget {
  E_DECLARE_CLASS(eFireFlamerEffect)
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr float MAX_REACH = 550;
  static constexpr float BLOCKED_REACH = 100;
  static constexpr float SPLASH_TICKS = 10;
  static constexpr float BLOCKED_RESTART = -3;
  static constexpr float DISARM_RADIUS = 512;
  static constexpr uint32_t TRACE_EXCLUDE_MASK = 56;
  static constexpr const char* GUN_EMITTER = "particle//fx//waterGunEffect.ar";
  static constexpr const char* GROUND_EMITTER = "particle//fx//waterGunGroundEffect.ar";

  eFireFlamerEffect();
  ~eFireFlamerEffect() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }

  void startFlame();
  void stopFlame();
  // One step of the effect; dt in ticks.
  void step(float dt);
  // The reach of the stream from the muzzle, at most the given one; places the ground splash.
  float traceFlameRange(float reach);
  // The reach within which hits count now: it grows over the first ticks after "startFlame".
  float hitReach(float reach) const { return reach * (SPLASH_TICKS - splashCountdown) / SPLASH_TICKS; }

  ePowerUpManagerMP* managers[MAX_PLAYERS] = {};  // not counted: the players' gadgets
  int32_t ownIndex = -1;
  float splashCountdown = SPLASH_TICKS;
  bool firing = false;
  eRefPtr<eTransform> flamer;
  eRefPtr<eFireFlamerEffectGeometry> stream1, stream2;
  eRefPtr<eNode> gunEmitter, groundEmitter;
  eRefPtr<eTransform> groundTransform;
  bool blocked = false;
  float effectStartLatency = 4;
  float timeSinceStart = 0;

 private:
  void hitTargets(float reach);
};
