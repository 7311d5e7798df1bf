#pragma once
// eWiimote: one Wii remote (with or without a Nunchuk) spoken to through its HID reports: a reader thread
// decodes the input reports, output reports configure it, and once per poll it feeds its pad record.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class portHidDevice;
struct ePadValues;

class eWiimote {
 public:
  static constexpr uint16_t VENDOR_ID = 0x057E;
  static constexpr uint16_t PRODUCT_ID = 0x0306;
  static constexpr int OUTPUT_REPORT_BYTES = 22;
  static constexpr int INPUT_BUFFER_BYTES = 256;
  static constexpr int READ_WAIT_MS = 300;
  static constexpr int MAX_MEMORY_WRITE = 16;
  static constexpr uint16_t IR_WIDTH = 1024;

  enum Button { A, B, ONE, TWO, PLUS, MINUS, HOME, UP, DOWN, LEFT, RIGHT, BUTTON_COUNT };

  explicit eWiimote(std::unique_ptr<portHidDevice> device);
  ~eWiimote();
  eWiimote(const eWiimote&) = delete;
  eWiimote& operator=(const eWiimote&) = delete;

  // Starts the reader and sends the start-up requests: calibration read, Nunchuk initialisation, report
  // mode, IR camera, LEDs.
  void start();
  void stopReader();
  // IR camera off, reader stopped, device closed.
  void close();
  void feedPadRecord(ePadValues& state, bool menuMode);
  void setRumble(bool on);

  // Decodes one input report (its ID first); the reader thread calls it for every report read.
  void handleReport(const uint8_t* report, size_t length);

  void getRemoteAcceleration(float out[3]) const;
  void getNunchukAcceleration(float out[3]) const;
  void getNunchukStick(float out[2]) const;
  // Point 1 or 2 in 1/1024 of the camera's width; false when it is not seen.
  bool getIrPoint(int point, float out[2]) const;
  void getWiimotePointer(float out[2]);

  bool isButtonDown(Button b) const { return m_buttons[b].load() != 0; }
  bool hasExtension() const { return m_extension.load(); }
  bool isIrOn() const { return m_ir.load(); }

  int32_t number = -1;

 private:
  bool sendOutputReport(const uint8_t* report, size_t length);
  uint8_t rumbleBit() const { return m_rumble.load() ? 1 : 0; }
  bool readMemory(uint32_t address, uint16_t size);
  bool writeMemory(uint32_t address, const uint8_t* data, uint8_t length);
  bool writeMemoryByte(uint32_t address, uint8_t value) { return writeMemory(address, &value, 1); }
  bool setReportMode(uint8_t mode, bool continuous);
  bool setLeds(uint8_t leds);
  bool initExtension();
  bool enableIrCamera();
  void disableIrCamera();
  void readerThread();
  void decodeButtons(const uint8_t* r);
  void decodeAcceleration(const uint8_t* r);
  void decodeNunchuk(const uint8_t* e);
  void decodeIr(const uint8_t* b);
  void handleReadReply(const uint8_t* s);

  std::unique_ptr<portHidDevice> m_device;
  std::mutex m_writeMutex;
  std::thread m_reader;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_extension{false};
  std::atomic<bool> m_ir{false};
  std::atomic<bool> m_rumble{false};
  // Written by the reader thread, read by the main thread once per poll.
  std::atomic<uint8_t> m_buttons[BUTTON_COUNT] = {};
  std::atomic<uint8_t> m_accel[3] = {};
  std::atomic<uint8_t> m_nunchukStick[2] = {};
  std::atomic<uint8_t> m_nunchukAccel[3] = {};
  std::atomic<uint8_t> m_nunchukC{0};
  std::atomic<uint8_t> m_nunchukZ{0};
  std::atomic<uint16_t> m_irX[2] = {};
  std::atomic<uint16_t> m_irY[2] = {};
  std::atomic<uint8_t> m_irSize[2] = {};
  std::atomic<uint8_t> m_irValid[2] = {};
  std::atomic<uint8_t> m_zeroG[3] = {};
  std::atomic<uint8_t> m_oneG[3] = {};
  std::atomic<uint8_t> m_nunchukZeroG[3] = {};
  std::atomic<uint8_t> m_nunchukOneG[3] = {};
  // Minimum, centre and maximum of the Nunchuk's stick, X then Y.
  std::atomic<uint8_t> m_stickMin[2] = {};
  std::atomic<uint8_t> m_stickCentre[2] = {};
  std::atomic<uint8_t> m_stickMax[2] = {};
  int m_readReplies = 0;  // reader thread only
  // The pointer's memory of the last time both points were seen (main thread).
  float m_halfDistance[2] = {0, 0};
  bool m_point2Right = false;
  bool m_point2Below = false;
};

// One remote per device, numbered from 1 in list order, appended to the list.
void enumerateWiimotes(std::vector<std::unique_ptr<portHidDevice>> devices, std::vector<eWiimote*>& list);
