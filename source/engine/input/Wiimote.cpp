/*
 * Turns the HID input reports of a Wii remote into button, motion, stick and pointer state, and
 * configures the remote with output reports. The reader thread runs handleReport, whose decoders
 * store raw bytes in atomics; the polling thread calls feedPadRecord, which calibrates them and
 * merges them into the pad record. start() launches the reader before it sends requests, because
 * the answers come back as input reports. Calibration replies are told apart by arrival order
 * alone. Output reports repeat the rumble bit in their second byte, so that a configuration write
 * does not stop a running motor.
 */
#include "engine/input/Wiimote.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "port/input/Hid.h"

namespace {
enum ReportId : uint8_t {
  REPORT_LEDS = 0x11,
  REPORT_MODE = 0x12,
  REPORT_IR_ENABLE = 0x13,
  REPORT_WRITE_MEMORY = 0x16,
  REPORT_READ_MEMORY = 0x17,
  REPORT_IR_ENABLE2 = 0x1A,
  REPORT_STATUS = 0x20,
  REPORT_READ_REPLY = 0x21,
  REPORT_ACK = 0x22,
  REPORT_BUTTONS = 0x30,
  REPORT_BUTTONS_ACCEL = 0x31,
  REPORT_BUTTONS_ACCEL_IR = 0x33,
  REPORT_BUTTONS_ACCEL_EXT = 0x35,
  REPORT_BUTTONS_ACCEL_IR_EXT = 0x37,
};
constexpr uint8_t CONTINUOUS = 0x04;
constexpr uint8_t IR_ON = 0x04;
constexpr uint32_t CALIBRATION_ADDRESS = 0x0016;
constexpr uint16_t CALIBRATION_SIZE = 7;
constexpr uint32_t EXTENSION_INIT_ADDRESS = 0x04a40040;
constexpr uint32_t NUNCHUK_CALIBRATION_ADDRESS = 0x04a40020;
// handleReport keeps 16 data bytes of a read reply (22 less a 6-byte header), so this read fits in
// one; a split reply would upset the count in handleReadReply.
constexpr uint16_t NUNCHUK_CALIBRATION_SIZE = 16;
constexpr uint32_t IR_CONTROL = 0x04b00030;
constexpr uint32_t IR_SENSITIVITY_1 = 0x04b00000;
constexpr uint32_t IR_SENSITIVITY_2 = 0x04b0001a;
constexpr uint32_t IR_MODE = 0x04b00033;
constexpr uint8_t IR_SENSITIVITY_BLOCK_1[] = {0x02, 0x00, 0x00, 0x71, 0x01, 0x00, 0xAA, 0x00, 0x64};
constexpr uint8_t IR_SENSITIVITY_BLOCK_2[] = {0x63, 0x03};
constexpr uint8_t IR_EXTENDED_MODE = 0x03;
// The Nunchuk's bytes arrive scrambled: (b XOR 0x17) + 0x17.
constexpr uint8_t NUNCHUK_KEY = 0x17;
constexpr uint8_t READ_ERROR_MASK = 0x0F;
// Reports are decoded from a buffer this long, so that short reports read zeros.
constexpr size_t DECODE_BYTES = 22;

// The sum wraps at 8 bits: 0xE8 XOR 0x17 is 0xFF, plus 0x17 is 0x116, which the cast cuts to 0x16.
uint8_t unscramble(uint8_t b) { return uint8_t((b ^ NUNCHUK_KEY) + NUNCHUK_KEY); }

// With zero 128 and one 154, a raw 141 gives 13 / 26 = 0.5. Callers must rule out zero == one,
// which would divide by zero.
float calibrated(uint8_t raw, uint8_t zero, uint8_t one) { return (float(raw) - zero) / (float(one) - zero); }

void orInto(ePadValues& s, int action, bool down) {
  if (down) s.actions[action] |= 1;
}

void normalizeStick(float& x, float& y) {
  const float length = std::sqrt(x * x + y * y);
  if (length > 1) x /= length, y /= length;
}
}  // namespace

eWiimote::eWiimote(std::unique_ptr<portHidDevice> device) : m_device(std::move(device)) {}

eWiimote::~eWiimote() { stopReader(); }

