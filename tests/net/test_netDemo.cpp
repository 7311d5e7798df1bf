// Demo recording and playback: what a recorder keeps of a driver's messages comes back from the player at the
// scene times it was recorded, and a damaged file stops with the reader's error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "IdleNetDrv.h"
#include "core/FatalMessage.h"
#include "core/io/Paths.h"
#include "net/NetDemo.h"

namespace {
namespace fs = std::filesystem;

// The scene clock of these tests: the fixture's demoSceneTime hook reads it, so setting it decides
// the time stamped on a recorded message and whether a played one is due.
float s_time = 0;

// A driver that hands out a scripted list of messages.
struct ScriptedDriver : IdleNetDrv {
  // Each entry is the value and the payload handed out by one receive; a payload must fit the
  // caller's buffer, as the size argument is not looked at.
  std::vector<std::pair<uint32_t, std::string>> messages;
  size_t next = 0;
  bool connect(const char*, bool) override { return true; }
  int receive(int32_t* id, uint32_t* value, void* buffer, int) override {
    if (next == messages.size()) return 0;
    *id = 1;
    *value = messages[next].first;
    memcpy(buffer, messages[next].second.data(), messages[next].second.size());
    return int(messages[next++].second.size());
  }
};

// Keeps connections as the positive id and disconnections as the negative one, so a single list
// shows both kinds and their order.
struct Notes : eNetConnectNotify {
  std::vector<int> events;
  bool connection(int32_t id, const char*) override {
    events.push_back(id);
    return true;
  }
  void disconnection(int32_t id) override { events.push_back(-id); }
};

class NetDemoTest : public ::testing::Test {
 protected:
  // Moves the game directory into a folder named after the process, so parallel runs do not share
  // a demo file. The old directory is kept first, because TearDown has to put this global back.
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("netdemo." + std::to_string(getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_savedGameDirectory = getGameDirectory();
    setGameDirectory(eString((m_folder.string() + "/").c_str()));
    demoSceneTime = [] { return s_time; };
  }
  void TearDown() override {
    setGameDirectory(m_savedGameDirectory);
    demoSceneTime = nullptr;
    fs::remove_all(m_folder);
  }
  fs::path demoPath() const { return m_folder / DEMO_FOLDER / DEMO_FILE; }

  // Records two messages, "join" at scene time 0 and "frame seven" at 10, and disconnects so that
  // the file is finished. The receive results are the payload lengths, 4 and 11: the recorder
  // passes on what its source delivers.
  void record() {
    auto* source = new ScriptedDriver;
    source->messages = {{0xFFFFFFFFu, "join"}, {7, "frame seven"}};
    eNetDemoRecorder recorder(source);
    ASSERT_TRUE(recorder.connect("server", false));
    int32_t id;
    uint32_t value;
    char buffer[64];
    s_time = 0;
    EXPECT_EQ(recorder.receive(&id, &value, buffer, sizeof buffer), 4);
    s_time = 10;
    EXPECT_EQ(recorder.receive(&id, &value, buffer, sizeof buffer), 11);
    recorder.disconnect();
  }

  fs::path m_folder;
  eString m_savedGameDirectory;
};
}  // namespace

TEST_F(NetDemoTest, PlaybackHandsOutWhatWasRecordedWhenItIsDue) {
  record();
  ASSERT_TRUE(fs::exists(demoPath()));
  eNetDemoPlayer player;
  ASSERT_TRUE(player.connect("anything", false));
  Notes notes;
  // Before any message is taken, this call reports the demo's connection; the same call after the
  // last message reports the disconnection.
  player.checkConnections(&notes);
  int32_t id = 0;
  uint32_t value = 0;
  char buffer[64] = {};
  s_time = 0;
  ASSERT_EQ(player.receive(&id, &value, buffer, sizeof buffer), 4);  // the join packet is always due
  EXPECT_EQ(id, DEMO_CLIENT_ID);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  // The second message was recorded at 10 and the clock still stands at 0, so the player has
  // nothing to hand out.
  EXPECT_EQ(player.receive(&id, &value, buffer, sizeof buffer), 0);
  s_time = 10;
  ASSERT_EQ(player.receive(&id, &value, buffer, sizeof buffer), 11);
  EXPECT_EQ(std::string(buffer, 11), "frame seven");
  player.checkConnections(&notes);
  EXPECT_EQ(notes.events, (std::vector<int>{DEMO_CLIENT_ID, -DEMO_CLIENT_ID}));
  player.disconnect();
}

TEST_F(NetDemoTest, DamagedFilesStopWithTheReadersError) {
  record();
  const auto size = fs::file_size(demoPath());
  fs::resize_file(demoPath(), size - 4);  // no end marker
  {
    eNetDemoPlayer player;
    ASSERT_TRUE(player.connect("anything", false));
    int32_t id;
    uint32_t value;
    char buffer[64];
    // Well past both recorded times, so that playback reaches the cut end without waiting for the
    // clock.
    s_time = 100;
    player.receive(&id, &value, buffer, sizeof buffer);
    EXPECT_EQ(fatalMessageOf([&] { player.receive(&id, &value, buffer, sizeof buffer); }),
              "eNetDemoPlayer.readBytes(): unable to read 4 bytes.");
  }
  // A payload length beyond the reader's buffer.
  FILE* f = fopen(demoPath().c_str(), "wb");
  const int32_t huge = 1 << 20;
  const float time = 0;
  // The same bits as 0xFFFFFFFF, the value of the join packet, which is due at any scene time.
  const int32_t value = -1;
  // A record's head is 16 bytes: the tag, the scene time, the value and the payload length. No
  // payload follows, since the length of 1048576 has to be refused before it is read.
  fwrite("dfrm", 1, 4, f), fwrite(&time, 4, 1, f), fwrite(&value, 4, 1, f), fwrite(&huge, 4, 1, f);
  fclose(f);
  eNetDemoPlayer player;
  ASSERT_TRUE(player.connect("anything", false));
  int32_t id;
  uint32_t v;
  char buffer[64];
  EXPECT_NE(fatalMessageOf([&] { player.receive(&id, &v, buffer, sizeof buffer); }).find("frame of 1048576 bytes"),
            std::string::npos);
}
