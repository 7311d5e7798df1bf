#pragma once
// eStaticSwitch: a group that shows each split-screen view a child of its own: while view n is drawn it updates
// and draws only its child n (nothing when it has fewer children); outside split-screen drawing it is a group.
#include "engine/scene/Group.h"

class eStaticSwitch : public eGroup {
  E_DECLARE_CLASS(eStaticSwitch)
 public:
  eStaticSwitch() = default;
  explicit eStaticSwitch(const char* name, eGroup* parent = nullptr) : eGroup(eString(name), parent) {}
  eStaticSwitch(const eStaticSwitch* source, Cloner& cloner) : eGroup(source, cloner) {}
  eObject* clone(Cloner& cloner) override { return new eStaticSwitch(this, cloner); }

  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
};