// False without a device, as after close(). The lock is needed because the reader thread writes
// too, when a status report or the first calibration reply arrives. Length must not exceed
// OUTPUT_REPORT_BYTES.
bool eWiimote::sendOutputReport(const uint8_t* report, size_t length) {
  if (!m_device) return false;
  uint8_t buffer[OUTPUT_REPORT_BYTES] = {};
  memcpy(buffer, report, length < sizeof buffer ? length : sizeof buffer);
  std::lock_guard<std::mutex> lock(m_writeMutex);
  return m_device->write(buffer, length);
}

bool eWiimote::readMemory(uint32_t address, uint16_t size) {
  // Shifting by 25 and back clears the lowest bit of the top address byte, which carries the
  // rumble flag; 0x04a40020 goes out as 04 a4 00 20 with rumble off.
  const uint8_t r[] = {REPORT_READ_MEMORY, uint8_t(((address >> 25) << 1) | rumbleBit()), uint8_t(address >> 16),
                       uint8_t(address >> 8), uint8_t(address), uint8_t(size >> 8), uint8_t(size)};
  return sendOutputReport(r, sizeof r);
}

bool eWiimote::writeMemory(uint32_t address, const uint8_t* data, uint8_t length) {
  uint8_t r[OUTPUT_REPORT_BYTES] = {REPORT_WRITE_MEMORY, uint8_t((address >> 24) | rumbleBit()),
                                    uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), length};
  memcpy(r + 6, data, length < MAX_MEMORY_WRITE ? length : MAX_MEMORY_WRITE);
  return sendOutputReport(r, sizeof r);
}

bool eWiimote::setReportMode(uint8_t mode, bool continuous) {
  const uint8_t r[] = {REPORT_MODE, uint8_t(rumbleBit() | (continuous ? CONTINUOUS : 0)), mode};
  return sendOutputReport(r, sizeof r);
}

bool eWiimote::setLeds(uint8_t leds) {
  const uint8_t r[] = {REPORT_LEDS, uint8_t(leds | rumbleBit())};
  return sendOutputReport(r, sizeof r);
}

bool eWiimote::initExtension() {
  const bool sent = writeMemoryByte(EXTENSION_INIT_ADDRESS, 0x00);
  m_extension = sent;
  return sent;
}

void eWiimote::disableIrCamera() {
  const uint8_t first[] = {REPORT_IR_ENABLE, rumbleBit()};
  const uint8_t second[] = {REPORT_IR_ENABLE2, rumbleBit()};
  sendOutputReport(first, sizeof first);
  sendOutputReport(second, sizeof second);
  m_ir = false;
}

// The && chain keeps the order and stops at the first failed write. m_ir becomes true once every
// step went out; until then getIrPoint reports no point.
bool eWiimote::enableIrCamera() {
  if (m_ir) disableIrCamera();
  const uint8_t first[] = {REPORT_IR_ENABLE, uint8_t(rumbleBit() | IR_ON)};
  const uint8_t second[] = {REPORT_IR_ENABLE2, uint8_t(rumbleBit() | IR_ON)};
  const bool on = sendOutputReport(first, sizeof first) && sendOutputReport(second, sizeof second) &&
                  writeMemoryByte(IR_CONTROL, 0x01) &&
                  writeMemory(IR_SENSITIVITY_1, IR_SENSITIVITY_BLOCK_1, sizeof IR_SENSITIVITY_BLOCK_1) &&
                  writeMemory(IR_SENSITIVITY_2, IR_SENSITIVITY_BLOCK_2, sizeof IR_SENSITIVITY_BLOCK_2) &&
                  writeMemoryByte(IR_MODE, IR_EXTENDED_MODE) && writeMemoryByte(IR_CONTROL, 0x08);
  m_ir = on;
  return on;
}

// Stores the flag first so that later reports repeat it, then sends the IR enable report to carry
// the bit. IR_ON has to go along, or changing the rumble would switch the camera off.
void eWiimote::setRumble(bool on) {
  m_rumble = on;
  const uint8_t r[] = {REPORT_IR_ENABLE, uint8_t((on ? 1 : 0) | (m_ir ? IR_ON : 0))};
  sendOutputReport(r, sizeof r);
}

