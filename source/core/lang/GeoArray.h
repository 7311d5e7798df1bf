#pragma once
// eGeoArray<T>: the reference-counted, copy-on-write element array of geometry; e3fXArray holds positions and normals.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/Object.h"
#include "core/math/Maths.h"

// A node of a triangle box tree: a child with bit 31 set is a leaf holding a triangle identifier.
struct eABB {
  float minX, minY, minZ;
  int32_t left;
  float maxX, maxY, maxZ;
  int32_t right;
};

// A skinned vertex: up to three bone indices, the bone count (1 to 3) and one weight per bone.
struct ePhyVertex {
  uint8_t bones[3];
  uint8_t boneCount;
  float weights[3];
};

static_assert(sizeof(eABB) == 32 && sizeof(ePhyVertex) == 16 && sizeof(ePoint4) == 16 && sizeof(ePoint2) == 8);

// Reports a failed element allocation; never returns.
[[noreturn]] void eGeoArrayAllocFailed(uint64_t bytes);

template <typename T>
class eGeoArray : public eRefCounter {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Every storage block runs this many bytes past its last element.
  static constexpr int32_t SPARE_BYTES = 32;

  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  eGeoArray() = default;
  explicit eGeoArray(int32_t n) { resize(n); }
  eGeoArray(const eGeoArray* source, Cloner& cloner) : eRefCounter(source, cloner) { copyFrom(*source); }
  eGeoArray(const eGeoArray&) = delete;
  eGeoArray& operator=(const eGeoArray&) = delete;
  ~eGeoArray() override { std::free(m_data); }

  void serialize(Archive& ar) override {
    int32_t n = m_count;
    ar.serializeCount(n, int32_t(sizeof(T)));
    if (ar.isLoading()) resize(n);
    if (m_count > 0) ar.SerializeBytes(m_data, m_count * int32_t(sizeof(T)));
  }
  eObject* clone(Cloner& cloner) override { return new eGeoArray(this, cloner); }

