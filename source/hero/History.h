#pragma once
// eHistory: the gadget that carries a moving actor's state from frame to frame and from one movement gadget to
// the next: velocity, the kinds of ground and ceiling, the node stood on, the hanging edge and the environment
// events of the frame, which it turns into script events and statuses.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/ReplicationClient.h"
#include "engine/sound/SoundCtrl.h"

class eCameraTarget;
class eEnemyKiller;
class eGeoEdge;
class eNode;
class eSndEmiter;
struct eSurfaceProps;

class eHistory : public Gadget, public eReplicationClient, public eActorMovementController {
  E_DECLARE_CLASS(eHistory)
 public:
  // Bits of envState.
  static constexpr uint32_t UNDER_KILL_WATER = 0x1;
  static constexpr uint32_t UNDER_GIRAFFE_WATER = 0x2;
  static constexpr uint32_t IN_WATER = 0x4;
  static constexpr uint32_t PRECIPICE_FALL = 0x8;
  static constexpr uint32_t EDGE_FOUND = 0x20;
  static constexpr uint32_t CLIMB_WALL = 0x40;
  static constexpr uint32_t HURT_CONTACT = 0x200;
  static constexpr uint32_t LAVA_CONTACT = 0x400;
  static constexpr uint32_t KILL_CONTACT = 0x800;
  // The per-frame pulses cleared by update.
  static constexpr uint32_t PULSE_BITS = 0x100 | HURT_CONTACT | LAVA_CONTACT | KILL_CONTACT;
  // Surface codes beside the table: nothing found, sliding.
  static constexpr int32_t NO_GROUND = -1;
  static constexpr int32_t SLIDING = -5;
  static constexpr int32_t DESTROYABLE = int32_t(0x80000000u);
  static constexpr int SOUND_COUNT = 3;
  static constexpr int WATER_SOUND = 2;
  // The vertical probes, relative to the origin.
  static constexpr float PROBE_BELOW = 2500;
  static constexpr float PROBE_ABOVE = 600;
  static constexpr float AROUND_BELOW = 150;
  static constexpr float AROUND_ABOVE = 1128;
  static constexpr uint32_t PROBE_EXCLUDED_GROUPS = 0x20;
  // restart puts the actor on ground no farther than this above or below its start.
  static constexpr float RESTART_GROUND_REACH = 512;
  // A fall at this speed (units per tick) lands at full volume.
  static constexpr float FULL_VOLUME_FALL = 35;
  static constexpr float PARENT_MOTION_FADE = 0.02f;
  static constexpr int STAND_ON_DEBUG_KEY = 76;
  static constexpr int START_POINT_NAME_CHARS = 16;
  // The replicated record: the fixed part, the edge block, the items of sibling gadgets.
  static constexpr int FIXED_RECORD_BYTES = 30;
  static constexpr int EDGE_BLOCK_BYTES = 48;
  static constexpr uint16_t NO_EDGE = 0xFFFF;
  static constexpr int MAX_REPLICATION_ITEMS = 8;
  static constexpr int REPLICATION_DUMP_KEY = 105;
  static constexpr int LANDING_SOUND_MSG = 1;

  struct SurfaceName {
    int32_t code;
    const char* ground;
    const char* ceiling;
  };
  static constexpr int SURFACE_NAME_COUNT = 26;
  static const SurfaceName SURFACE_NAMES[SURFACE_NAME_COUNT];

  eHistory();
  ~eHistory() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override { m_enteredState = state; }
  void update(eAnimate* anim) override;
  void restart() override;
  int replicatedCall(int type, eRefCounter* parameter) override;

  // The replicated record. read drops a malformed record whole with a warning.
  int write(uint8_t* out) override;
  void read(const uint8_t* bytes, int count) override;
  void dump(FILE* stream, const uint8_t* bytes, int count) override;
  // The movement controller's state bits: the latched environment bits, which the statuses answer from.
  uint16_t movementStateBits() const override { return uint16_t(m_latchedEnvState); }
  void setMovementStateBits(uint16_t bits) override { m_envState = m_latchedEnvState = bits; }
  // Appends a sibling gadget's record to this one's; false when the items are full.
  bool addReplicationItem(eReplicationClient* client);
  int replicationItemCount() const { return m_replicationItemCount; }
  // The sound slots: the memory of the sound windows the actor's animation played, which the model link or the sound
  // emitter is handed in a network game, so that a copy whose animation the records move plays no key twice.
  const eSoundWindowMemory& soundSlots() const { return m_soundSlots; }