void eWiimote::start() {
  // Must be set before the thread starts, or readerThread could find it false and leave at once.
  m_running = true;
  m_reader = std::thread(&eWiimote::readerThread, this);
  // This has to be the first read requested, since handleReadReply takes the first good reply for
  // the remote's calibration.
  readMemory(CALIBRATION_ADDRESS, CALIBRATION_SIZE);
  initExtension();
  const uint8_t mode = m_extension ? REPORT_BUTTONS_ACCEL_IR_EXT : REPORT_BUTTONS_ACCEL_IR;
  if (setReportMode(mode, true)) enableIrCamera();
  setLeds(0);
}

void eWiimote::stopReader() {
  m_running = false;
  if (m_reader.joinable()) m_reader.join();
}

// The camera can be switched off only while the device is open, and the reader must have ended
// before the device it reads from is destroyed.
void eWiimote::close() {
  disableIrCamera();
  stopReader();
  m_device.reset();
}

void eWiimote::readerThread() {
  uint8_t buffer[INPUT_BUFFER_BYTES];
  while (m_running) {
    memset(buffer, 0, sizeof buffer);
    const int n = m_device ? m_device->read(buffer, sizeof buffer, READ_WAIT_MS) : 0;
    if (n > 0)
      handleReport(buffer, size_t(n));
    else if (n < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(READ_WAIT_MS));
  }
}

void eWiimote::handleReport(const uint8_t* report, size_t length) {
  if (length == 0) return;
  // The zero-filled copy lets the decoders use fixed offsets without length checks; the longest
  // layout, 0x37, ends with the Nunchuk's sixth byte at r[21].
  uint8_t r[DECODE_BYTES] = {};
  memcpy(r, report, length < sizeof r ? length : sizeof r);
  switch (r[0]) {
    case REPORT_STATUS:
      decodeButtons(r);
      initExtension();
      break;
    case REPORT_READ_REPLY:
      decodeButtons(r);
      handleReadReply(r + 3);
      break;
    case REPORT_ACK:
      break;
    case REPORT_BUTTONS:
      decodeButtons(r);
      break;
    case REPORT_BUTTONS_ACCEL:
      decodeButtons(r);
      decodeAcceleration(r);
      break;
    case REPORT_BUTTONS_ACCEL_IR:
      decodeButtons(r);
      decodeAcceleration(r);
      decodeIr(r + 6);
      break;
    case REPORT_BUTTONS_ACCEL_EXT:
      decodeButtons(r);
      decodeAcceleration(r);
      decodeNunchuk(r + 6);
      break;
    case REPORT_BUTTONS_ACCEL_IR_EXT:
      decodeButtons(r);
      decodeAcceleration(r);
      decodeIr(r + 6);
      decodeNunchuk(r + 16);
      break;
    default:
      printf("Wiimote: unknown report received (0x%x)\n", r[0]);
  }
}

void eWiimote::decodeButtons(const uint8_t* r) {
  const uint8_t b1 = r[1], b2 = r[2];
  m_buttons[LEFT] = b1 & 0x01 ? 1 : 0;
  m_buttons[RIGHT] = b1 & 0x02 ? 1 : 0;
  m_buttons[DOWN] = b1 & 0x04 ? 1 : 0;
  m_buttons[UP] = b1 & 0x08 ? 1 : 0;
  m_buttons[PLUS] = b1 & 0x10 ? 1 : 0;
  m_buttons[TWO] = b2 & 0x01 ? 1 : 0;
  m_buttons[ONE] = b2 & 0x02 ? 1 : 0;
  m_buttons[B] = b2 & 0x04 ? 1 : 0;
  m_buttons[A] = b2 & 0x08 ? 1 : 0;
  m_buttons[MINUS] = b2 & 0x10 ? 1 : 0;
  m_buttons[HOME] = b2 & 0x80 ? 1 : 0;
}

void eWiimote::decodeAcceleration(const uint8_t* r) {
  for (int i = 0; i < 3; ++i) m_accel[i] = r[3 + i];
}