  int32_t count() const { return m_count; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T* at(int32_t i) { return &m_data[i]; }
  const T* at(int32_t i) const { return &m_data[i]; }
  T& operator[](int32_t i) { return m_data[i]; }
  const T& operator[](int32_t i) const { return m_data[i]; }
  void set(int32_t i, const T& v) { m_data[i] = v; }

  // Keeps the first min(count, n) elements; new elements are unset; n <= 0 frees the storage. An array that grows
  // past its block takes room for a share more, so that adding elements one at a time costs amortised O(1); the
  // first block and a shrunk one are exact.
  void resize(int32_t n) {
    if (n == m_count) return;
    if (n <= 0) {
      std::free(m_data);
      m_data = nullptr;
      m_count = 0;
      m_capacity = 0;
      return;
    }
    if (n > m_count && n <= m_capacity) {
      m_count = n;
      return;
    }
    const int32_t room = n < m_count || !m_data ? n : grownRoom(n);
    T* block = allocate(room);
    if (m_data) {
      std::memcpy(block, m_data, size_t(n < m_count ? n : m_count) * sizeof(T));
      std::free(m_data);
    }
    m_data = block;
    m_count = n;
    m_capacity = room;
  }

  void append(const eGeoArray& other) {
    int32_t old = m_count;
    int32_t add = other.m_count;
    resize(checkedSum(old, add));
    if (add > 0) std::memcpy(m_data + old, other.m_data, size_t(add) * sizeof(T));
  }

  // As append, each copied value raised by k with 16-bit wrap-around.
  void appendWithOffset(const eGeoArray& other, int32_t k)
    requires std::is_same_v<T, uint16_t>
  {
    int32_t old = m_count;
    int32_t add = other.m_count;
    resize(checkedSum(old, add));
    for (int32_t i = 0; i < add; ++i) m_data[old + i] = uint16_t(other.m_data[i] + k);
  }

  // Element i becomes old element indices[i]; nothing when either array is empty.
  void remapByIndices(const eGeoArray<uint16_t>& indices) {
    if (m_count == 0 || indices.count() == 0) return;
    T* block = allocate(indices.count());
    for (int32_t i = 0; i < indices.count(); ++i) block[i] = m_data[indices[i]];
    std::free(m_data);
    m_data = block;
    m_count = indices.count();
    m_capacity = m_count;
  }

  // Element i := element a * (1 - t) + element b * t.
  void lerpInto(int32_t i, int32_t a, int32_t b, float t)
    requires std::is_same_v<T, ePoint4> || std::is_same_v<T, ePoint2>
  {
    float s = 1 - t;
    T r = m_data[a] * s;
    T q = m_data[b] * t;
    m_data[i] = r + q;
  }

 protected:
  void copyFrom(const eGeoArray& source) {
    if (source.m_count <= 0) return;
    m_data = allocate(source.m_count);
    m_count = source.m_count;
    m_capacity = m_count;
    std::memcpy(m_data, source.m_data, size_t(m_count) * sizeof(T));
  }

 private:
  static T* allocate(int32_t n) {
    uint64_t bytes = uint64_t(n) * sizeof(T) + SPARE_BYTES;
    void* block = bytes <= SIZE_MAX ? std::malloc(size_t(bytes)) : nullptr;
    if (!block) eGeoArrayAllocFailed(bytes);
    return static_cast<T*>(block);
  }
  // A growing array's block holds at least count + count / GROWTH_SHARE elements.
  static constexpr int32_t GROWTH_SHARE = 2;
  int32_t grownRoom(int32_t n) const {
    const int64_t room = int64_t(m_count) + m_count / GROWTH_SHARE;
    return room > n && room <= INT32_MAX ? int32_t(room) : n;
  }
  static int32_t checkedSum(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + b;
    if (sum > INT32_MAX) eGeoArrayAllocFailed(uint64_t(sum) * sizeof(T));
    return int32_t(sum);
  }

  T* m_data = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

template <>
eTypeInfo* eGeoArray<uint16_t>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<ePoint2>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<ePoint3>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<ePoint4>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<eABB>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<ePhyVertex>::staticTypeInfo();
template <>
eTypeInfo* eGeoArray<uint32_t>::staticTypeInfo();

// Vertex positions (x, y, z, w = 1) or normals (w unused).
class e3fXArray : public eGeoArray<ePoint4> {
 public:
  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  e3fXArray() = default;
  explicit e3fXArray(int32_t n) : eGeoArray<ePoint4>(n) {}
  e3fXArray(const e3fXArray* source, Cloner& cloner) : eGeoArray<ePoint4>(source, cloner) {}

  eObject* clone(Cloner& cloner) override { return new e3fXArray(this, cloner); }

  // The reference form of vertex sets and skins: a new array loads as e3fXArray whatever class it was stored as.
  static void serializeRef(Archive& ar, eRefPtr<e3fXArray>& ref);
};

// ---- copy on write: the held array is replaced by its clone before a change another holder would see ----

template <typename A>
bool isGeoArrayShared(const eRefPtr<A>& ref) {
  return ref->refCount() >= 2;
}

template <typename A>
void cowDetach(eRefPtr<A>& ref) {
  Cloner cloner;
  ref = cloner.cloneAs(ref.get());
}

template <typename A>
void cowResize(eRefPtr<A>& ref, int32_t n) {
  if (!ref) {
    ref = new A(n);
    return;
  }
  if (n == ref->count()) return;
  if (isGeoArrayShared(ref)) cowDetach(ref);
  ref->resize(n);
}

template <typename A>
void cowAppend(eRefPtr<A>& ref, const A* other) {
  if (!ref || !other) return;
  if (isGeoArrayShared(ref) || ref.get() == other) {
    eRefPtr<A> keep(const_cast<A*>(other));
    cowDetach(ref);
    ref->append(*other);
    return;
  }
  ref->append(*other);
}

inline void cowAppendWithOffset(eRefPtr<eGeoArray<uint16_t>>& ref, const eGeoArray<uint16_t>* other, int32_t k) {
  if (!ref || !other) return;
  eRefPtr<eGeoArray<uint16_t>> keep(const_cast<eGeoArray<uint16_t>*>(other));
  if (isGeoArrayShared(ref)) cowDetach(ref);
  ref->appendWithOffset(*other, k);
}

template <typename A>
void cowRemap(eRefPtr<A>& ref, const eGeoArray<uint16_t>& indices) {
  if (!ref) return;
  if (isGeoArrayShared(ref)) cowDetach(ref);
  ref->remapByIndices(indices);
}
