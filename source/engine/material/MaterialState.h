#pragma once
// eMaterialState: the GL material colours of a surface and its lit switch.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eMaterialState : public eRefCounter {
  E_DECLARE_CLASS(eMaterialState)
 public:
  // Archive versions from which the state holds its colours, its extra colours, shininess and lit switch.
  static constexpr int32_t VERSION_COLOURS = 116;
  static constexpr int32_t VERSION_EMISSIVE_SPECULAR = 113;
  static constexpr int32_t VERSION_SHININESS = 114;
  static constexpr int32_t VERSION_LIT = 118;
  // Specular colours whose channels all lie below this count as black.
  static constexpr float BLACK_SPECULAR = 0.0001f;

  eMaterialState();
  ~eMaterialState() override;

  void serialize(Archive& ar) override;
  eString toString() const override;
  virtual void print(std::ostream& os) const;

  // Equal for merging: emissive and lit equal, and both speculars black or speculars and shininess equal.
  bool equals(const eMaterialState* other) const;
  void setLit(bool lit) { m_lit = lit ? 1 : 0; }
  bool isLit() const { return m_lit != 0; }

  static int liveCount() { return s_liveCount; }

  ePoint4 ambient{0.5f, 0.5f, 0.5f, 1};
  ePoint4 diffuse{0.5f, 0.5f, 0.5f, 1};
  ePoint4 emissive{0, 0, 0, 1};
  ePoint4 specular{0, 0, 0, 1};
  float shininess = 0;

 private:
  uint8_t m_lit = 1;

  static inline int s_liveCount = 0;
};