  // The class-wide table of every eGeoEdge of the current scene, numbered in traversal order.
  static void collectAndNumerizeEdges();
  static void freeEdgeTable();
  static int edgeCount() { return s_edges.count(); }
  static eGeoEdge* edgeAt(int i) { return s_edges[i]; }
  static int edgeNumber(const eGeoEdge* edge);

  // The vertical probe of every movement class; ground and ceiling codes are NO_GROUND when nothing is found.
  struct GroundHit {
    eNode* node = nullptr;
    int32_t triangle = -1;
  };
  void traceGroundAndCeiling(int32_t& ceilType, ePoint3& ceilPoint, ePoint3& ceilNormal, int32_t& groundType,
                             ePoint3& groundPoint, ePoint3& groundNormal, const ePoint3& origin, eNode* ignoredNode,
                             GroundHit* groundHit = nullptr);
  // The wide probe; the points are the origin where nothing is found.
  void traceAround(int32_t& ceilType, ePoint3& ceilPoint, int32_t& groundType, ePoint3& groundPoint,
                   const ePoint3& origin);

  void raiseEnvFlag(uint32_t bits) { m_envState |= bits; }
  bool testEnvFlag(uint32_t bits) const { return (m_latchedEnvState & bits) != 0; }
  bool flagJustSet(uint32_t bits) const { return (m_envState & bits) && !(m_latchedEnvState & bits); }
  bool flagJustCleared(uint32_t bits) const { return !(m_envState & bits) && (m_latchedEnvState & bits); }
  void setGroundType(int32_t code) { m_groundType = code == DESTROYABLE ? 0 : code; }
  void setCeilType(int32_t code) { m_ceilType = code; }
  void setStandOnNode(eNode* node);
  void rememberStandOn(eNode* node);
  // Moves an actor transform with the node stood on, and tells platform actors of a change.
  void carryByPlatform(eSRP& srp);
  void sendSteppedOut();
  void sendSteppedOnto();
  void unlinkFromParent();
  // This frame's events, then the latch.
  void updateEnvironment();

  eSndEmiter* getSoundEmitter() const;
  void playSound(int index, float volume);
  void playLandingSound(int index);
  // A peer's landing sound; -1 for other types.
  int onReplicatedMsg(int type, float value);
  // The pitch of the next sound, in [0.9, 1.1).
  static float nextPitch();
  static void setSoundSeed(uint32_t seed) { s_soundSeed = seed; }

  void putOnTracePoint();
  void putOnGroundAtRestart();
  void moveToStartPoint();
  // After a move such as moveToStartPoint: the actor onto the ground there, with no motion carried over.
  void settle();
  // "quib%02i" of the actor's player index + 1.
  static void formatStartPointName(int playerIndex, char (&out)[START_POINT_NAME_CHARS]);
  static int onSetPos(eObject* receiver, eMsg* msg);
  static int onJumpToNaviPoint(eObject* receiver, eMsg* msg);

  uint32_t envState() const { return m_envState; }
  uint32_t latchedEnvState() const { return m_latchedEnvState; }
  int32_t groundType() const { return m_groundType; }
  int32_t latchedGroundType() const { return m_latchedGroundType; }
  int32_t ceilType() const { return m_ceilType; }
  int32_t latchedCeilType() const { return m_latchedCeilType; }
  eNode* standOnNode() const { return m_standOnNode.get(); }
  eNode* prevStandOnNode() const { return m_prevStandOnNode.get(); }
  Actor* standOnActor() const { return m_standOnActor.get(); }
  Actor* prevStandOnActor() const { return m_prevStandOnActor.get(); }
  const ePoint3& getParentMotion() const { return m_parentMotion; }
  void setGroundSurface(const eSurfaceProps* surface) { m_groundSurface = surface; }
  const eString& soundName(int i) const { return m_soundNames[i]; }
  void setSoundName(int i, const eString& name) { m_soundNames[i] = name; }
  eNode* waterTopNode() const { return m_waterTopNode; }
  eNode* naviTarget() const { return m_naviTarget; }

