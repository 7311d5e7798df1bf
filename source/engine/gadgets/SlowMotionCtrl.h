#pragma once
// eSlowMotionCtrl: the program's "theSlowMotionCtrl", which slows the game clock near a tracked enemy and
// after a leader's death.
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eSlowMotionCtrl : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eSlowMotionCtrl)
 public:
  static constexpr const char* GADGET_NAME = "theSlowMotionCtrl";
  // Height of the tracked point above the enemy, in its own frame.
  static constexpr float ENEMY_POINT_HEIGHT = 170;
  // The slowing starts within this distance and deepens down to the nearer one.
  static constexpr float SLOW_DISTANCE = 500;
  static constexpr float NEAREST_DISTANCE = 200;
  // Time over which the slowing after a leader's death falls to 1/e.
  static constexpr float LEADER_DEATH_DECAY = 30;

  eSlowMotionCtrl();
  ~eSlowMotionCtrl() override;
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  // The time scale the controller asks for after a step of dt.
  float step(float dt);
  void leaderDied() { m_leaderDied = true; }
  void trackEnemy(Actor* enemy);
  void setSlowDownFactor(float f) { m_factor = f; }
  // Null once the tracked actor has ended.
  Actor* trackedEnemy() const;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  float m_factor = 1;
  eRefPtr<Actor> m_enemy;
  bool m_leaderDied = false;
  float m_sinceLeaderDied = 0;
};

eSlowMotionCtrl* theSlowMotionCtrl();
