#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/FatalMessage.h"

namespace {
// A test class with a plain value, a string, and two object references.
class Item : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(Item, "TestArchiveItem", 0x7E57A001u, eRefCounter)

 public:
  void serialize(Archive& ar) override {
    ar.serializeInt(value);
    serializeString(ar, label);
    ar.serializeRef(first);
    ar.serializeRef(second);
  }
  int32_t value = 0;
  eString label;
  eRefPtr<Item> first, second;
};

// Two class references, stored by uid.
class ClassPair : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(ClassPair, "TestArchiveClassPair", 0x7E57A002u, eRefCounter)

 public:
  void serialize(Archive& ar) override {
    serializeTypeInfo(ar, some);
    serializeTypeInfo(ar, none);
  }
  const eTypeInfo* some = nullptr;
  const eTypeInfo* none = nullptr;
};

std::vector<uint8_t> save(eObject* root, int32_t version = Archive::SCENE_VERSION) {
  Archive ar;
  ar.SaveOpen(version);
  ar.SerializeObject(&root);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

eObject* load(const std::vector<uint8_t>& bytes, int32_t minVersion = Archive::SCENE_MIN_VERSION,
              int32_t version = Archive::SCENE_VERSION) {
  return loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())), minVersion, version);
}

int32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  memcpy(&v, b.data() + offset, 4);
  return v;
}

std::vector<uint8_t> header(int32_t version, std::initializer_list<int32_t> words) {
  std::vector<uint8_t> b = {'v', 'e', 'l', 'm'};
  auto put = [&](int32_t w) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4); };
  put(version);
  for (int32_t w : words) put(w);
  return b;
}
}  // namespace

TEST(Archive, SharedObjectsAndStringsAreStoredOnceAndReloadIdentically) {
  eRefPtr<Item> root(new Item);
  Item* shared = new Item;
  shared->value = 5;
  shared->label = "shared";
  root->value = -3;
  root->label = shared->label;  // one buffer in two strings
  root->first = shared;
  root->second = shared;

  std::vector<uint8_t> bytes = save(root.get());
  EXPECT_EQ(memcmp(bytes.data(), "velm", 4), 0);
  EXPECT_EQ(wordAt(bytes, 4), 149);
  EXPECT_EQ(wordAt(bytes, 8), 3);  // two objects and one string buffer
  // root record: tag 0, uid, value, string tag 0 + length + text
  EXPECT_EQ(wordAt(bytes, 12), 0);
  EXPECT_EQ(uint32_t(wordAt(bytes, 16)), 0x7E57A001u);
  EXPECT_EQ(wordAt(bytes, 20), -3);
  EXPECT_EQ(wordAt(bytes, 24), 0);
  EXPECT_EQ(wordAt(bytes, 28), 6);

  eRefPtr<Item> loaded(static_cast<Item*>(load(bytes)));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->value, -3);
  EXPECT_STREQ(loaded->label.c_str(), "shared");
  ASSERT_TRUE(loaded->first);
  EXPECT_EQ(loaded->first, loaded->second);
  EXPECT_EQ(loaded->first->value, 5);
  EXPECT_TRUE(loaded->label.sharesBufferWith(loaded->first->label));
  EXPECT_EQ(loaded->label.bufferRefCount(), 2);
  EXPECT_EQ(save(loaded.get()), bytes);
}

// A cycle of counted references is written with an index back to the record still open; loaded, it would keep
// itself alive, so the load refuses it. A shared object is no cycle.
TEST(Archive, CountedCyclesAreStoredAsIndicesAndRefusedOnLoad) {
  eRefPtr<Item> a(new Item);
  Item* b = new Item;
  a->first = b;
  b->first = a;
  std::vector<uint8_t> bytes = save(a.get());
  b->first.release();
  const int32_t backToA = 2;  // tag of the first entry
  ASSERT_EQ(memcmp(&bytes[bytes.size() - 12], &backToA, 4), 0);  // then b's and a's second: null
  EXPECT_EQ(fatalMessageOf([&] { load(bytes); }),
            "<memory block>: TestArchiveItem refers back to TestArchiveItem (reference 0), whose record holds it: a "
            "reference cycle.");

  a->second = b;
  eRefPtr<Item> shared(static_cast<Item*>(load(save(a.get()))));
  ASSERT_TRUE(shared->first);
  EXPECT_EQ(shared->first, shared->second);
}

