#pragma once
// The music boxes' songs: a format-0 Standard MIDI File read into one time-ordered list of its track's events,
// handed out as the song's clock passes them; and the chunk readers the file is parsed with.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"

// One event of the track, with its absolute time in ticks.
struct eMidiEvent {
  enum Type : uint8_t {
    OTHER = 0,  // a meta event other than the tempo, or a system-exclusive event
    VOLUME = 7,
    PAN = 10,
    TEMPO = 0x51,
    NOTE_OFF = 0x80,
    NOTE_ON = 0x90,
    KEY_PRESSURE = 0xA0,
    CONTROLLER = 0xB0,
    PROGRAM = 0xC0,
    CHANNEL_PRESSURE = 0xD0,
    PITCH_BEND = 0xE0,
    DROPPED = 0xFF,  // a controller the songs do not use: not kept
  };

  uint32_t time = 0;
  uint8_t channel = 0;
  uint8_t type = OTHER;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t tempo = 0;  // microseconds per quarter note, of tempo events
};
static_assert(sizeof(eMidiEvent) == 12);

// A chunk reader over a block of file data it does not own: RIFF chunks with little-endian sizes.
class eRiff {
 public:
  static constexpr uint32_t CHUNK_HEADER = 8;
  static constexpr uint32_t RIFF_HEADER = 12;

  virtual ~eRiff() = default;
  // True when the data begins with a RIFF header, which the search then starts behind.
  virtual bool init(const uint8_t* data, uint32_t size);
  // The data of the first chunk with the identifier from the cursor on, or null; a chunk whose data runs past
  // the block is not found. With copyTo, its first length bytes are copied there (null when it holds fewer).
  virtual const uint8_t* findChunk(const char* id, void* copyTo, uint32_t length);

  // The size stored in the chunk header at p.
  static uint32_t chunkSize(const uint8_t* header, bool bigEndian);

 protected:
  const uint8_t* search(const char* id, void* copyTo, uint32_t length, bool bigEndian, bool descendLists);

  const uint8_t* m_data = nullptr;
  const uint8_t* m_cursor = nullptr;
  uint32_t m_size = 0;
};

// The chunk reader of MIDI files: big-endian sizes, no RIFF header, no lists.
class eMidiRiff : public eRiff {
 public:
  bool init(const uint8_t* data, uint32_t size) override;
  const uint8_t* findChunk(const char* id, void* copyTo, uint32_t length) override;
};

// What opening or loading a song answers.
enum eMidiResult : int32_t {
  MIDI_OK = 0,
  MIDI_NOT_FORMAT_0 = 1,
  MIDI_CHUNK_MISSING = 2,
  MIDI_NO_DATA = 3,
  // An event, a length or a delta time runs past the track, or the song's clock overflows.
  MIDI_TRUNCATED = 4,
};

struct eMidiSong {
  // A song with no events; loading fails on this path but the file must still open.
  static constexpr const char* EMPTY_SONG = "music\\empty.mid";
  // A variable-length quantity holds at most 28 bits.
  static constexpr int MAX_QUANTITY_BYTES = 4;
  static constexpr uint8_t START_STATUS = 0xCC;

  uint16_t format = 0;
  uint16_t trackCount = 0;
  uint16_t ticksPerQuarter = 0;
  eMidiRiff reader;
  uint8_t* fileData = nullptr;
  const uint8_t* position = nullptr;
  const uint8_t* trackStart = nullptr;
  uint8_t status = START_STATUS;
  uint8_t channel = 0;
  uint32_t clock = 0;
  uint32_t trackLength = 0;
  bool truncated = false;
  eArray<eMidiEvent> events;
  int32_t next = 0;
  eString name;
  float time = 0;

  eMidiSong() = default;
  eMidiSong(const eMidiSong&) = delete;
  eMidiSong& operator=(const eMidiSong&) = delete;
  ~eMidiSong();
  void freeFileData();
};

// Keeps the file's data in the song and finds its header and track; the codes of eMidiResult.
int32_t openMidiFile(eMidiSong& song, const char* path);
// The same over a block the caller keeps; the song does not free it.
int32_t openMidiData(eMidiSong& song, const uint8_t* data, uint32_t size);
// Opens the file and reads every kept event; the file data is freed before it returns.
int32_t loadMidiSong(eMidiSong& song, const char* path);
// Reads the opened track's events into the song (the rest of loadMidiSong).
int32_t readMidiEvents(eMidiSong& song);
// The next event of the track; false at its end, or when the event runs past it (truncated is then set).
bool readMidiEvent(eMidiSong& song, eMidiEvent& event);
void rewindMidiTrack(eMidiSong& song);
// The next event whose time has come, or null; the last two events of a song are never handed out.
const eMidiEvent* nextDueEvent(eMidiSong& song);
