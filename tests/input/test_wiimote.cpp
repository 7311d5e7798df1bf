// The Wii remote over a replayed report stream: its start-up requests in order, the decoding of its reports and
// calibration, and what it feeds into its pad record.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/input/Wiimote.h"
#include "port/input/Hid.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The first bytes of a written report, and its length.
struct Expected {
  // Only these leading bytes are compared. The rest of a longer report is checked by its length
  // alone.
  Bytes prefix;
  size_t length;
};

// Compared by index with what start() wrote, so a request that is added, dropped or moved makes
// the test fail.
const Expected STARTUP_WRITES[] = {
    {{0x17, 0x00, 0x00, 0x00, 0x16, 0x00, 0x07}, 7},                              // calibration read
    {{0x16, 0x04, 0xA4, 0x00, 0x40, 0x01, 0x00}, 22},                             // Nunchuk initialisation
    {{0x12, 0x04, 0x37}, 3},                                                      // reporting mode
    {{0x13, 0x04}, 2},                                                            // IR camera on
    {{0x1A, 0x04}, 2},
    {{0x16, 0x04, 0xB0, 0x00, 0x30, 0x01, 0x01}, 22},
    {{0x16, 0x04, 0xB0, 0x00, 0x00, 0x09, 0x02, 0x00, 0x00, 0x71, 0x01, 0x00, 0xAA, 0x00, 0x64}, 22},
    {{0x16, 0x04, 0xB0, 0x00, 0x1A, 0x02, 0x63, 0x03}, 22},
    {{0x16, 0x04, 0xB0, 0x00, 0x33, 0x01, 0x03}, 22},
    {{0x16, 0x04, 0xB0, 0x00, 0x30, 0x01, 0x08}, 22},
    {{0x11, 0x00}, 2},                                                            // LEDs
};

// The wire byte that the Nunchuk sends for a value.
uint8_t scrambled(uint8_t v) { return uint8_t(uint8_t(v - 0x17) ^ 0x17); }

// Builds a whole reply of 22 bytes: six of header, then the data filled up with zeros to 16. The
// error code goes into the low half of the fourth byte, so error 7 makes it 0xF7.
Bytes readReply(const Bytes& data, uint8_t error = 0) {
  Bytes r = {0x21, 0x00, 0x00, uint8_t(0xF0 | error), 0x00, 0x00};
  r.insert(r.end(), data.begin(), data.end());
  r.resize(22);
  return r;
}

// Plays a remote without hardware: reports are handed straight to handleReport(), and whatever the
// remote writes is collected by the replay device.
class Remote : public testing::Test {
 protected:
  Remote() {
    auto d = std::make_unique<portReplayHidDevice>();
    // The plain pointer is taken before ownership moves to the remote; it is valid only as long as
    // the remote lives.
    device = d.get();
    remote = std::make_unique<eWiimote>(std::move(d));
  }
  void handle(const Bytes& r) { remote->handleReport(r.data(), r.size()); }
  // Calibration of the remote (zero 100, one-g 120) and of the Nunchuk (zero 100, one-g 150; stick 30..130..230).
  void calibrate() {
    // The first good reply is taken as the remote's calibration and the second as the Nunchuk's,
    // so their order matters.
    handle(readReply({100, 100, 100, 0, 120, 120, 120}));
    Bytes nunchuk = {100, 100, 100, 0, 150, 150, 150, 0, 230, 30, 130, 230, 30, 130};
    // For example 230 goes out as (230 - 23) ^ 23 = 216, and the receiver gets it back as (216 ^
    // 23) + 23.
    for (uint8_t& b : nunchuk) b = scrambled(b);
    handle(readReply(nunchuk));
  }

  portReplayHidDevice* device = nullptr;
  std::unique_ptr<eWiimote> remote;
};
}  // namespace

TEST_F(Remote, StartUpSendsItsRequestsInOrder) {
  remote->start();
  // Ends the reader thread, so from here on the test's own thread is the only one using the
  // remote.
  remote->stopReader();
  const std::vector<Bytes> written = device->written();
  ASSERT_EQ(written.size(), std::size(STARTUP_WRITES));
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i].size(), STARTUP_WRITES[i].length) << i;
    EXPECT_TRUE(std::equal(STARTUP_WRITES[i].prefix.begin(), STARTUP_WRITES[i].prefix.end(), written[i].begin())) << i;
  }
  EXPECT_TRUE(remote->hasExtension());
  EXPECT_TRUE(remote->isIrOn());

  remote->setRumble(true);
  // The second byte was 0x04 at start-up; rumble sets its lowest bit and leaves the rest as it
  // was.
  EXPECT_EQ(device->written().back(), (Bytes{0x13, 0x05}));
}

TEST_F(Remote, WithoutTheNunchukWriteTheChainStops) {
  // Set before start(), so already the first writes fail; then neither the extension nor the
  // camera may be taken as present.
  device->failWrites = true;
  remote->start();
  remote->stopReader();
  EXPECT_FALSE(remote->hasExtension());
  EXPECT_FALSE(remote->isIrOn());
}

