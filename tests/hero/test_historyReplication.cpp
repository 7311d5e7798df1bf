/*
 * Writes one history's state into a byte record, reads it into a second history on another actor,
 * and checks sizes, arriving values, refused records and the text dump. A record has a fixed part
 * of 30 bytes, a block of 48 more if an edge is held, and then the items, stored as a length byte
 * followed by their data. Items carry no name, so both sides have to add matching items in the
 * same order. Edges travel as an index into a table that both histories share through the current
 * scene.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../physics/PhysicsTestUtil.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"

namespace {
// An item of a fixed size whose last read is kept.
struct FixedItem : eReplicationClient {
  explicit FixedItem(int n) : size(n) {}
  // Returns the number of bytes written; a size of 0 gives an item that consists of its length
  // byte alone.
  int write(uint8_t* out) override {
    memset(out, 0xAB, size_t(size));
    return size;
  }
  void read(const uint8_t*, int count) override { lastRead = count; }
  void dump(FILE* stream, const uint8_t*, int count) override { fprintf(stream, "item %d\n", count); }
  int size;
  // -1 means not read yet, which keeps it apart from an empty item read with a count of 0.
  int lastRead = -1;
};

struct Replication : testing::Test {
  ColliderScene world;
  eGeoEdge* edges[2] = {new eGeoEdge, new eGeoEdge};
  Actor* hero = new Actor("hero", world.scene.get());
  Actor* copy = new Actor("copy", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eHistory> remote{new eHistory};
  // One buffer for the whole fixture: tests write into it, and dumpOf prints what it holds at that
  // moment.
  uint8_t record[eReplicationClient::MAX_RECORD_BYTES];

  void SetUp() override {
    auto* group = new eTransform("ledges", world.scene.get());
    edges[0]->setName("first");
    edges[1]->setName("second");
    // The first edge sits inside a group that joined the scene before the second edge did, so a
    // traversal meets it first although it lies deeper.
    group->attachChild(edges[0]);
    world.scene->attachChild(edges[1]);
    eScene::setCurrent(world.scene.get());
    for (Actor* a : {hero, copy}) new eALBox(a, eALBoxCoords{{-30, -30, 0, 30, 30, 100}});
    history->begin(hero, nullptr);
    remote->begin(copy, nullptr);
  }
  void TearDown() override {
    history->end();
    remote->end();
    eScene::setCurrent(nullptr);
  }
  std::string dumpOf(eHistory* h, int n) {
    char* text = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&text, &length);
    h->dump(stream, record, n);
    // The text and its length are valid once the stream is closed. The buffer was allocated by
    // open_memstream, so it has to be freed here.
    fclose(stream);
    std::string s(text, length);
    free(text);
    return s;
  }
};

TEST_F(Replication, EdgesAreNumberedInTraversalOrder) {
  ASSERT_EQ(eHistory::edgeCount(), 2);
  EXPECT_EQ(eHistory::edgeAt(0), edges[0]);
  EXPECT_EQ(edges[0]->userIndex, 0);
  EXPECT_EQ(edges[1]->userIndex, 1);
}

TEST_F(Replication, RecordSizes) {
  // The sizes add up: 30 alone, 30 + 48 = 78 with an edge, 30 + 1 + 5 = 36 with the pad, and 78 +
  // 6 + 1 = 85 with an edge and both items.
  FixedItem pad(5), empty(0);
  struct Case {
    bool edge;
    FixedItem* items[2];
    int expected;
  } cases[] = {{false, {}, 30}, {true, {}, 78}, {false, {&pad}, 36}, {true, {&pad, &empty}, 85}};
  for (const Case& c : cases) {
    // A new history for each case, since added items would otherwise pile up.
    eRefPtr<eHistory> h = new eHistory;
    h->edgeOwner = c.edge ? edges[1] : nullptr;
    for (FixedItem* item : c.items)
      if (item) h->addReplicationItem(item);
    EXPECT_EQ(h->write(record), c.expected) << c.edge;
  }
}

// An item that does not fit still writes a length byte of 0. The reader therefore stays in step,
// and the pad behind it arrives whole: its length is at byte 79.
TEST_F(Replication, AnItemBeyondTheRecordTravelsEmpty) {
  FixedItem big(200), pad(5);
  history->edgeOwner = edges[0];
  history->addReplicationItem(&big);
  history->addReplicationItem(&pad);
  const int n = history->write(record);
  EXPECT_EQ(n, 78 + 1 + 6);
  EXPECT_EQ(record[78], 0);
  EXPECT_EQ(record[79], 5);
}

TEST_F(Replication, ACopyAnswersStatusesFromTheRecordAtOnce) {
  FixedItem sent(5), received(5);
  history->addReplicationItem(&sent);
  remote->addReplicationItem(&received);
  history->motionV = {1, 2, -3};
  history->setGroundType(0x2000000d);
  history->setCeilType(3);
  history->raiseEnvFlag(eHistory::EDGE_FOUND);
  history->edgeOwner = edges[1];
  history->edgeNavyPoint = {10, 20, 30};
  const int n = history->write(record);
  // No updateEnvironment follows on the copy: read has to fill the latched state itself for the
  // statuses to answer at once.
  remote->read(record, n);
  EXPECT_TRUE(remote->status("ground_hurtLava", nullptr));
  EXPECT_TRUE(remote->status("ceil_ear", nullptr));
  EXPECT_TRUE(remote->status("edge", nullptr));
  // Both histories work on the same scene, so the index leads back to the very same edge object.
  EXPECT_EQ(remote->edgeOwner, edges[1]);
  EXPECT_FLOAT_EQ(remote->edgeNavyPoint.y, 20);
  EXPECT_FLOAT_EQ(remote->motionV.z, -3);
  EXPECT_EQ(received.lastRead, 5);
}

// A record has to be checked to its end before anything is applied; otherwise a fault in the last
// item would leave the copy half updated. Here n is 78 + 6 = 84. Byte 28 holds the edge index,
// where 2 is just past a table of two, and byte 78 holds the item's length, where 9 exceeds the 5
// bytes left.
TEST_F(Replication, MalformedRecordsAreDroppedWhole) {
  FixedItem item(5);
  history->addReplicationItem(&item);
  remote->addReplicationItem(&item);
  history->edgeOwner = edges[0];
  const int n = history->write(record);
  struct Case {
    const char* what;
    int length;
    int patchAt;
    uint8_t patch;
    const char* fault;
  } cases[] = {
      {"short", 20, -1, 0, "shorter than its fixed part"},
      {"edge index", n, 28, 2, "edge index beyond the edge table"},
      {"edge block cut", 40, -1, 0, "edge block beyond the record"},
      {"item length", n, 78, 9, "item length beyond the record"},
      {"item missing", 78, -1, 0, "item beyond the record"},
      {"trailing", n + 1, -1, 0, "bytes after the last item"},
  };
  for (const Case& c : cases) {
    // One byte larger than the longest record and zeroed, so the case with a trailing byte has
    // room.
    uint8_t bad[eReplicationClient::MAX_RECORD_BYTES + 1] = {};
    memcpy(bad, record, size_t(n));
    if (c.patchAt >= 0) bad[c.patchAt] = c.patch;
    // Marker values: if the 7 or the -1 changes, part of a refused record was applied.
    remote->motionV = {7, 7, 7};
    item.lastRead = -1;
    testing::internal::CaptureStdout();
    remote->read(bad, c.length);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.fault), std::string::npos) << c.what << ": " << out;
    EXPECT_FLOAT_EQ(remote->motionV.x, 7) << c.what;
    EXPECT_EQ(item.lastRead, -1) << c.what;
  }
}

TEST_F(Replication, DumpOfTheFixedPartAndTheItems) {
  FixedItem item(5);
  history->addReplicationItem(&item);
  history->motionV = {1, 0.5f, -2};
  history->yawRate = 0.25f;
  history->setGroundType(0x2000000d);
  // Codes and bits are printed in hexadecimal without a prefix, so -1 shows as ffffffff.
  history->setCeilType(-1);
  history->raiseEnvFlag(0x20);
  const int n = history->write(record);
  EXPECT_EQ(dumpOf(history.get(), n),
            "history.motionV    = (1, 0.5, -2)\n"
            "history.yawRate    = 0.25\n"
            "history.ceilType   = ffffffff\n"
            "history.groundType = 2000000d\n"
            "history.envState   = 20\n"
            "history.edgeOwner = <null>\n"
            "item 5\n");
  // With an edge, the dump names it by its full path and adds the lines of the edge block.
  history->edgeOwner = edges[0];
  const std::string withEdge = dumpOf(history.get(), history->write(record));
  EXPECT_NE(withEdge.find("history.edgeOwner      = " + std::string(edges[0]->getFullName().c_str()) + "\n"),
            std::string::npos);
  EXPECT_NE(withEdge.find("history.edgeLocalEnd   = (0, 0, 0)\n"), std::string::npos);
}

TEST_F(Replication, TheDumpKeyPrintsOneRecord) {
  const int n = history->write(record);
  // One key press asks for one dump. The first read prints it and uses up the toggle, so the
  // second prints nothing.
  setKeyPressCount(eHistory::REPLICATION_DUMP_KEY, 1);
  testing::internal::CaptureStdout();
  remote->read(record, n);
  remote->read(record, n);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(isKeyToggled(eHistory::REPLICATION_DUMP_KEY));
  size_t rules = 0;
  // A dump is framed by two rule lines, so a count of 2 over both reads means one was printed.
  for (size_t at = out.find("// ----"); at != std::string::npos; at = out.find("// ----", at + 1)) ++rules;
  EXPECT_EQ(rules, 2u);
  clearKeyPressCount(eHistory::REPLICATION_DUMP_KEY);
}

TEST_F(Replication, TheItemsHoldEight) {
  FixedItem item(1);
  eRefPtr<eHistory> h = new eHistory;
  // The same item may be added repeatedly; the limit counts entries, not different items.
  for (int i = 0; i < eHistory::MAX_REPLICATION_ITEMS; ++i) EXPECT_TRUE(h->addReplicationItem(&item));
  // Captures what the refused ninth item prints, keeping it out of the test's output.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(h->addReplicationItem(&item));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(h->replicationItemCount(), eHistory::MAX_REPLICATION_ITEMS);
}

TEST_F(Replication, ThePadItemRoundTrips) {
  eRefPtr<ePadGadget> a = new ePadGadget, b = new ePadGadget;
  a->setFlags(ePadGadget::JUMP | ePadGadget::STICK);
  history->addReplicationItem(a.get());
  remote->addReplicationItem(b.get());
  const int n = history->write(record);
  // The pad's state takes 5 bytes: 30 + 1 + 5.
  EXPECT_EQ(n, 36);
  remote->read(record, n);
  EXPECT_EQ(b->getButtonState(), a->getButtonState());
}
}  // namespace