// Takes six scrambled bytes. The button bits are inverted, 0 meaning held, unlike those of the
// remote itself.
void eWiimote::decodeNunchuk(const uint8_t* e) {
  m_nunchukStick[0] = unscramble(e[0]);
  m_nunchukStick[1] = unscramble(e[1]);
  for (int i = 0; i < 3; ++i) m_nunchukAccel[i] = unscramble(e[2 + i]);
  const uint8_t buttons = unscramble(e[5]);
  m_nunchukZ = (buttons & 0x01) == 0 ? 1 : 0;
  m_nunchukC = (buttons & 0x02) == 0 ? 1 : 0;
}

void eWiimote::decodeIr(const uint8_t* b) {
  for (int p = 0; p < 2; ++p) {
    const uint8_t* d = b + 3 * p;
    // The third byte packs the high bits: Y in bits 7-6, X in bits 5-4, size in bits 3-0. Bytes
    // 0x10, 0x20, 0x95 give X = 16 + 256 = 272, Y = 32 + 512 = 544 and size 5.
    m_irX[p] = uint16_t(d[0] + 256 * ((d[2] >> 4) & 3));
    m_irY[p] = uint16_t(d[1] + 256 * (d[2] >> 6));
    m_irSize[p] = d[2] & 15;
    m_irValid[p] = d[0] == 0xFF && d[1] == 0xFF && d[2] == 0xFF ? 0 : 1;
  }
}

// s points at the error byte; two address bytes follow, which are not looked at, then the data. A
// failed read does not raise m_readReplies, so the next good reply is still taken for the same
// calibration block.
void eWiimote::handleReadReply(const uint8_t* s) {
  if (s[0] & READ_ERROR_MASK) {
    printf("Wiimote: read error!\n");
    return;
  }
  const uint8_t* d = s + 3;
  if (m_readReplies == 0) {
    for (int i = 0; i < 3; ++i) {
      m_zeroG[i] = d[i];
      m_oneG[i] = d[4 + i];
    }
    // Requested once the first reply is stored, which keeps the two replies in order.
    if (m_extension) readMemory(NUNCHUK_CALIBRATION_ADDRESS, NUNCHUK_CALIBRATION_SIZE);
  } else if (m_readReplies == 1) {
    for (int i = 0; i < 3; ++i) {
      m_nunchukZeroG[i] = unscramble(d[i]);
      m_nunchukOneG[i] = unscramble(d[4 + i]);
    }
    for (int axis = 0; axis < 2; ++axis) {
      m_stickMax[axis] = unscramble(d[8 + 3 * axis]);
      m_stickMin[axis] = unscramble(d[9 + 3 * axis]);
      m_stickCentre[axis] = unscramble(d[10 + 3 * axis]);
    }
  } else {
    printf("Wiimote: unknown read request!\n");
    return;
  }
  ++m_readReplies;
}

// The result is in g. Before calibration arrives both references are 0; one such axis zeroes all
// three, which avoids a division by zero.
void eWiimote::getRemoteAcceleration(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = 0;
  for (int i = 0; i < 3; ++i)
    if (m_oneG[i] == m_zeroG[i]) return;
  for (int i = 0; i < 3; ++i) out[i] = calibrated(m_accel[i], m_zeroG[i], m_oneG[i]);
}

void eWiimote::getNunchukAcceleration(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = 0;
  if (!m_extension) return;
  for (int i = 0; i < 3; ++i)
    if (m_nunchukOneG[i] == m_nunchukZeroG[i]) return;
  for (int i = 0; i < 3; ++i) out[i] = calibrated(m_nunchukAccel[i], m_nunchukZeroG[i], m_nunchukOneG[i]);
}

// Scales the two halves separately, since the centre need not lie midway: with 30, 130 and 230,
// raw 80 gives 50 / 100 - 1 = -0.5 and raw 180 gives 0.5. Before calibration the limits are 0 and
// so is the result.
void eWiimote::getNunchukStick(float out[2]) const {
  out[0] = out[1] = 0;
  if (!m_extension) return;
  for (int axis = 0; axis < 2; ++axis) {
    const float raw = m_nunchukStick[axis], lo = m_stickMin[axis], centre = m_stickCentre[axis],
                hi = m_stickMax[axis];
    if (raw < centre)
      out[axis] = centre == lo ? 0 : (raw - lo) / (centre - lo) - 1;
    else
      out[axis] = hi == centre ? 0 : (raw - centre) / (hi - centre);
  }
}

