#pragma once
// eSurfaceProps: a material's surface record: the surface code that physics reads (kind index and flag bits),
// the step-sound kind and further flags; the table of surface kinds and the record's tag text.
#include <cstdint>

#include "core/lang/String.h"

class Archive;

struct eSurfaceProps {
  // Flag bits of the code; the kind index is the code AND KIND_MASK.
  static constexpr int32_t KIND_MASK = 0x0FFFFFFF;
  static constexpr int32_t WATER = 0x10000000;
  static constexpr int32_t HURTING = 0x20000000;
  static constexpr int32_t SWAMP = 0x40000000;
  static constexpr int32_t DESTROYABLE = int32_t(0x80000000u);
  // Archives from this version on store the three fields apart; older ones one packed int32.
  static constexpr int32_t VERSION_SPLIT = 108;
  // The packed old form: kind entry in bits 0-23, sound nibble in 28-31 of the sound kind, flag selector.
  static constexpr uint32_t OLD_KIND_MASK = 0x00FFFFFF;
  static constexpr int16_t OLD_FLAGS_SELECTOR_1 = 64;
  static constexpr int16_t OLD_FLAGS_SELECTOR_2 = 16;

  int32_t word = 0;
  uint16_t soundKind = 0;
  uint16_t flags = 0;

  bool operator==(const eSurfaceProps&) const = default;
  int32_t kindIndex() const { return word & KIND_MASK; }
  // Old records whose kind entry lies past the table store NORMAL, with a warning naming the entry.
  void serialize(Archive& ar);
};

// The surface kinds, by kind index; the last entry is empty.
struct eSurfaceKind {
  int32_t code;
  const char* name;  // null for the empty entry
};
constexpr int SURFACE_KIND_COUNT = 26;
extern const eSurfaceKind surfaceKinds[SURFACE_KIND_COUNT];
// The entry of that name; null when none.
const eSurfaceKind* findSurfaceKind(const char* name);

// "<" kind name ">" and the sound kind's tag; a kind index without a name shows as "<?>".
eString surfacePropsToTag(const eSurfaceProps& props);
