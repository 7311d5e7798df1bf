#pragma once
// eLinearCtrl and e3fCtrl: piecewise-linear key-frame curves of one float and of three, baked into sample tables
// for per-particle lookups.
#include <cstdint>
#include <vector>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "engine/render/Noise.h"

class Archive;

// A new value for a curve's table stamp, never 0.
uint64_t nextCurveTableStamp();

class eLinearCtrl : public eObject {
  E_DECLARE_CLASS(eLinearCtrl)
 public:
  struct Key {
    float time, value;
  };
  // One per pair of neighbouring keys; its area offset is the integral over all earlier segments.
  using Segment = LinearSegment;

  eLinearCtrl();
  eLinearCtrl(const eLinearCtrl& o);
  eLinearCtrl& operator=(const eLinearCtrl& o);
  ~eLinearCtrl() override;

  void serialize(Archive& ar) override;

  virtual void clearKeys();
  virtual void removeKey(float time);
  virtual void addKey(float time, float value);
  virtual void bake(float count, int integrated, uint8_t asBytes);

  float evaluate(float x) const;
  // The integral from the first key to x.
  float integrate(float x) const;
  void setTimeRange(float start, float end, float step);
  void setValueRange(float low, float high, float step);
  int findSegment(float x) const;
  void rebuildSegments();

  int keyCount() const { return m_keyCount; }
  const Key& key(int i) const { return m_keys[i]; }
  void setKeyTime(int i, float time) { m_keys[i].time = time; }
  bool isConstant() const { return m_constant != 0; }
  int segmentCount() const { return m_segments.count(); }
  const float* timeRange() const { return m_timeRange; }
  float timeStep() const { return m_timeStep; }
  const float* floatTable() const { return m_floats.empty() ? nullptr : m_floats.data(); }
  const uint8_t* byteTable() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  int bakedCount() const { return m_bakedCount; }
  // Entries of the float table, the padding after the baked samples included.
  int floatTableSize() const { return int(m_floats.size()); }
  // Changes whenever the float table is rebuilt, read or copied, so that tables derived from it can tell.
  uint64_t tableStamp() const { return m_tableStamp; }
  bool isIntegrated() const { return m_integrated != 0; }

  static int liveCount() { return s_liveCount; }

 private:
  const Segment& segmentFor(float x) const;

  eArray<Key> m_keys;
  eArray<Segment> m_segments;
  int32_t m_keyCount = 0;
  uint8_t m_constant = 1;
  float m_timeRange[2] = {0, 1};
  float m_valueRange[2] = {-100, 100};
  float m_timeStep = 1;
  float m_valueStep = 10;
  std::vector<float> m_floats;
  std::vector<uint8_t> m_bytes;
  int32_t m_bakedCount = 0;
  int32_t m_integrated = 0;
  uint64_t m_tableStamp = 0;

  static inline int s_liveCount = 0;
};

class e3fCtrl : public eObject {
  E_DECLARE_CLASS(e3fCtrl)
 public:
  struct Key {
    float time, x, y, z;
  };
  struct Segment {
    float ax, ay, az, bx, by, bz, t0, t1;
  };

  e3fCtrl() { ++s_liveCount; }
  e3fCtrl(const e3fCtrl& o);
  e3fCtrl& operator=(const e3fCtrl& o);
  ~e3fCtrl() override { --s_liveCount; }

  void serialize(Archive& ar) override;

  virtual void rebuildSegments();
  virtual void removeKey(float time);
  virtual void addKey(float time, float x, float y, float z);
  // Float samples are {x, y, z, 0}; packed ones hold red in the lowest byte.
  virtual void bake(float count, uint8_t asBytes);

  ePoint3 evaluate(float x) const;
  int findSegment(float x) const;

  int keyCount() const { return m_keyCount; }
  const Key& key(int i) const { return m_keys[i]; }
  bool isConstant() const { return m_constant != 0; }
  const ePoint4* floatTable() const { return m_floats.empty() ? nullptr : m_floats.data(); }
  const int32_t* packedTable() const { return m_packed.empty() ? nullptr : m_packed.data(); }
  int bakedCount() const { return m_bakedCount; }
  int floatTableSize() const { return int(m_floats.size()); }
  uint64_t tableStamp() const { return m_tableStamp; }

  static int liveCount() { return s_liveCount; }

 private:
  eArray<Key> m_keys;
  eArray<Segment> m_segments;
  uint8_t m_constant = 1;
  int32_t m_keyCount = 0;
  std::vector<ePoint4> m_floats;
  std::vector<int32_t> m_packed;
  int32_t m_bakedCount = 0;
  uint64_t m_tableStamp = 0;

  static inline int s_liveCount = 0;
};
