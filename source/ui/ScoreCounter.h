#pragma once
// eUIScoreCounter: a HUD item showing a counted value as a number centred on a background picture; the number
// shrinks once it needs five digits.
#include "ui/UIItemBase.h"

class eTextField;

class eUIScoreCounter : public eUIItemBase {
  E_DECLARE_CLASS(eUIScoreCounter)
 public:
  static constexpr int TEXT_CHARS = 20;
  static constexpr int32_t FOUR_DIGITS_MAX = 9999;
  static constexpr float FIVE_DIGITS_SCALE = 0.8f;
  static constexpr float SHADOW_ALPHA = 0.8f;

  eUIScoreCounter();
  ~eUIScoreCounter() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void onCountChanged(float count, float maxCount, int powerupType) override;

  void setColor(int32_t packed);
  eTextField* textField() const { return m_textField.get(); }
  eTransform* textTransform() const { return m_textTransform.get(); }
  const eString& text() const { return m_text; }

  eString m_backgroundName;
  float m_tfPosX = 64;
  float m_tfPosY = 0;
  float m_tfScale = 1;
  float m_backgroundWidth = 256;
  float m_backgroundHeight = 128;

 private:
  eRefPtr<eTransform> m_textTransform;
  eRefPtr<eTextField> m_textField;
  eRefPtr<eTriMesh> m_background;
  eRefPtr<eMaterial> m_backgroundMaterial;
  eString m_text;
};
