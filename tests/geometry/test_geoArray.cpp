/*
 * Checks the reference-counted arrays: how storage follows the count, which bytes an archive
 * holds, when the copy-on-write helpers copy, and how elements are remapped, interpolated and
 * cloned. Several archive tests save an object, overwrite one field at a known byte offset and
 * load the result, so they depend on the order in which fields are written. PositionHolder
 * supplies references to arrays in both the general and the positions form.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GeometryTestUtil.h"
#include "core/lang/Cloner.h"
#include "core/lang/GeoArray.h"

namespace {
using UShorts = eGeoArray<uint16_t>;
using Points2 = eGeoArray<ePoint2>;
using Points4 = eGeoArray<ePoint4>;

TEST(GeoArray, ResizeKeepsStorageForTheSameCountFreesAtZeroAndKeepsThePrefix) {
  eRefPtr<UShorts> a = indexArray({1, 2, 3});
  uint16_t* before = a->data();
  a->resize(3);
  // An unchanged count must not reallocate, so pointers taken before the call stay valid.
  EXPECT_EQ(a->data(), before);
  a->resize(5);
  EXPECT_EQ(a->count(), 5);
  EXPECT_EQ(valuesOf(a.get()).at(2), 3);
  a->resize(2);
  EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{1, 2}));
  a->resize(0);
  EXPECT_EQ(a->count(), 0);
  EXPECT_EQ(a->data(), nullptr);
  // A negative count is treated as zero.
  a->resize(-4);
  EXPECT_EQ(a->count(), 0);
}

// Vertices added one at a time (the cell division's cuts) move the storage a few times, not once each.
TEST(GeoArray, GrowingOneAtATimeKeepsEveryElementAndMovesRarely) {
  eRefPtr<UShorts> a = indexArray({7});
  int moves = 0;
  for (int n = 2; n <= 2000; ++n) {
    const uint16_t* before = a->data();
    a->resize(n);
    a->set(n - 1, uint16_t(n));
    // Counts a move when the storage address differs after the resize.
    moves += a->data() != before;
  }
  // Growth has to be proportional to pass: doubling from 1 reaches 2048 in 11 moves, while adding
  // 16 elements at a time would take over 100.
  EXPECT_LE(moves, 20);
  bool kept = a->data()[0] == 7;
  for (int n = 2; n <= 2000; ++n) kept = kept && a->data()[n - 1] == n;
  EXPECT_TRUE(kept);
  // Shrinking and growing again leaves spare room behind the count; the prefix must survive that,
  // and so must the clone taken below.
  a->resize(3);
  a->resize(4);
  EXPECT_EQ(valuesOf(a.get()).at(2), 3);
  Cloner cloner;
  eRefPtr<UShorts> copy(cloner.cloneAs(a.get()));
  EXPECT_EQ(valuesOf(copy.get()).at(2), 3);
}

TEST(GeoArray, ArchiveFormIsTheCountThenTheRawElements) {
  eRefPtr<Points2> a = new Points2(2);
  a->set(0, {1.5f, -2});
  a->set(1, {3, 4});
  std::vector<uint8_t> bytes = saveToBytes(a.get());
  eRefPtr<Points2> empty = new Points2;
  // Header 12, tag 4, class 4, count 4, elements 16.
  EXPECT_EQ(bytes.size(), 12u + 12u + 16u);
  // An empty array writes a zero count and no elements, and loads back with null storage.
  EXPECT_EQ(saveToBytes(empty.get()).size(), 12u + 12u);
  eRefPtr<Points2> back = loadFromBytes<Points2>(bytes);
  ASSERT_EQ(back->count(), 2);
  EXPECT_EQ((*back)[0], (ePoint2{1.5f, -2}));
  EXPECT_EQ((*back)[1], (ePoint2{3, 4}));
  EXPECT_EQ(loadFromBytes<Points2>(saveToBytes(empty.get()))->data(), nullptr);
}

TEST(GeoArray, CountsPastTheFileOrNegativeAreFatal) {
  eRefPtr<Points4> a = new Points4(1);
  a->set(0, {1, 2, 3, 4});
  std::vector<uint8_t> bytes = saveToBytes(a.get());
  // One element of 16 bytes follows the count. A count of 2 asks for 32 bytes, -1 is negative, and
  // 0x10000000 * 16 is 2^32, which would wrap to 0 in 32-bit arithmetic and slip past a size
  // check.
  for (int32_t count : {2, -1, 0x10000000}) {
    // The count sits at byte 20, after the header (12), the tag (4) and the class (4).
    memcpy(bytes.data() + 20, &count, 4);
    EXPECT_EQ(fatalMessageOf([&] { loadObject(bytes); }), "archive <memory block> failed to read.") << count;
  }
}

TEST(GeoArray, CopyOnWriteLeavesOtherHoldersAlone) {
  eRefPtr<UShorts> mine = indexArray({1, 2});
  eRefPtr<UShorts> theirs = mine;
  // Two holders share the array, so the resize gives this one a new array and leaves the other as
  // it was.
  cowResize(mine, 3);
  EXPECT_NE(mine.get(), theirs.get());
  EXPECT_EQ(theirs->count(), 2);
  EXPECT_EQ(mine->count(), 3);

  eRefPtr<UShorts> alone = indexArray({7, 8});
  UShorts* before = alone.get();
  // A single holder is resized in place: the object stays the same.
  cowResize(alone, 4);
  EXPECT_EQ(alone.get(), before);

  eRefPtr<UShorts> none;
  // A null pointer gets a new array of the requested size.
  cowResize(none, 6);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->count(), 6);
}

TEST(GeoArray, AppendOntoItselfDoublesAndOffsetsWrapAt16Bits) {
  eRefPtr<UShorts> a = indexArray({5, 65535});
  // Source and destination are one object, so the source's count has to be taken before the array
  // grows.
  cowAppend(a, a.get());
  EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{5, 65535, 5, 65535}));

  eRefPtr<UShorts> b = indexArray({0});
  eRefPtr<UShorts> other = indexArray({1, 65535});
  cowAppendWithOffset(b, other.get(), 2);
  // The sums wrap in 16 bits: 1 + 2 = 3, but 65535 + 2 = 65537 becomes 1.
  EXPECT_EQ(valuesOf(b.get()), (std::vector<int>{0, 3, 1}));
  cowAppendWithOffset(b, b.get(), 1);
  EXPECT_EQ(valuesOf(b.get()), (std::vector<int>{0, 3, 1, 1, 4, 2}));
}

TEST(GeoArray, RemapAndLerp) {
  eRefPtr<Points2> a = new Points2(3);
  a->set(0, {0, 0});
  a->set(1, {10, 20});
  a->set(2, {-1, -1});
  eRefPtr<UShorts> none = new UShorts;
  // An empty index array means no remapping; it does not empty the target.
  a->remapByIndices(*none);
  EXPECT_EQ(a->count(), 3);
  eRefPtr<UShorts> order = indexArray({1, 1, 0, 2});
  // Element i becomes the old element order[i], so repeats are allowed and the count changes from
  // 3 to 4.
  a->remapByIndices(*order);
  ASSERT_EQ(a->count(), 4);
  EXPECT_EQ((*a)[0], (ePoint2{10, 20}));
  EXPECT_EQ((*a)[3], (ePoint2{-1, -1}));
  // Writes element 3 as a quarter of the way from element 2, now (0, 0), to element 0, now (10,
  // 20): (2.5, 5).
  a->lerpInto(3, 2, 0, 0.25f);
  EXPECT_EQ((*a)[3], (ePoint2{2.5f, 5}));
}

TEST(GeoArray, CloneCopiesAndKeepsTheClass) {
  eRefPtr<e3fXArray> a = new e3fXArray(1);
  a->set(0, {1, 2, 3, 1});
  Cloner cloner;
  eObject* copy = cloner.clone(a.get());
  // Must hold before the cast below, which does not check the class itself.
  ASSERT_TRUE(copy->isKindOf<e3fXArray>());
  eRefPtr<e3fXArray> c = static_cast<e3fXArray*>(copy);
  EXPECT_NE(c->data(), a->data());
  EXPECT_EQ((*c)[0], (ePoint4{1, 2, 3, 1}));
}

// Holds positions in the vertex-set form of arrays.
class PositionHolder : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(PositionHolder, "TestPositionHolder", 0x7E57B001u, eRefCounter)

 public:
  // Runs for both saving and loading. The order of the three references fixes the byte offsets
  // that the tests patch.
  void serialize(Archive& ar) override {
    ar.serializeRef(plain);
    e3fXArray::serializeRef(ar, first);
    e3fXArray::serializeRef(ar, second);
  }
  eRefPtr<Points4> plain;
  eRefPtr<e3fXArray> first, second;
};

TEST(GeoArray, VertexSetFormLoadsEitherClassAsPositions) {
  eRefPtr<PositionHolder> h = new PositionHolder;
  h->first = new e3fXArray(1);
  h->first->set(0, {1, 2, 3, 1});
  // Both members refer to one array, so the second is a reference to an object already in the
  // archive.
  h->second = h->first;
  std::vector<uint8_t> bytes = saveToBytes(h.get());
  // The first array's class identifier follows holder tag, class, plain tag and array tag.
  uint32_t stored;
  memcpy(&stored, bytes.data() + 28, 4);
  // Confirms that the offset really hits the class identifier before it is overwritten.
  ASSERT_EQ(stored, 0xEEEEEEDFu);
  uint32_t points4 = 0xEEEEEEE3u;
  // Only the class changes; the elements after it are the same four floats in either class.
  memcpy(bytes.data() + 28, &points4, 4);
  eRefPtr<PositionHolder> back = loadFromBytes<PositionHolder>(bytes);
  ASSERT_TRUE(back->first);
  EXPECT_TRUE(back->first->isKindOf<e3fXArray>());
  // The later reference must find the converted array, not a separate one of the stored class.
  EXPECT_EQ(back->second.get(), back->first.get());
  EXPECT_EQ((*back->first)[0], (ePoint4{1, 2, 3, 1}));
}

TEST(GeoArray, VertexSetFormRefusesAReferenceToAnotherClass) {
  eRefPtr<PositionHolder> h = new PositionHolder;
  h->plain = new Points4(1);
  std::vector<uint8_t> bytes = saveToBytes(h.get());
  // Point the positions' "none" tag at the plain array loaded as object 1.
  int32_t tag = 3;
  // The last 8 bytes are the tags of first and second, 4 each, so this one belongs to first.
  memcpy(bytes.data() + bytes.size() - 8, &tag, 4);
  EXPECT_EQ(fatalMessageOf([&] { loadObject(bytes); }),
            "<memory block>: object of class eGeoArray<ePoint4> where e3fXArray is expected.");
}
}  // namespace
