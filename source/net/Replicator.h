#pragma once
// Actor replication: the frame buffer of replicated script messages (eRplBuffer), the server's writer and the
// client's reader that replays each message on the same actor, in the same state, to the same target.
#include <cstdint>
#include <cstdio>

class Actor;
class eObject;
class eRefCounter;
class State;
class Script;

class eRplBuffer {
 public:
  static constexpr int E_MAX_RPL_BUFFER_SIZE = 4096;
  // An empty frame: its u16 length alone.
  static constexpr int FRAME_HEADER = 2;

  void open() { m_position = m_length = FRAME_HEADER; }
  void close();
  void clear() { open(), close(); }
  void reset() { m_position = 0; }

  void put(const void* bytes, int n);
  void putU8(uint8_t v) { put(&v, 1); }
  void putU16(uint16_t v) { put(&v, 2); }
  void putU16BE(uint16_t v);
  void putU32(uint32_t v) { put(&v, 4); }
  void putFloat(float v) { put(&v, 4); }
  void putString(const char* text, int length);

  // One replicated message through the global writer; nothing while no frame is open.
  static void putMsg(Actor* sender, eObject* target, int messageIndex, eRefCounter* parameter, bool directCall);

  int length() const { return m_length; }
  const uint8_t* data() const { return m_data; }
  bool isOpen() const { return m_position >= 0; }

 private:
  int32_t m_position = -1;
  int32_t m_length = FRAME_HEADER;
  uint8_t m_data[E_MAX_RPL_BUFFER_SIZE] = {FRAME_HEADER, 0};
};

class eRplWriter {
 public:
  void begin(eRplBuffer* buffer);
  void end();
  eRplBuffer* target() const { return m_target; }

 private:
  friend class eRplBuffer;
  eRplBuffer* m_target = nullptr;
  uint16_t m_lastState = 0;
  uint16_t m_lastActor = 0;
  uint16_t m_lastNode = 0;
};

eRplWriter& theRplWriter();
// Set while received frames are replayed.
inline bool isReplayingNetMessages = false;

// Reads received frames; every index and length is checked against what exists, and the first violation stops the
// reading with the reason.
class eRplReader {
 public:
  eRplReader(const uint8_t* data, int length) : m_read(data), m_end(data + length) {}

  // Skips skipCount frames, then replays applyCount; false (with error()) on a malformed frame.
  bool applyFrames(int skipCount, int applyCount, const Actor* localHero);
  // Walks the frames without replaying them; false on a malformed one.
  bool checkFrames(int count);
  // Prints each message of one frame that ends at frameEnd; false on a malformed one.
  bool dumpFrame(FILE* stream, const uint8_t* frameEnd);
  const char* error() const { return m_error; }
  const uint8_t* position() const { return m_read; }

 private:
  // One message as it stands in a frame; the state, actor and node indices carry over from the message before.
  struct RawMessage {
    uint8_t flags = 0;
    uint16_t messageIndex = 0;
    uint16_t stateIndex = 0, actorIndex = 0, nodeIndex = 0;
    int type = 0;
    uint16_t objectIndex = 0;
    const uint8_t* text = nullptr;
    int textLength = 0;
    float floats[3] = {};
  };
  // Reads the next message of the frame that ends at frameEnd; false (with error()) on a malformed one.
  bool readMessage(const uint8_t* frameEnd, RawMessage& m);
  bool readFrame(const uint8_t* frameEnd, bool replay, const Actor* localHero);
  bool fail(const char* reason) {
    m_error = reason;
    return false;
  }
  bool has(int n, const uint8_t* end) const { return end - m_read >= n; }
  uint8_t readU8() { return *m_read++; }
  uint16_t readU16BE();
  uint16_t readU16();
  float readFloat();

  const uint8_t* m_read;
  const uint8_t* m_end;
  const char* m_error = nullptr;
};

State* getActiveState(const Actor* actor);
int getActiveStateIndex(const Actor* actor);
// The nearest state holding both (for one state, its parent); null when none.
State* findCommonParentState(const Script* script, State* a, State* b);
// Leaves and enters states until the actor's active state is state index; false when there is no such state.
bool switchActorToState(Actor* actor, int stateIndex);
