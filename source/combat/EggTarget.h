#pragma once
// The targets that throwers aim at: eEggTarget marks an actor (or one of its bones, with an offset) and keeps the
// registry that throwers search; eWaterTarget is the same under its own type; eGloveTarget also remembers the last
// projectile thrown at it.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eEggTarget;
class eNode;
class eTransform;

// Whatever holds a target: told when the target ends, so that it drops it.
class eTargetWatcher {
 public:
  virtual void forgetTarget(const eEggTarget* target) = 0;

 protected:
  ~eTargetWatcher() = default;
};

class eEggTarget : public Gadget {
  E_DECLARE_CLASS(eEggTarget)
 public:
  static constexpr float DEFAULT_MAX_CURRENT_TIME = 5;

  ~eEggTarget() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;

  virtual void setCurrent(bool on);
  virtual void setEggTarget(bool on) { eggTarget = on; }
  virtual void onThrownAt(Actor*) {}
  virtual Actor* lastThrown() const { return nullptr; }
  virtual ePoint3 aimPoint() const;

  void tick(float dt);
  void setDisabled();
  // Its node and the target enabled.
  bool isUsable() const;
  // Its node and every ancestor shown and enabled.
  bool isVisible() const;

  // The registry: begun targets in begin order, a removal moving the last one into the freed place.
  static const eArray<eEggTarget*>& registry() { return s_registry; }
  static void addWatcher(eTargetWatcher* watcher);
  static void removeWatcher(eTargetWatcher* watcher);

  bool current = false;
  bool eggTarget = false;
  float currentTime = 0;
  float maxCurrentTime = DEFAULT_MAX_CURRENT_TIME;
  float xOffset = 0;
  float yOffset = 0;
  float zOffset = 0;
  ePoint3 offset{0, 0, 0};
  bool offsetInLocal = false;
  eTransform* bone = nullptr;  // not counted
  eString boneName;
  float priority = 1;
  bool targetHorizontaly = true;
  bool enabled = false;

 private:
  void leaveRegistry();

  static inline eArray<eEggTarget*> s_registry;
  static inline eArray<eTargetWatcher*> s_watchers;
};

class eWaterTarget : public eEggTarget {
  E_DECLARE_CLASS(eWaterTarget)
};

class eGloveTarget : public eWaterTarget {
  E_DECLARE_CLASS(eGloveTarget)
 public:
  void restart() override;
  void onThrownAt(Actor* actor) override { m_lastThrown = actor; }
  Actor* lastThrown() const override { return m_lastThrown; }

 private:
  Actor* m_lastThrown = nullptr;  // not counted: a pooled egg
};
