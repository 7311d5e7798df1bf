#include "engine/scene/VisRecords.h"

#include "core/io/Archive.h"

namespace {
void serializeRecord(Archive& ar, eVisNode& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eVisGroup& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eConvexVolume& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eVisTriple& r) {
  for (int32_t& v : r.v) ar.serializeInt(v);
}
void serializeRecord(Archive& ar, ePoint4& p) {
  ar.serializeFloat(p.x);
  ar.serializeFloat(p.y);
  ar.serializeFloat(p.z);
  ar.serializeFloat(p.w);
}
void serializeRecord(Archive& ar, uint8_t& b) { ar.serializeByte(b); }

// The smallest archived size of each record, for the count check.
constexpr int32_t minSize(const eVisNode*) { return 2 + 8 + 1 + 48 + 4; }
constexpr int32_t minSize(const eVisGroup*) { return 4 + 4 + 4 + 4 + 4; }
constexpr int32_t minSize(const eConvexVolume*) { return 4; }
constexpr int32_t minSize(const eVisTriple*) { return 12; }
constexpr int32_t minSize(const ePoint4*) { return 16; }
constexpr int32_t minSize(const uint8_t*) { return 1; }
}  // namespace

template <typename T>
void serializeRecords(Archive& ar, eArray<T>& records) {
  int32_t n = records.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, minSize(static_cast<T*>(nullptr)));
    records.freeStorage();
    records.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      records.append(T());
      serializeRecord(ar, records[i]);
    }
  } else {
    ar.serializeInt(n);
    for (T& r : records) serializeRecord(ar, r);
  }
}

template void serializeRecords(Archive&, eArray<eVisNode>&);
template void serializeRecords(Archive&, eArray<eVisGroup>&);
template void serializeRecords(Archive&, eArray<eVisTriple>&);

void eConvexVolume::serialize(Archive& ar) { serializeRecords(ar, planes); }

void eConvexVolumeSet::serialize(Archive& ar) { serializeRecords(ar, volumes); }

void eVisNode::serialize(Archive& ar) {
  ar.serializeByte(first);
  ar.serializeByte(second);
  ar.SerializeBytes(&mask, 8);
  ar.serializeByte(flags);
  for (ePoint3& c : corners) {
    ar.serializeFloat(c.x);
    ar.serializeFloat(c.y);
    ar.serializeFloat(c.z);
  }
  serializeString(ar, name);
}

void eVisGroup::serialize(Archive& ar) {
  ar.serializeInt(id);
  serializeString(ar, name);
  volumes.serialize(ar);
  serializeRecords(ar, members);
  ar.serializeInt(extra);
}
