#pragma once
// eOdeTest: the horse-drawn chariot. A chassis, two wheels and one body for both horses live in the shared
// rigid-body world; the owning player's pad drives the horses through four virtual wheels under the hooves, the
// chariot wheels grip through the same tyre law, and the actor, its wheels, horses and hitch follow the bodies.
// Three interchangeable models ("+normalny", "+sportowy", "+pancerny") are shown one at a time.
#include <cstdint>
#include <cstdio>

#include <ode/ode.h>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/physics/Physicable.h"
#include "net/NetMgr.h"

class Actor;
class eGroup;
class eNode;
class ePivot;
class eSplineRespawner;

class eOdeTest : public ePhysicable, public eReplicationClient {
  E_DECLARE_CLASS(eOdeTest)
 public:
  static constexpr int MODEL_COUNT = 3;
  static constexpr const char* MODEL_NAMES[MODEL_COUNT] = {"+normalny", "+sportowy", "+pancerny"};
  static constexpr int SPORT_MODEL = 1;
  static constexpr int HOOF_COUNT = 4;
  // Hoof points in the horses' frame; hooves 0 and 1 are the front pair.
  static constexpr float HOOF_POINTS[HOOF_COUNT][2] = {
      {90, -120.00001f}, {-90, -120.00001f}, {90, 120.00001f}, {-90, 120.00001f}};
  // Contact ids within a chariot's block of words.
  static constexpr int ID_BODY = 1, ID_WHEEL = 2, ID_HOOF = 4;
  static constexpr uint32_t CONTACT_SLIPPERY = 0x100000;
  static constexpr uint32_t CONTACT_CRASH_NOW = 0x40000;
  static constexpr uint32_t CONTACT_CRASH_SOON = 0x80000;
  // Pad bits.
  static constexpr uint32_t PAD_DRIVE = 0x40;
  static constexpr uint32_t PAD_BRAKE = 0x100;
  static constexpr float STEERING_LIMIT = 0.3f;
  static constexpr float CRASH_COUNTDOWN = 150;
  static constexpr float CRASH_CONTACT_COUNTDOWN = 30;
  static constexpr float TOUCH_LIST_DISTANCE = 1500;
  // A respawn keeps the chassis and the horses this far from every other chariot's, stepping back along the course
  // by RESPAWN_STEP up to RESPAWN_STEPS times; with no clear place it takes the safe point itself.
  static constexpr float RESPAWN_CLEARANCE = 400;
  static constexpr float RESPAWN_STEP = 100;
  static constexpr int RESPAWN_STEPS = 60;
  // Size of the replicated control record.
  static constexpr int CONTROL_BYTES = 21;

  struct Control {
    float leftSteering;
    float omega[HOOF_COUNT];
    uint8_t hasSpeedup;
  };

  eOdeTest();
  ~eOdeTest() override;

