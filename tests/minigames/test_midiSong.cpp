/*
 * Feeds hand-made bytes to the MIDI reader and checks the events, times and result codes that come
 * out. Reading goes in two steps, opening the data to find header and track, then decoding the
 * events; parse() joins them for songs in memory, while loadMidiSong is tried on real files.
 * Playback is tested by setting the song's clock by hand and asking for the next due event. The
 * RIFF chunk finder is covered at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MidiBytes.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "minigames/MidiSong.h"

using namespace midi;

namespace {
// An opening error is returned as it is and no events are read. Both steps finish while the
// caller's bytes are still alive, so passing a temporary string is fine.
int32_t parse(eMidiSong& song, const std::string& bytes) {
  const int32_t opened = openMidiData(song, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  return opened == MIDI_OK ? readMidiEvents(song) : opened;
}

// A temporary game directory that is removed with its contents when the object goes out of scope,
// so it must outlive the loads of a test.
struct Folder {
  std::string path;
  Folder() {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/midiTestsXXXXXX";
    path = mkdtemp(pattern);
    setGameDirectory((path + "/").c_str());
  }
  ~Folder() { std::filesystem::remove_all(path); }
  void write(const std::string& relative, const std::string& bytes) const {
    // Takes forward slashes, as the disk does, while the songs are loaded by names with
    // backslashes.
    const std::filesystem::path file = std::filesystem::path(path) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
};
}  // namespace

TEST(MidiSong, HeaderDivisionTempoAndDeltaTimes) {
  eMidiSong song;
  const std::string track = tempo(0, 500000) + noteOn(0x80, 9, 36, 100) + noteOn(0, 9, 38, 90) + endOfTrack();
  // 81 00 is 128 ticks; the division is stored as 01 E0.
  ASSERT_EQ(track.substr(7, 2), std::string("\x81\x00", 2));
  ASSERT_EQ(parse(song, file(track, 0x01E0)), MIDI_OK);
  EXPECT_EQ(song.ticksPerQuarter, 480);
  // Tempo, two notes and the end of the track, which also counts as an event. The second note has
  // delta 0 and so shares time 128.
  ASSERT_EQ(song.events.count(), 4);
  EXPECT_EQ(song.events[0].type, eMidiEvent::TEMPO);
  EXPECT_EQ(song.events[0].tempo, 500000u);
  EXPECT_EQ(song.events[1].time, 128u);
  EXPECT_EQ(song.events[2].time, 128u);
  EXPECT_EQ(song.events[3].type, eMidiEvent::OTHER);
}

TEST(MidiSong, ChannelEventsAndRunningStatus) {
  eMidiSong song;
  // Lengths are given explicitly because the pieces hold zero bytes, at which a plain literal
  // would stop.
  const std::string track =
      std::string("\x00\x93\x30\x40", 4) +  // note on, channel 3
      std::string("\x10\x31\x00", 3) +      // running status: a second note on, velocity 0
      std::string("\x00\xB3\x07\x64", 4) +  // volume 100
      std::string("\x00\xB3\x40\x7F", 4) +  // sustain: dropped
      std::string("\x00\xB3\x0A\x20", 4) +  // pan
      std::string("\x00\xC2\x05", 3) +      // program 5
      std::string("\x00\xE1\x01\x40", 4) +  // pitch bend
      std::string("\x00\xA1\x30\x10", 4) +  // key pressure: no data kept
      std::string("\x00\xD1\x22", 3) +      // channel pressure
      std::string("\x00\xF0\x02\x7E\xF7", 5) + endOfTrack();
  ASSERT_EQ(parse(song, file(track)), MIDI_OK);
  struct Expected {
    uint32_t time;
    uint8_t channel, type, data1, data2;
  };
  // Ten entries for eleven events, as the sustain is dropped. Volume and pan carry their
  // controller number, 7 and 10, as the type and their value in data1. The first delta of 0x10
  // puts everything after the first note at time 16; the last two entries are the sysex and the
  // end of the track.
  const Expected expected[] = {{0, 3, 0x90, 0x30, 0x40}, {16, 3, 0x90, 0x31, 0}, {16, 3, 7, 100, 0},
                               {16, 3, 10, 0x20, 0},     {16, 2, 0xC0, 5, 0},    {16, 1, 0xE0, 1, 0x40},
                               {16, 1, 0xA0, 0, 0},      {16, 1, 0xD0, 0, 0},    {16, 0, 0, 0, 0},
                               {16, 0, 0, 0, 0}};
  ASSERT_EQ(song.events.count(), int(std::size(expected)));
  for (int i = 0; i < song.events.count(); ++i) {
    SCOPED_TRACE(i);
    const eMidiEvent& e = song.events[i];
    EXPECT_EQ(e.time, expected[i].time);
    EXPECT_EQ(e.channel, expected[i].channel);
    EXPECT_EQ(e.type, expected[i].type);
    EXPECT_EQ(e.data1, expected[i].data1);
    EXPECT_EQ(e.data2, expected[i].data2);
  }
}

// A chunk that is absent, too short or larger than the data gives the same code. The huge track
// size probes the arithmetic: the track's data starts at byte 22, and 22 + 0xFFFFFFF0 wraps to 6
// in 32 bits, which would look like a valid end.
TEST(MidiSong, FormatsAndMissingChunks) {
  const std::string track = noteOn(0, 0, 60, 100) + endOfTrack();
  const struct {
    const char* what;
    std::string bytes;
    int32_t code;
  } cases[] = {
      {"format 1", file(track, 480, 1), MIDI_NOT_FORMAT_0},
      {"no track", header(0, 480), MIDI_CHUNK_MISSING},
      {"no header", chunk("MTrk", track), MIDI_CHUNK_MISSING},
      {"short header", chunk("MThd", be16(0) + be16(1)) + chunk("MTrk", track), MIDI_CHUNK_MISSING},
      {"track size past the end", header(0, 480) + "MTrk" + be32(0xFFFFFFF0u) + track, MIDI_CHUNK_MISSING},
      {"other chunks first", chunk("XFIH", "abc") + header(0, 480) + chunk("JUNK", "") + chunk("MTrk", track), MIDI_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eMidiSong song;
    EXPECT_EQ(parse(song, c.bytes), c.code);
  }
  eMidiSong none;
  EXPECT_EQ(openMidiData(none, nullptr, 0), MIDI_NO_DATA);
}

// Every read stays inside the track: an event, a length or a delta that runs past it refuses the song.
TEST(MidiSong, ReadsPastTheTrackRefuseTheSong) {
  // The five-byte delta has all its bytes present and is refused for its length alone. In the
  // clock case seventeen deltas of 0x0FFFFFFF add up: sixteen reach 0xFFFFFFF0, and the next one
  // passes 32 bits. Its later notes use running status, so they are two bytes each.
  const struct {
    const char* what;
    std::string track;
  } cases[] = {
      {"note without its velocity", std::string("\x00\x90\x30", 3)},
      {"delta without an event", noteOn(0, 0, 60, 1) + std::string("\x81\x00", 2)},
      {"unended delta", std::string("\x80\x80", 2)},
      {"five-byte delta", std::string("\x81\x81\x81\x81\x01\x90\x30\x40", 8)},
      {"sysex longer than the track", std::string("\x00\xF0\x7F\x01", 4)},
      {"meta longer than the track", std::string("\x00\xFF\x01\x40hello", 9)},
      {"meta without its type", std::string("\x00\xFF", 2)},
      {"clock overflow", vlq(0x0FFFFFFF) + std::string("\x90\x30\x40", 3) + vlq(0x0FFFFFFF) + "\x31\x40" +
                             vlq(0x0FFFFFFF) + "\x32\x40" + vlq(0x0FFFFFFF) + "\x33\x40" + vlq(0x0FFFFFFF) + "\x34\x40" +
                             vlq(0x0FFFFFFF) + "\x35\x40" + vlq(0x0FFFFFFF) + "\x36\x40" + vlq(0x0FFFFFFF) + "\x37\x40" +
                             vlq(0x0FFFFFFF) + "\x38\x40" + vlq(0x0FFFFFFF) + "\x39\x40" + vlq(0x0FFFFFFF) + "\x3A\x40" +
                             vlq(0x0FFFFFFF) + "\x3B\x40" + vlq(0x0FFFFFFF) + "\x3C\x40" + vlq(0x0FFFFFFF) + "\x3D\x40" +
                             vlq(0x0FFFFFFF) + "\x3E\x40" + vlq(0x0FFFFFFF) + "\x3F\x40" + vlq(0x0FFFFFFF) + "\x40\x40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eMidiSong song;
    EXPECT_EQ(parse(song, file(c.track)), MIDI_TRUNCATED);
  }
  // A tempo of fewer than three bytes is no tempo, but the song reads on.
  eMidiSong shortTempo;
  ASSERT_EQ(parse(shortTempo, file(std::string("\x00\xFF\x51\x02\x07\xA1", 6) + endOfTrack())), MIDI_OK);
  EXPECT_EQ(shortTempo.events[0].type, eMidiEvent::OTHER);
}

// The notes fall at 10, 20, 30 and 40, and the end of the track at 40 too. An event is due when
// its time equals the clock, so 20 releases two. At 1000 the note at 30 still comes, but 63 and
// the end are held back.
TEST(MidiSong, HandsOutDueEventsButNeverTheLastTwo) {
  eMidiSong song;
  ASSERT_EQ(parse(song, file(noteOn(10, 0, 60, 1) + noteOn(10, 0, 61, 1) + noteOn(10, 0, 62, 1) +
                             noteOn(10, 0, 63, 1) + endOfTrack())),
            MIDI_OK);
  ASSERT_EQ(song.events.count(), 5);
  song.time = 9;
  EXPECT_EQ(nextDueEvent(song), nullptr);
  song.time = 20;
  EXPECT_EQ(nextDueEvent(song)->data1, 60);
  EXPECT_EQ(nextDueEvent(song)->data1, 61);
  EXPECT_EQ(nextDueEvent(song), nullptr);
  song.time = 1000;
  EXPECT_EQ(nextDueEvent(song)->data1, 62);
  EXPECT_EQ(nextDueEvent(song), nullptr);  // the last two stay

  // The rule goes by position, not by time: of three events that are all due at once, one is
  // handed out.
  eMidiSong three;
  ASSERT_EQ(parse(three, file(noteOn(0, 0, 60, 1) + noteOn(0, 0, 61, 1) + endOfTrack())), MIDI_OK);
  three.time = 1000;
  EXPECT_EQ(nextDueEvent(three)->data1, 60);
  EXPECT_EQ(nextDueEvent(three), nullptr);
}

TEST(MidiSong, LoadsFromTheFileSystem) {
  Folder folder;
  const std::string bytes = file(noteOn(0, 0, 60, 1) + noteOn(5, 0, 61, 1) + endOfTrack());
  folder.write("music/song.mid", bytes);
  folder.write("music/empty.mid", bytes);
  eMidiSong song;
  ASSERT_EQ(loadMidiSong(song, "music\\song.mid"), MIDI_OK);
  EXPECT_EQ(song.events.count(), 3);
  EXPECT_STREQ(song.name.c_str(), "music\\song.mid");
  EXPECT_EQ(song.fileData, nullptr);  // freed once read
  // With the file data released there is nothing left to decode, so a further read reports false
  // instead of touching freed bytes.
  EXPECT_FALSE(readMidiEvent(song, song.events[0]));

  eMidiSong empty;
  ASSERT_EQ(loadMidiSong(empty, eMidiSong::EMPTY_SONG), MIDI_OK);
  EXPECT_EQ(empty.events.count(), 0);
  empty.time = 100;
  // A song with fewer events than the two held back must still answer null.
  EXPECT_EQ(nextDueEvent(empty), nullptr);

  eMidiSong missing;
  // A missing file is raised as an exception, unlike a malformed song, which comes back as a
  // result code.
  EXPECT_THROW(loadMidiSong(missing, "music\\none.mid"), eFileNotFoundException);
}

TEST(MidiSong, RiffChunksAreFoundInsideLists) {
  // RIFF sizes are little-endian, so the big-endian helpers for MIDI do not serve here.
  const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The list's size of 16 covers its type INFO (4), the inner chunk's name and size (8) and its
  // data (4). The data chunk follows outside the list, so the search has to go into the list and
  // come out again.
  const std::string body = "WAVE" + std::string("LIST") + le32(16) + "INFO" + "fmt " + le32(4) + "abcd" + "data" +
                           le32(2) + "xy";
  const std::string bytes = "RIFF" + le32(uint32_t(body.size())) + body;
  eRiff riff;
  EXPECT_TRUE(riff.init(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
  char copy[4] = {};
  const uint8_t* fmt = riff.findChunk("fmt ", copy, 4);
  ASSERT_NE(fmt, nullptr);
  EXPECT_EQ(std::string(copy, 4), "abcd");
  // The last argument is the number of bytes wanted: a chunk that holds fewer counts as not found,
  // while null with 0 merely asks whether it exists.
  EXPECT_EQ(riff.findChunk("data", copy, 3), nullptr);  // holds two bytes
  EXPECT_NE(riff.findChunk("data", nullptr, 0), nullptr);
  EXPECT_EQ(riff.findChunk("none", nullptr, 0), nullptr);
  EXPECT_FALSE(riff.init(reinterpret_cast<const uint8_t*>("RIF"), 3));
}
