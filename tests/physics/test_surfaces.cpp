/*
 * Checks how a surface record becomes a tag and passes through an archive in its older and newer
 * layouts, and how the material service keeps state per kind. The record tests go through real
 * bytes: saveRecord writes at a chosen version and loadRecord reads them back into a fresh record.
 * readOld joins the two for the packed form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/io/Archive.h"
#include "engine/material/SurfaceProps.h"
#include "engine/physics/MaterialService.h"

namespace {
std::vector<uint8_t> saveRecord(eSurfaceProps props, int32_t version) {
  Archive ar;
  ar.SaveOpen(version);
  props.serialize(ar);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

// flagsBefore fills the flags ahead of the read, so a load that leaves them alone can be told from
// one that sets them: 7 goes in, and 7 comes back unless the old value carried flags of its own.
eSurfaceProps loadRecord(const std::vector<uint8_t>& bytes, uint16_t flagsBefore = 0) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, Archive::SCENE_VERSION);
  eSurfaceProps props;
  props.flags = flagsBefore;
  props.serialize(ar);
  ar.LoadClose();
  return props;
}

// One old-form record: a single packed value, read at the version before the split.
eSurfaceProps readOld(uint32_t packed, uint16_t flagsBefore = 7) {
  return loadRecord(saveRecord(eSurfaceProps{int32_t(packed), 0, 0}, eSurfaceProps::VERSION_SPLIT - 1), flagsBefore);
}
}  // namespace

TEST(SurfaceTag, KindNameAndSoundTag) {
  struct Case {
    eSurfaceProps props;
    const char* tag;
  };
  const Case cases[] = {
      {{0, 0, 0}, "<NORMAL><GRASS>"},
      {{eSurfaceProps::DESTROYABLE, 0x4000, 0}, "<NORMAL><STONE>"},
      {{0x1000000a, 0x8000, 0}, "<GIRAFFE_WATER><SNOW>"},
      {{0x12, 1, 0}, "<PRECIPICE><SAND>"},
      {{2, 0x1234, 0}, "<CLIMB>"},
      {{25, 0x1000, 0}, "<?><WOOD>"},
      {{0x0FFFFFFF, 0x2000, 0}, "<?><METAL>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(surfacePropsToTag(c.props).c_str(), c.tag);
}

TEST(SurfaceRecord, OldFormatValues) {
  struct Case {
    uint32_t packed;
    eSurfaceProps expected;
  };
  // In 0x42000012 the low part gives kind 0x12, the 0x40 of the top byte becomes sound 0x4000 and
  // its 0x02 becomes flags 16.
  const Case cases[] = {
      {0x00000002, {2, 0, 7}},
      {0x01000009, {0x30000009, 0, 64}},
      {0x42000012, {0x12, 0x4000, 16}},
      {0x83000004, {0x40000004, 0x8000, 7}},
      {0x1000000f, {eSurfaceProps::DESTROYABLE, 0x1000, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(readOld(c.packed), c.expected) << std::hex << c.packed;
}

TEST(SurfaceRecord, AnOldKindPastTheTableStoresNormal) {
  const eSurfaceProps props = readOld(0x0000001a);
  EXPECT_EQ(props.word, 0);
  EXPECT_EQ(readOld(0x00FFFFFF).word, 0);
}

TEST(SurfaceRecord, NewFormatRoundTrip) {
  const eSurfaceProps source{0x20000007, 0x2000, 16};
  const std::vector<uint8_t> bytes = saveRecord(source, Archive::SCENE_VERSION);
  EXPECT_EQ(loadRecord(bytes), source);
}

TEST(MaterialService, TouchedKindsAndSwitches) {
  eMaterialService service;
  service.enableSurfaceKind(0x20000006, false);
  service.setKindFlag28(0x20000006, false);
  service.markCurrentKind(eMaterialService::TOUCHED);
  EXPECT_TRUE(service.isKindTouched(0)) << "no material: the default record";
  EXPECT_TRUE(service.isKindTouched(eSurfaceProps::DESTROYABLE)) << "kind 0 with the destroyable flag";
  service.clearTouched();
  EXPECT_FALSE(service.isKindTouched(0));
  // clearTouched has left both switches set. A set bit means switched off, so enabling the kind
  // again drops SWITCH_29 alone.
  EXPECT_EQ(service.kindEntry(0x20000006), eMaterialService::SWITCH_28 | eMaterialService::SWITCH_29);
  service.enableSurfaceKind(0x20000006, true);
  EXPECT_EQ(service.kindEntry(0x20000006), eMaterialService::SWITCH_28);
  EXPECT_FALSE(service.touchedHurtKind());
}
