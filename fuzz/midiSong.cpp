// Reads arbitrary bytes as a music box's MIDI song, from memory and through the file layer, and hands its events
// out as the song's clock runs past them. No read may leave the data; a song that loads has its events in time
// order and none of the dropped kind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "minigames/MidiSong.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("midiSong");
constexpr const char* SONG_FILE = "music/MusicGamesScore/fuzz1.mid";

void check(eMidiSong& song) {
  for (int i = 0; i < song.events.count(); ++i) {
    if (song.events[i].type == eMidiEvent::DROPPED) abort();
    if (i > 0 && song.events[i].time < song.events[i - 1].time) abort();
  }
  song.time = 4294967296.0f;
  int handed = 0;
  while (nextDueEvent(song)) ++handed;
  if (song.events.count() > 2 && handed != song.events.count() - 2) abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eMidiSong memory;
  if (openMidiData(memory, data, uint32_t(size)) == MIDI_OK && readMidiEvents(memory) == MIDI_OK) check(memory);
  s_folder.write(SONG_FILE, data, size);
  try {
    eMidiSong song;
    if (loadMidiSong(song, SONG_FILE) == MIDI_OK) check(song);
  } catch (const eException&) {
  }
  return 0;
}