TEST(Archive, MessagesKeepNameAndSenderButNotUnarchivedValues) {
  eRefPtr<eRefMsg> msg(new eRefMsg("carry", nullptr));
  eRefPtr<eBoxMsg> box(new eBoxMsg("box"));
  box->value = eBox3{{1, 2, 3}, {4, 5, 6}};
  msg->value = box.get();
  msg->setSender(box.get());
  std::vector<uint8_t> bytes = save(msg.get());
  eRefPtr<eRefMsg> loaded(static_cast<eRefMsg*>(load(bytes)));
  ASSERT_TRUE(loaded->value);
  EXPECT_TRUE(loaded->is("carry"));
  auto* loadedBox = static_cast<eBoxMsg*>(loaded->value.get());
  EXPECT_EQ(loaded->sender(), loadedBox);
  EXPECT_TRUE(loadedBox->is("box"));
  EXPECT_EQ(loadedBox->value.min.x, 0.0f);

  eRefPtr<eRefMsg> empty(new eRefMsg("none", nullptr));
  eRefPtr<eRefMsg> loadedEmpty(static_cast<eRefMsg*>(load(save(empty.get()))));
  EXPECT_FALSE(loadedEmpty->value);
}

TEST(Archive, CountFieldDependsOnVersionAndVersionSixLength) {
  // Version 6 of exactly 150 bytes has a count; the root record follows at 12.
  std::vector<uint8_t> v6 = header(6, {1, 1});
  v6.resize(150);
  EXPECT_EQ(load(v6, 6, 20), nullptr);
  // Version 6 of another size has no count: the null tag stands at 8.
  std::vector<uint8_t> v6short = header(6, {1});
  EXPECT_EQ(load(v6short, 6, 20), nullptr);
  for (int32_t v : {7, 10}) EXPECT_EQ(load(header(v, {1}), 6, 20), nullptr) << v;
  for (int32_t v : {11, 20}) EXPECT_EQ(load(header(v, {0, 1}), 6, 20), nullptr) << v;
  // With a count read as the tag, a version-11 archive lacking it runs out of bytes.
  EXPECT_EQ(fatalMessageOf([] { load(header(11, {1}), 6, 20); }), "archive <memory block> failed to read.");
}

TEST(Archive, LoadFaultsAreFatalWithTheirMessages) {
  std::vector<uint8_t> bad = header(149, {0, 1});
  bad[0] = 'x';
  EXPECT_EQ(fatalMessageOf([&] { load(bad); }), "<memory block>: invalid archive magic [0x6D6C6578].");
  EXPECT_EQ(fatalMessageOf([] { load(header(100, {0, 1})); }),
            "<memory block>: invalid archive version 100 (versions: current: 149, minimum: 139).");
  EXPECT_EQ(fatalMessageOf([] { load(header(150, {0, 1})); }),
            "<memory block>: invalid archive version 150 (versions: required: 150, current: 149, minimum: 139).");
  EXPECT_EQ(fatalMessageOf([] { load(header(149, {1, 0, int32_t(0x80000002u)})); }),
            "abstract object deserialization [TypeInfo: 0x80000002 - eSerializable].");
  EXPECT_EQ(fatalMessageOf([] { load(header(149, {1, 0, 0x7E57FFFF})); }),
            "TypeInfo::getTypeInfo(): TypeInfo for Index 0x7E57FFFF not found.");
  // A reference to an entry that has not been loaded yet.
  EXPECT_NE(fatalMessageOf([] { load(header(149, {1, 5})); }).find("not among the 0 entries"), std::string::npos);
  EXPECT_NE(fatalMessageOf([] { load(header(149, {1, -4})); }).find("invalid object tag -4"), std::string::npos);
}