  int receiveMsg(eMsg* msg) override { return handleMsg(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void prepareStep() override;
  void syncFromNetwork() override { placeJoints(); }
  void drawDebug(eDrawContext& ctx) override;
  bool carriedVelocity(ePoint3& velocity) const override;

  int write(uint8_t* out) override;
  void read(const uint8_t* bytes, int count) override;
  void dump(FILE* stream, const uint8_t* bytes, int count) override;

  static int handleMsg(eObject* object, eMsg* msg);

  // Node operations of the set-up.
  eNode* findXform(eGroup* group, const eString& name, const eTypeInfo* type);
  eNode* findOrCreateXform(eGroup* group, const eString& name);
  static ePivot* replaceWithAutoPivot(eNode* node);
  void selectModel(int model);
  void touchedBy(Actor* toucher);
  void respawnOnSpline();
  // Whether a rig placed at the pose keeps its clearance from every other chariot.
  bool isClearOfOtherRigs(const ePoint3& position, const eQuat& rotation) const;
  void pruneTouchList(eArray<Actor*>& list, float distance);

  // The rig.
  dBodyID buildRig(dWorldID world, dSpaceID parent);
  void placeAtActor();
  void placeJoints();
  void alignWheelsToAxle();
  void bombPush(const ePoint3& bomb);
  void tractionHorse(float dt);
  void tractionChariot();
  void applyRollingFriction(int wheel);
  void startCrashCountdown();
  float getHorsesLocalVelocityY() const;
  ePoint3 getChassisVelocity() const;
  bool isCrashed() const { return m_crashTimer == 0; }
  bool hasContact(int k) const;
  bool isSlippery(int k) const;

  int modelIndex() const { return m_modelIndex; }
  eGroup* model(int i) const { return m_models[i]; }
  ePivot* wheelPivot(int model, int side) const { return m_wheelPivots[model][side]; }
  ePivot* hitchPivot() const { return m_hitchPivot; }
  Actor* horseActor(int side) const { return m_horseActors[side]; }
  int playerIndex() const { return m_playerIndex; }
  bool speedUp() const { return m_speedUp; }
  float steering() const { return m_steering; }
  float hoofSpin(int i) const { return m_hoofSpin[i]; }
  float slowTime() const { return m_slowTime; }
  float crashTimer() const { return m_crashTimer; }
  float wheelRadius() const { return m_wheelRadius; }
  float wheelOffset() const { return m_wheelOffset; }
  dBodyID chassis() const { return m_chassis; }
  dBodyID wheel(int i) const { return m_wheels[i]; }
  dBodyID horses() const { return m_horses; }
  dJointID hitch() const { return m_hitch; }
  dJointID wheelHinge(int i) const { return m_wheelHinges[i]; }
  dGeomID wheelGeom(int i) const { return m_wheelGeoms[i]; }
  dSpaceID space() const { return m_space; }
  const eArray<Actor*>& logs() const { return m_logs; }
  const eArray<Actor*>& bombs() const { return m_bombs; }
  const Control& control() const { return m_control; }
  void setEnabled(bool on) { m_isEnabled = on; }

 protected:
  void stepRig(float dt);
  void applyWheelSize();
  void setWheelMass(float mass, float length);
  void tagGeom(dGeomID geom, int k, int group);
  uint32_t contactWord(int k) const;
  uint32_t padButtons() const;
  ePoint3 padStick() const;

  // Script properties.
  bool m_isEnabled = true;
  eString m_leftWheelName{"+kolo_lewe"};
  eString m_rightWheelName{"+kolo_prawe"};
  eString m_leftBigWheelScaleName{"+kolo_lewe2_skala"};
  eString m_rightBigWheelScaleName{"+kolo_prawe2_skala"};
  eString m_leftHorseName{"+kon_lewy"};
  eString m_rightHorseName{"+kon_prawy"};
  eString m_jointName{"+zaczep"};
  float m_smallWheelRadius = 30;
  float m_bigWheelRadius = 150;
  float m_wheelWidth = 12;
  float m_smallWheelOffsetX = 89;
  float m_bigWheelOffsetX = 159;
  float m_smallMass = 400;
  float m_bigMass = 1200;
  float m_brakeTimeout = 30;

  Gadget* m_pad = nullptr;                    // sibling
  eSplineRespawner* m_respawner = nullptr;    // sibling
  int32_t m_playerIndex = 0;
  int32_t m_modelIndex = SPORT_MODEL;
  eGroup* m_models[MODEL_COUNT] = {};         // below the actor
  ePivot* m_wheelPivots[MODEL_COUNT][2] = {};
  ePivot* m_bigWheelScales[MODEL_COUNT][2] = {};
  Actor* m_horseActors[2] = {};
  ePivot* m_hitchPivot = nullptr;

  dSpaceID m_space = nullptr;
  dBodyID m_chassis = nullptr;
  dBodyID m_wheels[2] = {};
  dGeomID m_wheelGeoms[2] = {};
  dJointID m_wheelHinges[2] = {};
  dBodyID m_horses = nullptr;
  dJointID m_hitch = nullptr;
  float m_steering = 0;
  float m_hoofSpin[HOOF_COUNT] = {};
  float m_slowTime = 0;
  float m_wheelRadius = 30;
  float m_wheelOffset = 89;
  float m_crashTimer = -1;
  bool m_speedUp = false;
  Control m_control = {};
  eArray<Actor*> m_logs;   // not counted
  eArray<Actor*> m_bombs;  // not counted
  static eArray<eOdeTest*> s_rigs;  // the chariots with a rig, not counted
};
