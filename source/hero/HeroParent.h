#pragma once
// eHeroParent: the carrying actor's side (a horse, a cart, a lift): it names the hero and the bone the hero is
// fixed to, mirrors its animations on the hero, and offers its script messages to link, detach, kill or hurt it.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/gadgets/Commitable.h"
#include "engine/script/runtime/Gadget.h"

class Anim;
class eParentListener;
class eTransform;
class eZone;

class eHeroParent : public Gadget, public eCommitable {
  E_DECLARE_CLASS(eHeroParent)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void commit() override;

  void linkToMe();
  void detachFromMe();
  void reactivateZone();
  void forceReattach();
  // Maps each parent track to the child's track of the same name.
  void buildAnimationMap();
  eParentListener* listener() const { return m_listener; }

  eTransform* linkNode = nullptr;  // not counted
  Actor* child = nullptr;          // not counted
  Anim* parentAnim = nullptr;      // not counted
  eArray<int32_t> animationMap;
  bool checkRanges = true;
  eString childName{"hero"};
  eString linkBone{"+quib"};
  bool checkPowerUps = true;
  bool playAnims = true;
  uint8_t dieType = 1;
  bool linkedAtCommit = false;
  bool rideStarting = false;
  bool skipSRPSetupWhenReataching = false;
  ePoint3 outNaviPoint{0, 0, 0};
  bool hasOutNaviPoint = false;
  bool isHeroInvisibleForEnemies = false;
  eZone* zone = nullptr;  // not counted
  bool enableNoCollide = false;
  int32_t expect = -1;
  bool warnIfNoAnims = true;
  bool lnkInterpEnabled = false;
  bool autoLink = false;

 private:
  eParentListener* m_listener = nullptr;  // not counted: a gadget of the child
};
