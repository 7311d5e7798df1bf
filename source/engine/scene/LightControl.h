#pragma once
// The scene-wide light values of the light control, and the small nodes that adjust drawing by them: a group
// drawn without them and a group that shows one child per split-screen view.
#include <cstdint>

#include "engine/scene/Group.h"

// The light colour the light control adds to drawing (floats and 0-255); its fog factor is nightFogFactor.
inline float lightAddColor[3] = {0, 0, 0};
inline int32_t lightAddColorBytes[3] = {0, 0, 0};
// 1 while a multiplayer game runs.
inline int32_t multiplayerGameFlag = 0;

// Zeroes the light control's scene-wide values.
void resetLightControlValues();

// A group whose subtree is drawn without the light control's added colour and fog factor.
class eGlobalLightCtrl : public eGroup {
  E_DECLARE_CLASS(eGlobalLightCtrl)
 public:
  eGlobalLightCtrl() = default;

  void innerDraw(eDrawContext& ctx) override;
};

// Shows child 0 to its own split-screen view and child 1 to the other views.
class eViewSwitch : public eGroup {
  E_DECLARE_CLASS(eViewSwitch)
 public:
  eViewSwitch() = default;

  void innerDraw(eDrawContext& ctx) override;
  void set(int32_t view) { m_view = view; }
  int32_t view() const { return m_view; }

 private:
  int32_t m_view = 0;
};