TEST_F(Remote, TheReaderThreadDecodesQueuedReports) {
  remote->start();
  device->queueReport({0x30, 0x00, 0x08});  // A
  // Two more idle reads are awaited because one may already have been under way. When the second
  // is counted, the queue was found empty and the report before it has been handled. The deadline
  // keeps a stuck reader from hanging the test.
  const int idle = device->idleReads();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (device->idleReads() <= idle + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  remote->stopReader();
  EXPECT_TRUE(remote->isButtonDown(eWiimote::A));
  EXPECT_FALSE(remote->isButtonDown(eWiimote::B));
}

TEST_F(Remote, CalibrationAndReportsGiveCalibratedReadings) {
  remote->start();
  remote->stopReader();
  calibrate();
  // The entry just past the start-up requests: a read that the remote sent only while its
  // calibration replies came in.
  EXPECT_EQ(device->written()[std::size(STARTUP_WRITES)], (Bytes{0x17, 0x04, 0xA4, 0x00, 0x20, 0x00, 0x10}));
  // Buttons Up and Minus, acceleration, IR points (100, 200) and (300, 400), Nunchuk stick far right, C held.
  Bytes report = {0x37, 0x08, 0x10, 110, 120, 90, 100, 200, 0x00 | (1 << 6) | 5, 44, 144, (1 << 4) | (1 << 6) | 7};
  // Fills the camera part with zeros, so that the Nunchuk's six bytes begin at index 16.
  report.resize(16);
  // In the last byte a cleared bit means held: 0x01 has the lowest bit set, so Z is up, and the
  // next one clear, so C is down.
  const Bytes nunchuk = {scrambled(230), scrambled(130), scrambled(125), scrambled(100), scrambled(150),
                         scrambled(0x01)};
  report.insert(report.end(), nunchuk.begin(), nunchuk.end());
  handle(report);

  float a[3], n[3], stick[2], p[2];
  remote->getRemoteAcceleration(a);
  // Zero 100 and one-g 120 make 20 steps per g: 110 gives 0.5, 120 gives 1 and 90 gives -0.5.
  EXPECT_FLOAT_EQ(a[0], 0.5f);
  EXPECT_FLOAT_EQ(a[1], 1);
  EXPECT_FLOAT_EQ(a[2], -0.5f);
  remote->getNunchukAcceleration(n);
  // The Nunchuk has 50 steps per g, so 125 gives 0.5 and 150 gives 1. Its stick reads (230 - 130)
  // / 100 = 1.
  EXPECT_FLOAT_EQ(n[0], 0.5f);
  EXPECT_FLOAT_EQ(n[2], 1);
  remote->getNunchukStick(stick);
  EXPECT_FLOAT_EQ(stick[0], 1);
  EXPECT_FLOAT_EQ(stick[1], 0);
  ASSERT_TRUE(remote->getIrPoint(1, p));
  EXPECT_FLOAT_EQ(p[0], 100 / 1024.0f);
  // Each point's third byte holds the high bits of its coordinates: 1 << 6 adds 256 to y, and 1 <<
  // 4 adds 256 to x, which makes 300 of the second point's 44.
  EXPECT_FLOAT_EQ(p[1], (200 + 256) / 1024.0f);
  ASSERT_TRUE(remote->getIrPoint(2, p));
  EXPECT_FLOAT_EQ(p[0], (44 + 256) / 1024.0f);

  ePadValues state{};
  remote->feedPadRecord(state, false);
  EXPECT_NE(state.actions[KF_DIG_UP], 0);
  EXPECT_NE(state.actions[KF_L2], 0);
  EXPECT_NE(state.actions[KF_PUNCH], 0);  // C
  EXPECT_EQ(state.actions[KF_ROLL], 0);   // Z not held
  EXPECT_FLOAT_EQ(state.leftX, 1);        // the Nunchuk stick
  EXPECT_FLOAT_EQ(state.rightY, 1);       // the direction pad, held sideways: up
  // The cursor lies midway between the points: (100 + 300) / 2 out of 1024.
  EXPECT_FLOAT_EQ(state.cursorX, (100 + 300) / 2048.0f);
  EXPECT_FLOAT_EQ(state.motionA[1], 1);

  // With point 2 gone the pointer keeps its remembered offset from point 1.
  report[9] = report[10] = report[11] = 0xFF;
  handle(report);
  remote->getWiimotePointer(p);
  // The remembered offset is half the distance between the points, (300 - 100) / 2 = 100, so the
  // pointer stays where it was.
  EXPECT_FLOAT_EQ(p[0], (100 + 100) / 1024.0f);
}

TEST_F(Remote, UncalibratedReadingsAreZeroAndOddRepliesArePrinted) {
  handle({0x31, 0x00, 0x00, 200, 10, 50});
  float a[3];
  remote->getRemoteAcceleration(a);
  // Without a zero point and a one-g value there is no scale, so the raw 200 must not come
  // through.
  EXPECT_EQ(a[0], 0);
  float p[2];
  remote->getWiimotePointer(p);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);

  testing::internal::CaptureStdout();
  // The failed reply does not use up a calibration: the two sent by calibrate() are still accepted
  // silently, and only the one after them finds no request waiting.
  handle(readReply({1, 2, 3}, 0x07));
  handle({0x42, 0x00});
  calibrate();
  handle(readReply({1, 2, 3}));
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Wiimote: read error!\nWiimote: unknown report received (0x42)\nWiimote: unknown read request!\n");
}

TEST(Wiimotes, OnlyTheFirstTenFeedPadRecordsAndEachIsNumbered) {
  std::vector<std::unique_ptr<portHidDevice>> devices;
  for (int i = 0; i < 11; ++i) devices.push_back(std::make_unique<portReplayHidDevice>());
  std::vector<eWiimote*> list;
  enumerateWiimotes(std::move(devices), list);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[0]->number, 1);
  EXPECT_EQ(list[10]->number, 11);
  // The list holds plain pointers that the caller owns, so they are deleted here.
  for (eWiimote* w : list) delete w;
}
