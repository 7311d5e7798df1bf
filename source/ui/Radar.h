#pragma once
// eRadar: a radar picture in the owner's UI group with a point for each registered target, placed by the
// target's horizontal offset from the owner, turned with the player's camera and pulled onto the rim when
// the target is out of range.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;
class eTriMesh;

class eRadar : public Gadget {
  E_DECLARE_CLASS(eRadar)
 public:
  static constexpr const char* POINT_ICON = "menu\\uiMP\\point.tga";
  // The overlay width the position properties are given for, and the left shift of the picture.
  static constexpr float LAYOUT_WIDTH = 640;
  static constexpr float LAYOUT_SHIFT = 128;
  // The points' room inside the picture's half side, and their sideways nudge.
  static constexpr float RIM_INSET = 16;
  static constexpr float POINT_SHIFT_X = 2;

  eRadar();
  ~eRadar() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  virtual void setScl(float s);

  void reloadIcon(const eString& fileName);
  // A target already listed is ignored; more than maxNumTargets is fatal.
  void addTarget(eTransform* target);
  void removeTarget(eTransform* target);
  void showRadar(bool on);

  int targetCount() const { return m_targets.count(); }
  eTransform* target(int i) const { return m_targets[i].get(); }
  eTransform* root() const { return m_root.get(); }
  eTriMesh* icon() const { return m_icon.get(); }
  eTransform* targetXform(int i) const { return m_targetXforms[i].get(); }
  // Offset of the radar centre's point for a target at d (owner minus target) seen with a camera yaw.
  ePoint3 pointOffset(const ePoint3& d, float yawDegrees) const;

  float m_radarSize = 128;
  float m_targetSize = 16;
  float m_maxRadarRange = 2048;
  int32_t m_maxNumTargets = 16;
  eString m_radarIconName{"menu\\ui\\radar.tga"};
  FloatValue m_radarPosX;
  FloatValue m_radarPosY;

 private:
  // Counted, so that a target destroyed while listed cannot leave a stale pointer; detached ones are dropped.
  eArray<eRefPtr<eTransform>> m_targets;
  eRefPtr<eTransform> m_root;
  eRefPtr<eTriMesh> m_icon;
  eArray<eRefPtr<eTriMesh>> m_points;
  eArray<eRefPtr<eTransform>> m_targetXforms;
};
