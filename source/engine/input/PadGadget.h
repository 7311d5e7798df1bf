#pragma once
// ePadGadget: how an actor's script and the hero's movement read a player's controller: the sticks with a dead
// zone, one flag word of buttons and stick directions, a named event on every press and release the script
// listens for, status queries, and stick headings relative to the player's camera.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/ReplicationClient.h"

class eNode;
class eObserver;

// What pad gadgets ask of the game's players above the engine; unset, one local player steers every pad gadget.
struct ePadPlayerHooks {
  // The player whose pad the actor reads: 0 in a game of one player; else the player of the hero, through the
  // network's player slots in a network game; -1 for an actor that no player steers.
  int (*playerIndex)(const Actor* actor) = nullptr;
  // The actor is the hero this machine's player steers in a network game.
  bool (*isLocalHero)(const Actor* actor) = nullptr;
  // This machine's network player, -1 while no network session runs.
  int (*viewPlayer)() = nullptr;
  bool (*isNetworkClient)() = nullptr;
  int (*playerCount)() = nullptr;
  // The view the actor's player steers by, or none.
  const eObserver* (*playerCamera)(const Actor* actor) = nullptr;
};
inline ePadPlayerHooks padPlayerHooks;

class ePadGadget : public Gadget, public eReplicationClient {
  E_DECLARE_CLASS(ePadGadget)
 public:
  enum Flag : uint32_t {
    NO_STICK = 0x1, STICK = 0x2, STICK_LEFT = 0x4, STICK_RIGHT = 0x8, STICK_UP = 0x10, STICK_DOWN = 0x20,
    CROSS = 0x40, CIRCLE = 0x80, QUAD = 0x100, TRI = 0x200, L1 = 0x400, L2 = 0x800, R1 = 0x1000, R2 = 0x2000,
    START = 0x4000, SELECT = 0x8000, JUMP = 0x10000, ACTION = 0x20000, SHOOT = 0x40000, RELOAD = 0x80000,
    DRAG = 0x100000, DRAW = 0x200000, LEFT_HAND = 0x400000, RIGHT_HAND = 0x800000,
  };
  static constexpr int MAX_CROSS_STATES = 3;
  static constexpr int SMOOTHING_SAMPLES = 5;
  static constexpr int REPLICA_BYTES = 5;
  static constexpr float ZONE_EPSILON = 0.00001f;
  static constexpr const char* UI_NODE_NAME = "UserInterfaceGadget";

  ePadGadget();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void leaveState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }
  virtual void propChanged(const char* property, bool value);

  // The flag word and the reverse-stick flag; a record of another length is ignored.
  int write(uint8_t* out) override;
  void read(const uint8_t* bytes, int count) override;
  void dump(FILE* stream, const uint8_t* bytes, int count) override;

  const ePoint3& getStickVector() const { return m_stick; }
  float getLeftStickLength() const { return m_stickLength; }
  const ePoint3& getRightStickVector() const { return m_rightStick; }
  float getDeadZone() const { return m_deadZone; }
  uint32_t getButtonState() const { return m_flags; }
  bool isStickIdle() const { return m_stickLength <= 0; }
  bool isStickDeflected() const { return m_stickLength > 0; }
  bool isStickLengthIn(float low, float high) const {
    return low < m_stickLength && m_stickLength <= high + ZONE_EPSILON;
  }
  int getStickZone() const;
  eQuat getCameraYawRotation() const;
  eQuat getStickRotationInCamera(float x, float y) const;
  // The rotation turned about the vertical axis onto the stick's heading seen from the camera.
  eQuat applyStickZoneTurn(const eQuat& rotation) const;
  // Set by "setMovementRate"; scales the movement's accelerations, steps and animation rates.
  float getSpeedFactor() const { return m_movementRate; }
  void setSpeedFactor(float factor) { m_movementRate = factor; }
  // The multiplayer mushroom turns the stick round while it works.
  void setReverseStick(uint8_t on) { m_reverseStick = on; }
  float getSmoothedStickHeading(const ePoint3& v, bool remember);
  eQuat getSmoothedStickRotation(bool remember);
  void vibrate(float power);
  void setFlags(uint32_t flags);
  uint32_t wasPressed(uint32_t bits) const { return bits & m_flags & ~m_previousFlags; }
  uint32_t wasReleased(uint32_t bits) const { return bits & m_previousFlags & ~m_flags; }
  uint32_t usedEventsMask() const { return m_usedEvents; }
  bool isCrossOnly() const { return m_crossOnly; }
  float deadZoneTime() const { return m_deadZoneTime; }
  const float* cursor() const { return m_cursor; }
  bool isSteeringDisabled() const { return m_steeringDisabled != 0; }
  int32_t playerIndex() const { return m_playerIndex; }
  const ePoint3& motionA() const { return m_motionA; }
  const ePoint3& motionB() const { return m_motionB; }
  void setCameraVectors(const ePoint3& a, const ePoint3& b, const ePoint3& c);

  static int classHandler(eObject* object, eMsg* msg);
  // Shared by every pad gadget: scripts switch them all off and a restart switches them on again.
  static inline uint8_t padGadgetsEnabled = 1;

 private:
  friend class ePadButtonFinder;
  static int onSubjectiveView(eObject* receiver, eMsg* msg);
  bool steeringOff() const;
  void updatePlayerIndex();
  bool isLocalHero() const;
  int padNumber() const;
  void copyCameraVectors();
  void sendEvents();
  void sendEdge(uint32_t bit, const char* press, const char* release);

  uint8_t m_reverseStick = 0;
  float m_movementRate = 1;
  uint8_t m_steeringDisabled = 0;
  uint8_t m_subjectiveView = 0;
  uint32_t m_latches = 0;
  uint32_t m_previousFlags = 0;
  uint32_t m_flags = 0;
  uint32_t m_usedEvents = 0;
  float m_deadZone = 0.1f;
  ePoint3 m_stick{0, 0, 0};
  float m_stickLength = 0;
  float m_firstRangeZone = 0.6f;
  ePoint3 m_rightStick{0, 0, 0};
  bool m_remapActionKeysToArrows = false;
  bool m_stickUpIsCross = false;
  float m_deadZoneTime = 0;
  eArray<State*> m_crossStates;
  bool m_crossOnly = false;
  bool m_crossStateActive = false;
  eNode* m_uiNode = nullptr;
  int32_t m_playerIndex = 0;
  ePoint3 m_cameraA{0, 0, 0};
  ePoint3 m_cameraB{0, 0, 0};
  ePoint3 m_cameraC{0, 0, 0};
  ePoint3 m_motionA{0, 0, 0};
  ePoint3 m_motionB{0, 0, 0};
  float m_cursor[2] = {0, 0};
  ePoint3 m_history[SMOOTHING_SAMPLES] = {};
};
