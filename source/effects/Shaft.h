#pragma once
// eShaft: surrounds its actor with electric shafts for a limited time: small beams crackle from the hands to nearby
// surfaces (or up into the sky, or in the potion pattern), pigeons and boars in range are told to die, and other
// players in range are attacked with beams from the actor's bones to theirs.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eExtraAlbox;
class eGroup;
class eNode;
class eOneShaft;
class ePowerUpManagerMP;
class eTransform;

class eShaftEffectIA : public eSphereIsectAction {
 public:
  eShaftEffectIA(Actor* owner, float range, eArray<eNode*>* hits) : m_owner(owner), m_range(range), m_hits(hits) {}
  int rejectActor(Actor* actor) override;
  int rejectNode(eNode*) override { return 1; }
  int rejectGeometry(eTriMesh*) override { return 1; }
  int rejectGroup(eGroup*) override { return 1; }
  int rejectCylNode(eCylNode*) override { return 1; }
  int rejectSphNode(eSphNode*) override { return 1; }

 private:
  Actor* m_owner;  // not counted
  float m_range;
  eArray<eNode*>* m_hits;
};

class eShaft : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eShaft)
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int SMALL_BEAMS = 4;
  static constexpr int BEAMS = 24;
  static constexpr int ATTACK_SEGMENTS = 20;
  static constexpr float CLOSING_TICKS = 20;
  static constexpr float INACTIVE = -1;
  static constexpr float CONTACT_TICKS = 40;
  static constexpr float CONTACT_RESET_TICKS = 60;
  static constexpr float SKY_SPAWN_TICKS = 40;
  static constexpr float RANDOM_SPAWN_TICKS = 15;
  static constexpr float POTION_WIDTH = 150;
  static constexpr float EYE_HEIGHT = 64;
  static constexpr uint32_t TRACE_EXCLUDE_MASK = 56;
  static constexpr float MIN_FREE_DISTANCE = 100;
  static constexpr float SURFACE_GAP = 16;
  static constexpr float RANDOM_POINT_DISTANCE = 150;
  static constexpr const char* SPARKS = "particle//fx//electricity.ar";

  eShaft();
  ~eShaft() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  void activate(bool skyMode);
  void deactivate();
  // One post-update of the shafts; dt in ticks.
  void step(float dt);
  bool isActive() const { return active; }
  int boneListCount() const { return m_boneLists.count(); }
  const eArray<eTransform*>& boneList(int i) const { return m_boneLists[i]; }
  eOneShaft* beam(int i) const;

  ePowerUpManagerMP* managers[MAX_PLAYERS] = {};  // not counted: the players' gadgets
  int32_t ownIndex = 0;
  float cooldown[MAX_PLAYERS] = {};
  bool touching[MAX_PLAYERS] = {};
  float touchTime[MAX_PLAYERS] = {};
  eString textureName = "particle//textures//shaft.bmp";
  eExtraAlbox* extraAlbox = nullptr;  // not counted: a gadget property
  bool active = false;
  float remaining = INACTIVE;
  float spawnTimer = 0;
  float hurtRange = 300, freeShaftRange = 300, shaftTime = 400;
  eString bonesToAttach;
  int32_t numSegmentsSmallShaft = 12;
  bool isPotionShaft = false;
  bool skyMode = false;

 private:
  void parseBoneList(int list, Actor* actor, const eString& text);
  eTransform* findBone(Actor* actor, const char* name);
  eTransform* randomBone(int list);
  eTransform* randomHandBone();
  bool pickFreeTarget(eTransform*& source, ePoint3& target);
  void pickRandomPoint(eTransform*& source, ePoint3& target);
  bool hasLineOfSight(Actor* target);
  float traceDistance(const ePoint3& from, const ePoint3& to);
  eOneShaft* firstIdleAttackBeam();
  void spawnSmallBeams(float dt);
  void attackPlayers(float dt);
  void send(eObject* target, const char* name);

  eArray<eRefPtr<eOneShaft>> m_beams;
  eArray<eArray<eTransform*>> m_boneLists;  // not counted: bones of the players' actors
  eArray<eNode*> m_killTargets;             // not counted
  eGroup* m_group = nullptr;                // not counted: held by the scene
};