TEST(Archive, CraftedRecordsNeverCorruptMemory) {
  eRefPtr<Item> root(new Item);
  root->label = "abc";
  std::vector<uint8_t> good = save(root.get());
  // String length far beyond the data.
  std::vector<uint8_t> longString = good;
  int32_t huge = 0x7FFFFFF0;
  memcpy(longString.data() + 28, &huge, 4);
  EXPECT_EQ(fatalMessageOf([&] { load(longString); }), "archive <memory block> failed to read.");
  // Every truncation of a valid archive fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    EXPECT_EQ(fatalMessageOf([&] { load(cut); }), "archive <memory block> failed to read.") << n;
  }
  // A reference to a string buffer where an object is expected.
  eRefPtr<Item> two(new Item);
  two->label = "s";
  two->first = new Item;
  two->first->label = two->label;
  std::vector<uint8_t> bytes = save(two.get());
  // The second object's first field follows its tag, uid, value and string reference; aim it at entry 1 (the string).
  size_t secondRecord = 12 + 4 + 4 + 4 + (4 + 4 + 1);
  size_t stringRef = secondRecord + 4 + 4 + 4;
  ASSERT_EQ(wordAt(bytes, stringRef), 3);  // the shared string as index 1 + 2
  int32_t toString = 3;
  memcpy(bytes.data() + stringRef + 4, &toString, 4);
  EXPECT_NE(fatalMessageOf([&] { load(bytes); }).find("is a string, not an object"), std::string::npos);
}

TEST(Archive, ObjectOfTheWrongClassIsFatal) {
  eRefPtr<Item> root(new Item);
  root->first = new Item;
  std::vector<uint8_t> bytes = save(root.get());
  // Replace the child's uid with that of eInt (a registered class that is not an Item).
  size_t childUid = 12 + 4 + 4 + 4 + 4 + 4 + 4;
  ASSERT_EQ(uint32_t(wordAt(bytes, childUid)), 0x7E57A001u);
  uint32_t eIntUid = 0x1020F156u;
  memcpy(bytes.data() + childUid, &eIntUid, 4);
  EXPECT_EQ(fatalMessageOf([&] { load(bytes); }),
            "<memory block>: object of class eInt where TestArchiveItem is expected.");
}

TEST(Archive, AddReferencePreEntersObjects) {
  eRefPtr<Item> known(new Item);
  eRefPtr<Item> root(new Item);
  root->first = known;
  Archive ar;
  ar.SaveOpen(149);
  ar.AddReference(known.get());
  eObject* r = root.get();
  ar.SerializeObject(&r);
  ar.SaveClose();
  std::vector<uint8_t> bytes(ar.buffer(), ar.buffer() + ar.length());
  EXPECT_EQ(wordAt(bytes, 8), 3);  // known, root, empty string buffer

  Archive in;
  in.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  in.LoadOpen(139, 149);
  eRefPtr<Item> other(new Item);
  in.AddReference(other.get());
  eObject* loaded = nullptr;
  in.SerializeObject(&loaded);
  in.LoadClose();
  eRefPtr<Item> keep(static_cast<Item*>(loaded));
  EXPECT_EQ(keep->first.get(), other.get());
}

TEST(Archive, NestingDeeperThanTheLimitIsFatalNotAStackOverflow) {
  // A chain of eRefMsg records, each holding the next as its value.
  std::vector<uint8_t> bytes = header(149, {1});
  auto put = [&](int32_t w) {
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&w), reinterpret_cast<uint8_t*>(&w) + 4);
  };
  for (int i = 0; i <= Archive::MAX_OBJECT_NESTING; ++i) {
    put(0);
    put(int32_t(0x1020F049u));
    if (i == 0) {
      put(0);  // a new, empty name buffer (entry 1)
      put(0);
    } else {
      put(1 + 2);  // the same name buffer
    }
    put(1);  // no sender
  }
  put(1);
  EXPECT_NE(fatalMessageOf([&] { load(bytes); }).find("MAX_OBJECT_NESTING"), std::string::npos);
}

TEST(Archive, AClassReferenceIsItsUidAndNoneIsZero) {
  eRefPtr<ClassPair> stored = new ClassPair;
  stored->some = Item::staticTypeInfo();
  const std::vector<uint8_t> bytes = save(stored.get());
  bool sawUid = false;
  for (size_t at = 0; at + 8 <= bytes.size(); ++at)
    sawUid = sawUid || (uint32_t(wordAt(bytes, at)) == 0x7E57A001u && wordAt(bytes, at + 4) == 0);
  EXPECT_TRUE(sawUid) << "the uid, then 0 for the missing class";
  eRefPtr<eRefCounter> loaded(static_cast<eRefCounter*>(load(bytes)));
  auto* back = dynamic_cast<ClassPair*>(loaded.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->some, Item::staticTypeInfo());
  EXPECT_EQ(back->none, nullptr);
}
