#pragma once
// eUISpeedometer: a HUD dial whose pointer turns with a counted value, trembling at speed, over a body picture,
// with a four-digit odometer drawn in 2D.
#include "ui/UIItemBase.h"

class eUISpeedometer : public eUIItemBase, public eDrawProxyTarget {
  E_DECLARE_CLASS(eUISpeedometer)
 public:
  static constexpr int32_t MAX_ODOMETER = 9999;
  static constexpr int ODOMETER_DIGITS = 4;
  static constexpr float DIGIT_SCALE = 0.25f;

  eUISpeedometer();
  ~eUISpeedometer() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void onCountChanged(float count, float maxCount, int powerupType) override;
  void draw(eDrawContext& ctx) override;

  void setCounter(int32_t n);
  int32_t counter() const { return m_counter; }
  eTransform* pointer() const { return m_pointerTransform.get(); }
  // The angle the last count change aimed the pointer at, in 1/65536 turns.
  int32_t targetAngle() const { return m_targetAngle; }

  eString m_filenameBody;
  eString m_filenameAxis;
  eString m_filenamePointer;
  ePoint2 m_sizeBody{128, 128};
  ePoint2 m_sizeAxis{16, 16};
  ePoint2 m_sizePointer{16, 132};
  ePoint2 m_digitsOffset{-25, 4};
  float m_digitsSpacingX = 14;
  float m_middleSpacingX = 1;
  float m_angleMinSpeed = -105;
  float m_angleMaxSpeed = 105;
  float m_manualMaxCount = 130;
  float m_pointerDelayFactor = 0.2f;
  bool m_useManagerMaxCount = false;
  bool m_displayDigits = true;

 private:
  eRefPtr<eDrawProxy> m_proxy;
  eRefPtr<eNode> m_body;
  eRefPtr<eNode> m_axis;
  eRefPtr<eNode> m_pointer;
  eRefPtr<eTransform> m_axisTransform;
  eRefPtr<eTransform> m_pointerTransform;
  int32_t m_counter = 0;
  int32_t m_targetAngle = 0;
};
