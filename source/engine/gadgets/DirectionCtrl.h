#pragma once
// eDirectionCtrl: answers a script's questions about where the hero (or the last attacker), the camera and
// the local players are relative to its actor: sides, distances, viewing cones and reach.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;

class eDirectionCtrl : public Gadget {
  E_DECLARE_CLASS(eDirectionCtrl)
 public:
  // The last attacker kept by an actor's killer gadget; false when the actor has none. The game layer installs it.
  static inline bool (*killerLastAttacker)(const Actor* actor, const Actor** attacker) = nullptr;
  enum Side : int32_t { LEFT = 1, RIGHT = 2, FRONT = 4, BACK = 8, TOP = 16, BOTTOM = 32 };
  // Another actor is within attack range inside this height and distance.
  static constexpr float ATTACK_HEIGHT = 128;
  static constexpr float ATTACK_RANGE = 800;
  // The persistent float that names the tracking player, and its value for the second player.
  static constexpr int TRACKER_PERSISTENT_FLOAT = 5;
  static constexpr float SECOND_PLAYER_TRACKS = -1;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;

  // The side bits of the node relative to the actor; side distance through the pointer.
  int32_t classify(const eTransform* target, float* sideDistance);
  // The hero, or the last attacker when asked for and known.
  eTransform* target() const;
  float frontDistance() const { return m_frontDistance; }
  float heightDistance() const { return m_heightDistance; }
  bool isLeaderInDistant(float d) const;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  bool answer(const char* name, eRefCounter* argument, bool* result);
  const eSRP& actorSRP() const;

  float m_frontDistance = 0;
  float m_heightDistance = 0;
  bool m_useLocalSRP = true;
  Gadget* m_killer = nullptr;  // a sibling: lives as long as this gadget
  bool m_useLastAttacker = false;
};

// The viewing-cone test in the horizontal plane: v lies within a degrees of the forward direction.
bool isInsightCone(const ePoint3& forward, const ePoint3& v, float degrees);