bool eWiimote::getIrPoint(int point, float out[2]) const {
  const int p = point == 2 ? 1 : 0;
  out[0] = float(m_irX[p]) / IR_WIDTH;
  out[1] = float(m_irY[p]) / IR_WIDTH;
  return m_ir && m_irValid[p];
}

// Aims at the midpoint of the two points. While both are seen it remembers half their spacing and
// the side on which point 2 lies, so that one is enough later: x values 0.4 and 0.6 leave 0.1, and
// point 1 alone at 0.45 then gives 0.55.
void eWiimote::getWiimotePointer(float out[2]) {
  float p1[2], p2[2];
  const bool seen1 = getIrPoint(1, p1), seen2 = getIrPoint(2, p2);
  if (seen1 && seen2) {
    for (int i = 0; i < 2; ++i) {
      out[i] = (p1[i] + p2[i]) / 2;
      m_halfDistance[i] = std::fabs(p2[i] - p1[i]) / 2;
    }
    m_point2Right = p2[0] > p1[0];
    m_point2Below = p2[1] > p1[1];
  } else if (seen1) {
    out[0] = p1[0] + (m_point2Right ? m_halfDistance[0] : -m_halfDistance[0]);
    out[1] = p1[1] + (m_point2Below ? m_halfDistance[1] : -m_halfDistance[1]);
  } else if (seen2) {
    out[0] = p2[0] + (m_point2Right ? -m_halfDistance[0] : m_halfDistance[0]);
    out[1] = p2[1] + (m_point2Below ? -m_halfDistance[1] : m_halfDistance[1]);
  } else {
    out[0] = out[1] = 0;
  }
}

void eWiimote::feedPadRecord(ePadValues& s, bool menuMode) {
  orInto(s, KF_JUMP, isButtonDown(A));
  orInto(s, KF_THROW, isButtonDown(B));
  orInto(s, KF_SELECT, isButtonDown(ONE));
  orInto(s, KF_START, isButtonDown(TWO));
  orInto(s, KF_L2, isButtonDown(MINUS));
  orInto(s, KF_STRAFE, isButtonDown(PLUS));
  orInto(s, KF_DIG_UP, isButtonDown(UP));
  orInto(s, KF_DIG_LEFT, isButtonDown(LEFT));
  orInto(s, KF_DIG_RIGHT, isButtonDown(RIGHT));
  orInto(s, KF_DIG_DOWN, isButtonDown(DOWN));
  orInto(s, KF_ROLL, m_nunchukZ != 0);
  orInto(s, KF_PUNCH, m_nunchukC != 0);
  const float dx = float(isButtonDown(DOWN)) - float(isButtonDown(RIGHT));
  const float dy = float(isButtonDown(UP)) - float(isButtonDown(LEFT));
  float stick[2];
  getNunchukStick(stick);
  // In menu mode the Nunchuk moves both sticks and the D-pad the left one. The sums can exceed
  // length 1, so normalising has to follow all additions.
  if (menuMode) {
    s.leftX += dx;
    s.leftY += dy;
    s.rightX += stick[0];
    s.rightY += stick[1];
  } else {
    s.rightX += dx;
    s.rightY += dy;
  }
  s.leftX += stick[0];
  s.leftY += stick[1];
  normalizeStick(s.leftX, s.leftY);
  normalizeStick(s.rightX, s.rightY);
  float pointer[2];
  getWiimotePointer(pointer);
  s.cursorX = pointer[0];
  s.cursorY = pointer[1];
  getRemoteAcceleration(s.motionA);
  getNunchukAcceleration(s.motionB);
}

// The list holds plain pointers made with new, so its owner has to delete them. With two entries
// already present, the next remote gets number 3. Nothing is sent until start().
void enumerateWiimotes(std::vector<std::unique_ptr<portHidDevice>> devices, std::vector<eWiimote*>& list) {
  for (std::unique_ptr<portHidDevice>& d : devices) {
    eWiimote* w = new eWiimote(std::move(d));
    w->number = int32_t(list.size()) + 1;
    list.push_back(w);
  }
}
