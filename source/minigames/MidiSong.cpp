/*
 * Turns a MIDI file into a list of timed events and hands them out during playback. loadMidiSong
 * finds the header and track chunks, decodes the track in one pass with readMidiEvent and frees
 * the file, after which only the list is needed. The read position, running status, channel and
 * clock live in the song itself, so a track has to be rewound before it is read. Playback then
 * asks nextDueEvent repeatedly, which compares the song's time with the next event's.
 */
#include "minigames/MidiSong.h"

#include <cstdio>
#include <cstring>

#include "core/io/FS.h"

namespace {
constexpr uint8_t STATUS_BIT = 0x80;
constexpr uint8_t SYSEX = 0xF0;
constexpr uint8_t SYSEX_ESCAPE = 0xF7;
constexpr uint8_t META = 0xFF;
constexpr uint8_t META_TEMPO = 0x51;
constexpr uint8_t CONTROLLER_VOLUME = 7;
constexpr uint8_t CONTROLLER_PAN = 10;
constexpr uint8_t CONTROLLER_ATTENUATION = 17;
constexpr uint32_t HEADER_BYTES = 6;
constexpr uint32_t TEMPO_BYTES = 3;

// The more significant byte comes first: 0x01 0xE0 gives 480.
uint16_t bigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t littleEndian32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The reads of one event, each bounded by the end of the track.
struct TrackReader {
  eMidiSong& song;
  const uint8_t* end;

  bool byte(uint8_t& out) {
    if (song.position >= end) return false;
    out = *song.position++;
    return true;
  }
  bool skip(uint32_t n) {
    // Position never passes end, so the difference is not negative, and comparing before moving
    // keeps a huge length from carrying the pointer out of the track.
    if (uint64_t(end - song.position) < n) return false;
    song.position += n;
    return true;
  }
  bool quantity(uint32_t& out) {
    // Seven bits come from each byte, high ones first, and a clear top bit marks the last byte:
    // 0x81 0x48 gives 1 * 128 + 72 = 200. A fourth byte that still announces another makes the
    // quantity invalid.
    out = 0;
    for (int i = 0; i < eMidiSong::MAX_QUANTITY_BYTES; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      out = out << 7 | (b & 0x7F);
      if (!(b & STATUS_BIT)) return true;
    }
    return false;
  }
};
}  // namespace

// ---- eRiff ----

bool eRiff::init(const uint8_t* data, uint32_t size) {
  m_data = m_cursor = data;
  m_size = size;
  if (size < RIFF_HEADER || memcmp(data, "RIFF", 4) != 0) return false;
  m_cursor += RIFF_HEADER;
  return true;
}

const uint8_t* eRiff::findChunk(const char* id, void* copyTo, uint32_t length) {
  return search(id, copyTo, length, false, true);
}

uint32_t eRiff::chunkSize(const uint8_t* header, bool bigEndian) {
  return bigEndian ? bigEndian32(header + 4) : littleEndian32(header + 4);
}

const uint8_t* eRiff::search(const char* id, void* copyTo, uint32_t length, bool bigEndian, bool descendLists) {
  // The cursor itself does not move, so chunks can be asked for in any order and each search
  // starts from the same place. Offsets are 64-bit, because a stored size close to 4 GB would wrap
  // a 32-bit sum and pass the bounds check.
  if (!m_cursor) return nullptr;
  const uint64_t remaining = uint64_t(m_data + m_size - m_cursor);
  uint64_t offset = 0;
  while (offset + CHUNK_HEADER <= remaining) {
    const uint8_t* header = m_cursor + offset;
    const uint32_t size = chunkSize(header, bigEndian);
    if (memcmp(header, id, 4) == 0) {
      if (offset + CHUNK_HEADER + size > remaining) return nullptr;
      if (copyTo) {
        if (length > size) return nullptr;
        memcpy(copyTo, header + CHUNK_HEADER, length);
      }
      return header + CHUNK_HEADER;
    }
    // For a list only its 12-byte header is skipped, so the search goes on with the chunks inside
    // it. Another chunk is skipped whole: one with 6 data bytes advances the offset by 14.
    offset += descendLists && memcmp(header, "LIST", 4) == 0 ? RIFF_HEADER : uint64_t(size) + CHUNK_HEADER;
  }
  return nullptr;
}

// ---- eMidiRiff ----

bool eMidiRiff::init(const uint8_t* data, uint32_t size) {
  // Null data is accepted, which is how freeFileData empties the reader; search then finds
  // nothing.
  m_data = m_cursor = data;
  m_size = size;
  return true;
}

const uint8_t* eMidiRiff::findChunk(const char* id, void* copyTo, uint32_t length) {
  return search(id, copyTo, length, true, false);
}

// ---- the song ----

eMidiSong::~eMidiSong() { freeFileData(); }

void eMidiSong::freeFileData() {
  eFS::freeBuffer(fileData);
  fileData = nullptr;
  // These point into the buffer just freed. With trackStart null, readMidiEvent reports the end of
  // the track instead of reading.
  position = trackStart = nullptr;
  trackLength = 0;
  reader.init(nullptr, 0);
}

int32_t openMidiData(eMidiSong& song, const uint8_t* data, uint32_t size) {
  if (!data) return MIDI_NO_DATA;
  song.reader.init(data, size);
  uint8_t header[HEADER_BYTES];
  if (!song.reader.findChunk("MThd", header, HEADER_BYTES)) return MIDI_CHUNK_MISSING;
  song.format = bigEndian16(header);
  song.trackCount = bigEndian16(header + 2);
  song.ticksPerQuarter = bigEndian16(header + 4);
  if (song.format != 0) return MIDI_NOT_FORMAT_0;
  const uint8_t* track = song.reader.findChunk("MTrk", nullptr, 0);
  if (!track) return MIDI_CHUNK_MISSING;
  song.position = song.trackStart = track;
  // findChunk returns the chunk's data, and the size field is the four bytes just before it.
  song.trackLength = bigEndian32(track - 4);
  song.clock = 0;
  song.truncated = false;
  return MIDI_OK;
}

