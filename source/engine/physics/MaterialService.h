#pragma once
// eMaterialService: the surface kinds a query touched and the kinds switched off for it, with the surface
// record of the material under test.
#include <cstdint>

#include "engine/material/SurfaceProps.h"

class eMaterial;

class eMaterialService {
 public:
  eMaterialService() = default;
  eMaterialService(const eMaterialService&) = delete;
  eMaterialService& operator=(const eMaterialService&) = delete;

  // Bits of a kind's entry.
  static constexpr int32_t TOUCHED = 1;
  static constexpr int32_t SWITCH_28 = 0x10000000;
  static constexpr int32_t SWITCH_29 = 0x20000000;

  void setCurrentMaterial(const eMaterial* material);
  const eSurfaceProps& getCurrentSurface() const { return *m_current; }
  void markCurrentKind(int32_t bits) { entry(m_current->word) |= bits; }
  void clearTouched();
  bool isKindTouched(int32_t code) const { return (entry(code) & TOUCHED) != 0; }
  // HURT_OBJECT or HURT_GROUND was touched.
  bool touchedHurtKind() const;
  void enableSurfaceKind(int32_t code, bool on) { on ? entry(code) &= ~SWITCH_29 : entry(code) |= SWITCH_29; }
  void setKindFlag28(int32_t code, bool on) { on ? entry(code) &= ~SWITCH_28 : entry(code) |= SWITCH_28; }
  void setKindEntry(int32_t code, int32_t value) { entry(code) = value; }
  int32_t kindEntry(int32_t code) const { return entry(code); }
  int32_t currentKindEntry() const { return entry(m_current->word); }

 private:
  // Codes whose kind index lies past the table share the last, empty entry.
  static int kindSlot(int32_t code) {
    const int32_t index = code & eSurfaceProps::KIND_MASK;
    return index < SURFACE_KIND_COUNT ? index : SURFACE_KIND_COUNT - 1;
  }
  int32_t& entry(int32_t code) { return m_kinds[kindSlot(code)]; }
  int32_t entry(int32_t code) const { return m_kinds[kindSlot(code)]; }

  int32_t m_kinds[SURFACE_KIND_COUNT] = {};
  eSurfaceProps m_default;
  const eSurfaceProps* m_current = &m_default;
};
