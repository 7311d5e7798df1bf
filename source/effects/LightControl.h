#pragma once
// eLightControl: the gadget that runs a level's day. It takes the animated multipliers of up to six named
// lights, evaluates them at the day time and scales the lights' colours by them, and publishes the scene-wide
// light values: the ambient offset, the night fog factor and the tree lighting terms.
#include "core/lang/String.h"
#include "engine/anim/Ctrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/script/runtime/Gadget.h"

class eLight;

// How bright the day is and how fast that changes.
class eDaytimeState {
 public:
  virtual float daylight() = 0;
  virtual float daylightRate() = 0;

 protected:
  ~eDaytimeState() = default;
};

// Set by "-day": every multiplier stays at the middle of its period.
inline bool forceMidday = false;

// Zeroes the scene-wide light values.
void resetDaylightValues();
// The slope of the curve at x, by the Hermite segment that holds it; 0 where the curve is flat or has no length.
float keyCurveSlope(const eLeafCtrl<eFloatKey>* curve, float x);

class eLightControl : public Gadget, public eDaytimeState {
  E_DECLARE_CLASS(eLightControl)
 public:
  enum Slot { MASTER_AMBIENT, GROUND_AMBIENT, MASTER_PROXY_DIFFUSE, SECONDARY_PROXY_DIFFUSE, SKY_AMBIENT_1,
              SKY_AMBIENT_2, SLOT_COUNT };

  eLightControl();
  ~eLightControl() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;

  float daylight() override;
  float daylightRate() override;
  float dayTime() const;
  void checkAnimatedMultipliers() const;

  eLight* slotLight(int slot) const { return m_slots[slot].light; }
  float slotMultiplier(int slot) const { return m_slots[slot].multiplier; }

  // Script properties.
  bool verbose = false;
  eString treesLightAddName;
  eString treesLightMulName;
  float fogColorNightR = 0;
  float fogColorNightG = 0;
  float fogColorNightB = 0;
  float targetPeriod = 9000;
  float sourcePeriod = 1000;
  eString slotNames[SLOT_COUNT];

 private:
  struct LightSlot {
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    eRefPtr<eFloatCtrl> multiplierCtrl;
    eLight* light = nullptr;  // not counted
    float multiplier = 0;
  };
  eLight* findLight(const char* property, const eString& name);

  eLight* m_treeAdd = nullptr;  // not counted
  float m_treeAddAlpha = 0;
  eLight* m_treeMul = nullptr;  // not counted
  float m_initialMaster = 0;
  LightSlot m_slots[SLOT_COUNT];
};