int32_t openMidiFile(eMidiSong& song, const char* path) {
  song.freeFileData();
  int32_t size = 0;
  song.fileData = eFS::loadFile(path, &size, false);
  if (!song.fileData || size <= 0) return MIDI_NO_DATA;
  return openMidiData(song, song.fileData, uint32_t(size));
}

void rewindMidiTrack(eMidiSong& song) {
  song.position = song.trackStart;
  song.clock = 0;
  song.status = eMidiSong::START_STATUS;
  song.channel = 0;
  song.truncated = false;
}

bool readMidiEvent(eMidiSong& song, eMidiEvent& event) {
  if (!song.trackStart) return false;
  TrackReader in{song, song.trackStart + song.trackLength};
  if (song.position >= in.end) return false;
  event = eMidiEvent();
  uint32_t delta;
  // A delta time must be followed by at least one byte of its event, and the sum is tested in 64
  // bits so that the clock cannot wrap and break the time order.
  if (!in.quantity(delta) || uint64_t(song.clock) + delta > UINT32_MAX || song.position >= in.end) {
    song.truncated = true;
    return false;
  }
  song.clock += delta;
  event.time = song.clock;

  // The byte is only looked at here. Without the status bit it is the first data byte of an event
  // that reuses the last status, and must stay for the reads below: after 90 3C 64, a delta and 3E
  // 64 make a second note-on.
  const uint8_t lead = *song.position;
  if (lead & STATUS_BIT) {
    ++song.position;
    if (lead == SYSEX || lead == SYSEX_ESCAPE) {
      uint32_t length;
      song.status = 0;
      if (!in.quantity(length) || !in.skip(length)) return song.truncated = true, false;
      return true;
    }
    if (lead == META) {
      uint8_t metaType;
      uint32_t length;
      song.status = 0;
      if (!in.byte(metaType) || !in.quantity(length)) return song.truncated = true, false;
      const uint8_t* data = song.position;
      if (!in.skip(length)) return song.truncated = true, false;
      // A tempo needs its three bytes; a shorter one is no tempo.
      if (metaType == META_TEMPO && length >= TEMPO_BYTES) {
        event.type = eMidiEvent::TEMPO;
        // The bytes 07 A1 20 give 500000 microseconds, which is 120 quarter notes a minute.
        event.tempo = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
      }
      return true;
    }
    song.status = lead & 0xF0;
    song.channel = lead & 0x0F;
  }

  event.channel = song.channel;
  event.type = song.status;
  bool complete = true;
  switch (song.status) {
    case eMidiEvent::NOTE_OFF:
    case eMidiEvent::NOTE_ON:
    case eMidiEvent::PITCH_BEND:
      complete = in.byte(event.data1) && in.byte(event.data2);
      break;
    case eMidiEvent::KEY_PRESSURE:
      complete = in.skip(2);
      break;
    case eMidiEvent::CONTROLLER: {
      uint8_t number = 0, value = 0;
      complete = in.byte(number) && in.byte(value);
      // Volume and pan get the controller number as their type and the value in data1; the other
      // controllers are read past and marked for readMidiEvents to leave out.
      event.type = eMidiEvent::DROPPED;
      if (number == CONTROLLER_VOLUME || number == CONTROLLER_PAN) {
        event.type = number;
        event.data1 = value;
      } else if (number == CONTROLLER_ATTENUATION) {
        printf("Initial attanuation change /n\n");
      }
      break;
    }
    case eMidiEvent::PROGRAM:
      complete = in.byte(event.data1);
      break;
    case eMidiEvent::CHANNEL_PRESSURE:
      complete = in.skip(1);
      break;
    default:
      break;
  }
  if (!complete) song.truncated = true;
  return complete;
}

int32_t readMidiEvents(eMidiSong& song) {
  song.events = eArray<eMidiEvent>();
  song.next = 0;
  // The name must be set before this call. For the empty song the track is not decoded, and the
  // result is MIDI_OK with an empty list.
  if (!song.name.equals(eMidiSong::EMPTY_SONG)) {
    rewindMidiTrack(song);
    eMidiEvent event;
    while (readMidiEvent(song, event))
      if (event.type != eMidiEvent::DROPPED) song.events.append(event);
    // Events decoded before the break stay in the list.
    if (song.truncated) return MIDI_TRUNCATED;
  }
  return MIDI_OK;
}

int32_t loadMidiSong(eMidiSong& song, const char* path) {
  song.name = path;
  int32_t result = openMidiFile(song, path);
  if (result == MIDI_OK) result = readMidiEvents(song);
  song.freeFileData();
  return result;
}

const eMidiEvent* nextDueEvent(eMidiSong& song) {
  const int32_t count = song.events.count();
  // Of five events, numbers 0, 1 and 2 can be returned. One call gives one event at most, so a
  // caller repeats it until null to catch up. The pointer leads into the song's list and lasts
  // only as long as that list is unchanged.
  if (count <= 2 || song.next < 0 || song.next >= count - 2) return nullptr;
  const eMidiEvent& event = song.events[song.next];
  if (song.time < float(event.time)) return nullptr;
  ++song.next;
  return &event;
}
