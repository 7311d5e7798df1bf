#pragma once
// eParentListener: the hero's side of being carried: while linked it moves the hero to the parent's bone (blending
// in), collides it along the way and plays the animation that matches the parent's; after unlinking it straightens
// the hero upright.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"
#include "hero/CorboIA.h"

class Anim;
class eHistory;
class eNode;
class eTransform;
class ePowerUpManager;

class eParentListener : public Gadget {
  E_DECLARE_CLASS(eParentListener)
 public:
  static constexpr float BLEND_TIME = 15;
  static constexpr float UNLINK_TIME = 15;
  static constexpr float PATH_STEP = 10;
  static constexpr int MAX_PATH_STEPS = 5;

  struct ParentAnim {
    int32_t index = -1;
    float values[4] = {};
  };

  eParentListener();
  ~eParentListener() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void link();
  void unlink();
  void playParentAnim(int index, const float values[4]);
  void jumpToParentNavi(const ePoint3& position, eNode* node);
  void getKilled() { raiseEvent("getKilled"); }
  void forcedJump() { raiseEvent("forcedJump"); }
  void raiseEvent(const char* name);
  // One frame of the linked hero or of the straightening; step is the hero's time step.
  void tick(float step);
  // How many collision steps a move of this length takes.
  static int pathStepCount(float distance);

  eTransform* attachNode = nullptr;  // not counted: a node of the parent
  Actor* parent = nullptr;           // not counted
  bool linked = false;
  Anim* anim = nullptr;  // not counted: sibling gadgets
  ParentAnim pending;
  bool ignoreParentAnim = false;
  bool collideAlongPath = false;
  eCorboIA heroCollision;
  eHistory* history = nullptr;
  bool firstFrame = true;
  ParentAnim lastParentAnim;
  bool jumpToNavi = false;
  ePoint3 naviTarget{0, 0, 0};
  bool pressOtoUseEnabled = false;
  bool steering = true;
  eNode* naviNode = nullptr;  // not counted
  float unlinkTimer = -1;
  eQuat straightenRotation = eQuat::identity();
  bool smoothing = false;
  ePoint3 startPosition{0, 0, 0};
  eQuat startRotation = eQuat::identity();
  float elapsed = 0;
  float blendTime = 0;
  ePowerUpManager* powerUpManager = nullptr;
};
