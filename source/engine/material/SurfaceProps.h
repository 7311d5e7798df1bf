#pragma once
// eSurfaceProps: a material's surface record: the surface word that physics reads and the sound surface.
#include <cstdint>

#include "core/lang/String.h"

class Archive;

struct eSurfaceProps {
  static constexpr int32_t WATER = 0x10000000;
  // Archives from this version on store the three fields apart; older ones one int32.
  static constexpr int32_t VERSION_SPLIT = 108;

  int32_t word = 0;
  uint16_t first = 0;
  uint16_t second = 0;

  bool operator==(const eSurfaceProps&) const = default;
  void serialize(Archive& ar);
};

// The tag text of a surface record ("<" kind ">" and the sound surface tag); physics installs its own.
using eSurfaceTagFunction = eString (*)(const eSurfaceProps& props);
eString surfacePropsToTag(const eSurfaceProps& props);
void setSurfaceTagFunction(eSurfaceTagFunction function);
