#pragma once
// eBillboard: a transform whose subtree faces the camera, turning about Z only or fully.
#include <cstdint>

#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"

class eBillboard : public eTransform {
  E_DECLARE_CLASS(eBillboard)
 public:
  // Archives before this version store no full switch.
  static constexpr int32_t VERSION_FULL_SWITCH = 87;
  // The w of the origin row of the matrix a full billboard loads.
  static constexpr float FULL_ORIGIN_W = 0.9999f;

  eBillboard() = default;
  explicit eBillboard(const eString& name) : eTransform(name, nullptr) {}
  eBillboard(const eBillboard* source, Cloner& cloner) : eTransform(source, cloner), m_full(source->m_full) {}

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eBillboard(this, cloner); }
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void applyLocalSRP(eMatrixStack& stack) override;

  bool isFull() const { return m_full != 0; }
  void setFull(bool on) { m_full = on ? 1 : 0; }

  // The observer the application draws with; billboards turn towards it. Held, so that a level's end leaves no
  // billboard turning towards a deleted observer.
  static eObserver* camera() { return s_camera.get(); }
  static void setCamera(eObserver* observer) { s_camera = observer; }

 private:
  uint8_t m_full = 0;

  static inline eRefPtr<eObserver> s_camera;
};