  ePoint3 lastGroundPoint{0, 0, 0};
  // Where the jump's climb-wall probe last met a climbing wall, and the heading that faces it.
  ePoint3 climbWallPoint{0, 0, 0};
  eQuat climbWallRotation = eQuat::identity();
  bool blocked = false;
  bool againstWall = false;
  ePoint3 savedPosition{0, 0, 0};
  eQuat savedRotation = eQuat::identity();
  ePoint3 savedCameraPosition{0, 0, 0};
  float topHeight = 0;
  ePoint3 motionV{0, 0, 0};
  float yawRate = 0;
  float levelRates[2] = {0, 0};
  ePoint3 edgeNormal{0, 0, 0};
  ePoint3 edgeNavyPoint{0, 0, 0};
  ePoint3 edgeLocalBegin{0, 0, 0};
  ePoint3 edgeLocalEnd{0, 0, 0};
  eGeoEdge* edgeOwner = nullptr;  // not counted

  // Script properties.
  int32_t landingSoundID = -1;
  eString waterPointName;
  float detectWaterStart = 0;
  float detectWaterEnd = 110;
  float ceilingHeight = 70;
  float actorHeight = 100;
  float maxSlopeTime = 30;
  bool skipWater = true;
  bool skipHurtObject = false;
  bool putOnTracePointEnabled = true;
  bool isSwimming = false;
  bool permuteActivePlayersOnly = false;
  float safeAreaRadius = 1024;
  float lowerConeH = 25;
  float cyliderH = 55;
  float upperConeH = 20;
  float traceH = 15;
  float shapeR = 30;

 private:
  void sendEvent(const char* name);
  void dropStandOn();
  // Validates a record and finds its items; false with the fault named when it is malformed.
  bool parseRecord(const uint8_t* bytes, int count, int itemOffsets[], int itemLengths[], const char*& fault) const;
  void dropFromAlive();
  // Hands the sound slots to the actor's model link, else to its emitter; null takes them back.
  void handSoundSlots(eSoundWindowMemory* slots);

  uint32_t m_envState = 0;
  uint32_t m_latchedEnvState = 0;
  int32_t m_groundType = 0;
  int32_t m_latchedGroundType = 0;
  int32_t m_ceilType = 0;
  int32_t m_latchedCeilType = 0;
  eNode* m_waterTopNode = nullptr;      // not counted
  // Counted, so that a platform that goes while the actor stands on it is never reached freed.
  eRefPtr<eNode> m_standOnNode;
  eRefPtr<eNode> m_prevStandOnNode;
  eRefPtr<Actor> m_standOnActor;
  eRefPtr<Actor> m_prevStandOnActor;
  ePoint3 m_parentMotion{0, 0, 0};
  State* m_enteredState = nullptr;
  eSndEmiter* m_soundEmitter = nullptr;  // not counted: a node of the actor
  const eSurfaceProps* m_groundSurface = nullptr;
  eString m_soundNames[SOUND_COUNT];
  eCameraTarget* m_cameraTarget = nullptr;  // not counted: sibling gadgets
  eEnemyKiller* m_enemyKiller = nullptr;
  eNode* m_naviTarget = nullptr;      // not counted
  eObject* m_naviTargetRef = nullptr;  // not counted
  int m_gadgetIndex = -1;
  eReplicationClient* m_replicationItems[MAX_REPLICATION_ITEMS] = {};  // not counted: sibling gadgets
  int m_replicationItemCount = 0;
  eSoundWindowMemory m_soundSlots;
  bool m_soundSlotsHanded = false;
  bool m_alive = false;
  int m_playerIndex = -1;

  static uint32_t s_soundSeed;
  static eArray<eGeoEdge*> s_edges;  // not counted: nodes of the current scene
  static int s_aliveCount;
};
