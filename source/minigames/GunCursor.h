#pragma once
// eGunCursor: the aiming part of the shooting minigame: a weapon model in front of the player's camera, drawn with
// a field of view of its own over the scene, turned every frame toward the on-screen cursor of the actor's pad.
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class ePadGadget;
class ePivot;

class eGunCursor : public Gadget {
  E_DECLARE_CLASS(eGunCursor)
 public:
  static constexpr const char* GUN_NAME = "VimboGun";
  static constexpr const char* PIVOT_NAME = "VimboGunPivot";
  static constexpr const char* PROJECTION_NAME = "eAlternativeProjection for eGunCursor";
  static constexpr ePoint3 PIVOT_POSITION{128, -100, -64};
  static constexpr float TRACK_LENGTH = 16;

  eGunCursor() = default;
  ~eGunCursor() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override {}

  // The gun's pitch about x and yaw about y for a cursor position, in degrees.
  ePoint2 aimAngles(float cursorX, float cursorY) const;
  void setPivotPos(const ePoint3& p);
  void setCursorValues(float x, float offsetX, float y, float offsetY);

  eNode* gun() const { return m_weapon.get(); }
  ePivot* pivot() const { return m_pivot.get(); }

  eString m_weaponArName{"crossBow.ar"};
  float m_fovY = 35;
  float m_cursorX = 90;
  float m_cursorOffsetX = -65;
  float m_cursorY = -40;
  float m_cursorOffsetY = 5;
  ePoint2 m_viewportScaleLo{0, 0};
  ePoint2 m_viewportScaleHi{1, 1};
  bool m_isEnabled = false;

 private:
  eRefPtr<ePivot> m_pivot;
  eRefPtr<eNode> m_weapon;
  ePadGadget* m_pad = nullptr;  // not counted: a gadget of the actor
};
