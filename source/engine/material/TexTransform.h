#pragma once
// eTexTransform: animated scale and offset of a texture's coordinates, each from an optional controller.
#include "core/lang/Object.h"
#include "engine/anim/Ctrl.h"

class eTexTransform : public eRefCounter {
  E_DECLARE_CLASS(eTexTransform)
 public:
  void serialize(Archive& ar) override;

  // Scales are 1 and offsets 0 without a controller.
  float getUScale(float time) const;
  float getVScale(float time) const;
  float getUOffset(float time) const;
  float getVOffset(float time) const;

  void setUScale(eFloatCtrl* ctrl) { m_uScale = ctrl; }
  void setVScale(eFloatCtrl* ctrl) { m_vScale = ctrl; }
  void setUOffset(eFloatCtrl* ctrl) { m_uOffset = ctrl; }
  void setVOffset(eFloatCtrl* ctrl) { m_vOffset = ctrl; }
  eFloatCtrl* uScale() const { return m_uScale.get(); }
  eFloatCtrl* vScale() const { return m_vScale.get(); }
  eFloatCtrl* uOffset() const { return m_uOffset.get(); }
  eFloatCtrl* vOffset() const { return m_vOffset.get(); }

  // The texture matrix at that time, 16 floats as GL loads them: scales act around the texture
  // centre and only the fractional part of an offset counts, U moving against its sign.
  void getMatrix(float time, float matrix[16]) const;

 private:
  eRefPtr<eFloatCtrl> m_uScale;
  eRefPtr<eFloatCtrl> m_vScale;
  eRefPtr<eFloatCtrl> m_uOffset;
  eRefPtr<eFloatCtrl> m_vOffset;
};
