/*
 * Holds the table of surface kinds and converts surface records from archives and into tag text.
 * Newer archives store the three fields directly; older ones pack them into one integer, which
 * loading unpacks with the help of the table.
 */
#include "engine/material/SurfaceProps.h"

#include <cstring>

#include "core/io/Archive.h"
#include "core/platform/Log.h"

// Old records use the position in this table as their kind, so the order must stay. The low 28
// bits of a code equal its position, except for DESTROYABLE at 15, where they are 0.
const eSurfaceKind surfaceKinds[SURFACE_KIND_COUNT] = {
    {0, "NORMAL"},
    {1, "ICE"},
    {2, "CLIMB"},
    {3, "EARWALK"},
    {0x40000004, "SWAMP_FLOOR"},
    {0x40000005, "SWAMP_WALL"},
    {0x20000006, "HURT_GROUND"},
    {0x20000007, "HURT_OBJECT"},
    {0x40000008, "SWAMP_RAMP"},
    {0x30000009, "KILL_WATER"},
    {0x1000000a, "GIRAFFE_WATER"},
    {0xb, "ICE_JUMP"},
    {0x4000000c, "SWAMP_SLOW"},
    {0x2000000d, "HURT_LAVA"},
    {0x2000000e, "KILL_OBJECT"},
    {int32_t(0x80000000u), "DESTROYABLE"},
    {0x20000010, "HURT_NO_RESPONSE"},
    {0x40000011, "SWAMP_SPEED"},
    {0x12, "PRECIPICE"},
    {0x20000013, "KILL_LAVA"},
    {0x14, "MARQUISE"},
    {0x15, "NMESH_FAT"},
    {0x16, "NMESH_SLIM"},
    {0x17, "NMESH_B"},
    {0x18, "NMESH_C"},
    {0, nullptr},
};

namespace {
struct SoundTag {
  uint16_t kind;
  const char* tag;
};
constexpr SoundTag SOUND_TAGS[] = {{0, "<GRASS>"},     {0x1000, "<WOOD>"}, {0x2000, "<METAL>"},
                                   {0x4000, "<STONE>"}, {0x8000, "<SNOW>"}, {1, "<SAND>"}};
constexpr uint32_t OLD_SOUND_MASK = 0xF000;
}  // namespace

// The match is exact, including case, and name must not be null.
const eSurfaceKind* findSurfaceKind(const char* name) {
  for (const eSurfaceKind& kind : surfaceKinds)
    if (kind.name && std::strcmp(kind.name, name) == 0) return &kind;
  return nullptr;
}

void eSurfaceProps::serialize(Archive& ar) {
  if (ar.version() >= VERSION_SPLIT) {
    // The stream order is word, flags, soundKind, which differs from the order of the members.
    ar.serializeInt(word);
    ar.serializeUShort(flags);
    ar.serializeUShort(soundKind);
    return;
  }
  int32_t packed = word;
  ar.serializeInt(packed);
  if (!ar.isLoading()) return;
  // Example: 0x21000006 has entry 6, so word becomes 0x20000006 (HURT_GROUND); the top nibble
  // gives soundKind 0x2000, and selector 1 gives flags 64. The tag is then <HURT_GROUND><METAL>.
  const uint32_t v = uint32_t(packed);
  const uint32_t entry = v & OLD_KIND_MASK;
  if (entry < uint32_t(SURFACE_KIND_COUNT)) {
    word = surfaceKinds[entry].code;
  } else {
    eWarning("old surface record 0x%08X: kind entry %u is past the %i surface kinds; NORMAL is stored", v,
             entry, SURFACE_KIND_COUNT);
    word = surfaceKinds[0].code;
  }
  soundKind = uint16_t((v >> 16) & OLD_SOUND_MASK);
  const uint32_t selector = (v >> 24) & 0xF;
  // Any other selector leaves flags as they were.
  if (selector == 1) flags = OLD_FLAGS_SELECTOR_1;
  else if (selector == 2) flags = OLD_FLAGS_SELECTOR_2;
}

eString surfacePropsToTag(const eSurfaceProps& props) {
  const int32_t index = props.kindIndex();
  const char* name = index < SURFACE_KIND_COUNT ? surfaceKinds[index].name : nullptr;
  eString tag = eString("<") + (name ? name : "?") + ">";
  // A sound kind that is not in the list adds nothing to the tag.
  for (const SoundTag& s : SOUND_TAGS)
    if (s.kind == props.soundKind) tag += s.tag;
  return tag;
}
