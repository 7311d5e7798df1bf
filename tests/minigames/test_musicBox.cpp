/*
 * Plays short MIDI songs built in memory through the music box gadgets and checks how presses are
 * judged, scored and reported. The fixture begins a box with two bars and a player that records
 * messages; song then loads a track, restarts the box and starts the game. From there step
 * advances the song by one update, runTo repeats step, and press feeds the key table that the box
 * reads. Results come back as recorded messages, recorded notes, bar symbols and the score kept by
 * the UI manager. The stroke detector, the note names and the loading of a song file are tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MidiBytes.h"
#include "core/io/Paths.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/script/runtime/Actor.h"
#include "minigames/MusicBox.h"
#include "minigames/MusicBoxPiano.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"
#include "ui/hudfx/MusicBoxBar.h"

using namespace midi;

namespace {
// An actor that keeps the names of the messages it receives.
struct Player : Actor {
  std::vector<std::string> heard;
  int receiveMsg(eMsg* msg) override {
    heard.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  // Matches whole names, so a test can tell one report of a hit from a report repeated on later
  // frames.
  int count(const std::string& name) const { return int(std::count(heard.begin(), heard.end(), name)); }
};

// Replaces the box's playNote and does not call the base, so notes are only listed. A test of what
// playNote itself does needs a plain box, as in AHitSoundsWithTwoEchoes.
template <typename Box>
struct Recording : Box {
  std::vector<int> played;
  void playNote(const eMidiEvent& ev) override { played.push_back(ev.data1); }
};

// Works only after eLogf_SetThrowExceptions(true), which turns a fatal error into an exception.
// Without an error it returns a text that holds none of the expected words, so the find in the
// caller fails the test.
std::string fatalText(const std::function<void()>& f) {
  try {
    f();
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}

// The song's bytes in the box, as begin would have loaded them.
void load(eMusicBox& box, const std::string& bytes) {
  // A failed ASSERT here leaves load only; the calling test goes on, with the failure recorded.
  ASSERT_EQ(openMidiData(box.song(), reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())), MIDI_OK);
  ASSERT_EQ(readMidiEvents(box.song()), MIDI_OK);
}

// A tempo of this many microseconds a quarter note at 480 ticks gives 8 ticks a frame.
constexpr uint32_t EIGHT_TICKS_A_FRAME = 2000000;
// Indices into keyDownTable. In these tests the left arrow strikes lane 1 and the right arrow lane
// 2.
constexpr int LEFT_ARROW = 203, RIGHT_ARROW = 205;

// One fixture serves the drum, piano and banjo boxes; the Box parameter picks which update and
// classifyNote run.
template <typename Box = Recording<eMusicBox>>
struct BoxTest : testing::Test {
  eRefPtr<Player> player{new Player};
  eRefPtr<eMusicBoxBar> bar{new eMusicBoxBar};
  eRefPtr<eMusicBoxBar> bar2{new eMusicBoxBar};
  eRefPtr<Box> box{new Box};
  eAnimate frame;

  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    // The key table is global, so it is cleared before and after each test; a key left down would
    // strike in the next one.
    memset(keyDownTable, 0, sizeof keyDownTable);
    box->m_musicBoxBarGadget = bar.get();
    box->m_musicBoxBarGadget2 = bar2.get();
    // The qualified call runs only the base gadget's begin and passes over the box's own, which
    // would load a song file. The bars are set by hand above for the same reason.
    box->Gadget::begin(player.get(), nullptr);
  }
  void TearDown() override { memset(keyDownTable, 0, sizeof keyDownTable); }
  // Notes at the times, on the drum key, after a tempo; two events close the song, as they are never handed out.
  void song(const std::vector<std::pair<uint32_t, int>>& notes, uint32_t tempoValue = EIGHT_TICKS_A_FRAME,
            int channel = 9) {
    std::string track = tempo(0, tempoValue);
    uint32_t at = 0;
    // MIDI stores the time since the previous event: notes at 401 and 801 are written with 401 and
    // 400. The times must not decrease, as the unsigned difference would wrap.
    for (auto [time, key] : notes) {
      track += noteOn(time - at, channel, key, 100);
      at = time;
    }
    track += noteOn(100000, 0, 1, 0) + endOfTrack();
    load(*box, file(track));
    // The song has to be in the box before restart, and startGame comes last.
    box->restart();
    box->startGame();
  }
  void step(float dt = 1) {
    frame.setLastDelta(dt);
    box->update(&frame);
  }
  // Runs frames until the song's time reaches the time.
  void runTo(float time) {
    // Time starts at 1 and grows by 8 a frame at the default tempo, so runTo(801) stops exactly at
    // 801 and runTo(900) at 905. The guard ends the loop when a finished game no longer moves its
    // time.
    for (int guard = 0; box->song().time < time && guard < 100000; ++guard) step();
  }
  // A frame with the key down, then one with it up.
  void press(int key) {
    // The two frames move the song on by 16 ticks at the default tempo, so a press changes the
    // time that later steps start from.
    keyDownTable[key] = 0x80;
    step();
    keyDownTable[key] = 0;
    step();
  }
  float score() const { return theUIManager().getCountFor(box->m_puScoreIndex, player.get()); }
};
using MusicBox = BoxTest<>;
}  // namespace

TEST_F(MusicBox, StartsSafeAndTakesItsPaceFromTheTempo) {
  eRefPtr<eMusicBox> fresh(new eMusicBox);
  EXPECT_EQ(fresh->playerCount(), 1);
  EXPECT_TRUE(fresh->finished());
  EXPECT_EQ(fresh->rate(), 0);

  // The closing note-on of velocity 0 that song appends is not counted, so numNotes is 1. Key 38
  // is lane 1, which is the symbol's type.
  song({{960, 38}}, 500000);
  step();
  EXPECT_FLOAT_EQ(box->ticksPerFrame(), 32);  // 33333.332 × 480 / 500000
  EXPECT_FLOAT_EQ(box->song().time, 1 + 32);
  EXPECT_EQ(box->numNotes(), 1);
  ASSERT_EQ(bar->symbols().count(), 1);
  EXPECT_EQ(bar->symbols()[0].type, 1);
}

// With 8 ticks a frame the window is 8 × 300 / 33 ≈ 72.7 ticks: presses ahead of their note hit within it.
TEST_F(MusicBox, EarlyPressesHitWithinTheWindow) {
  const struct {
    uint32_t noteAt;
    bool hits;
  } cases[] = {{871, true}, {874, false}};  // pressed at 801: 70 and 73 ticks early
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noteAt);
    player->heard.clear();
    // Loading again must also clear the score: the second case expects 0 after the first one
    // scored 10.
    song({{c.noteAt, 38}});
    runTo(801);
    ASSERT_FLOAT_EQ(box->song().time, 801);
    press(LEFT_ARROW);
    // Frames run to about 100 ticks past the note, and no miss is expected by then even for the
    // press that came too early.
    runTo(float(c.noteAt) + 100);
    EXPECT_EQ(player->count("hitted"), c.hits ? 1 : 0);
    EXPECT_EQ(player->count("leftHand"), c.hits ? 1 : 0);
    EXPECT_EQ(player->count("missed"), 0);
    EXPECT_EQ(score(), c.hits ? 10 : 0);  // 100 − 70 × 100 / 72.7 + 7 = 10.7
  }
}

TEST_F(MusicBox, APressCloseToItsNoteIsPerfect) {
  song({{805, 38}, {1205, 36}});
  runTo(801);
  press(LEFT_ARROW);  // 4 ticks early: within 7 % of the window
  runTo(900);
  EXPECT_EQ(player->count("perfect"), 1);
  EXPECT_EQ(box->rate(), eMusicBox::PERFECT);
  EXPECT_EQ(bar->rating(), eMusicBoxBar::RATE_PERFECT);
  EXPECT_EQ(score(), 100);
  EXPECT_EQ(bar->symbols()[0].visible, 0);

  // Two presses before the next hit halve it.
  runTo(1193);
  // The first press comes at 1193, 12 ticks early, and the second at 1209, 4 ticks late. The score
  // grows by 50, half of a perfect 100, so the later press is the one judged.
  press(RIGHT_ARROW);
  keyDownTable[RIGHT_ARROW] = 0x80;  // the same lane again is taken and moves the press time
  step();
  keyDownTable[RIGHT_ARROW] = 0;
  runTo(1300);
  EXPECT_EQ(player->count("perfect"), 1);
  EXPECT_EQ(box->rate(), 1);  // 100 / 2 / 40
  EXPECT_EQ(score(), 150);
}

TEST_F(MusicBox, MissesResetTheComboAndKeepThePresses) {
  song({{401, 38}, {801, 38}});
  runTo(1100);
  EXPECT_EQ(player->count("missed"), 2);
  EXPECT_EQ(player->count("hitted"), 0);
  EXPECT_EQ(box->player(0).combo, 0);

  // Target and press are given the same song time by hand, which makes a hit with no distance
  // without playing a note up to it.
  eMusicBoxPlayer& p = box->player(0);
  p.combo = 89.5f;
  p.pressCount = 0;
  p.targetLane = 1;
  p.targetTime = box->song().time;
  box->registerPress(p, 1, box->song().time);
  box->judgePlayer(p);
  EXPECT_FLOAT_EQ(p.combo, 90);
  step();
  EXPECT_FLOAT_EQ(p.multiplier, 10);
}

TEST_F(MusicBox, PressesOnAnotherLaneWaitForTheLockout) {
  // The only note lies far ahead, so no target comes due while the presses are registered by hand.
  song({{5000, 38}});
  eMusicBoxPlayer& p = box->player(0);
  step();
  p.rateTicks = 8;
  box->registerPress(p, 1, 100);
  box->registerPress(p, 2, 200);  // (200 − 100) × 8 / 30 = 26.7 is within the lockout of 60
  EXPECT_EQ(p.pressedLane, 1);
  EXPECT_FLOAT_EQ(p.pressTime, 100);
  box->registerPress(p, 1, 150);
  EXPECT_FLOAT_EQ(p.pressTime, 150);
  // The refused press on lane 2 is not counted; the two on lane 1 are.
  EXPECT_EQ(p.pressCount, 2);
  // The lockout runs from the last accepted press: (500 − 150) × 8 / 30 = 93.3, which is over 60.
  box->registerPress(p, 2, 500);  // 93.3 later: accepted
  EXPECT_EQ(p.pressedLane, 2);
  EXPECT_FLOAT_EQ(bar->handPulse(2), eMusicBoxBar::PULSE_PEAK);
}

TEST_F(MusicBox, ANoteDueWhileAnotherIsPendingReplacesIt) {
  song({{401, 38}, {430, 36}});
  runTo(440);
  // Key 36 at 430 has taken the place of key 38 at 401. The replaced note sends no miss, so the
  // total below is 1 and not 2.
  EXPECT_EQ(box->player(0).targetLane, 2);
  runTo(1000);
  EXPECT_EQ(player->count("missed"), 1);
}

TEST_F(MusicBox, TheEndTimeFinishesTheGame) {
  song({{401, 38}});
  box->setEndTime(200);
  // The time never reaches 300 once the game has ended at 200, so this run ends through the guard
  // of runTo.
  runTo(300);
  EXPECT_EQ(player->count("gameFinished"), 1);
  EXPECT_TRUE(box->finished());
  const float stopped = box->song().time;
  step();
  EXPECT_FLOAT_EQ(box->song().time, stopped);
}

TEST_F(MusicBox, TheSecondPlayersNotesSoundInASinglePlayerGame) {
  song({{401, 63}, {801, 64}});
  // Keys 63 and 64 belong to the second player. Forced to play, they sound without a press and
  // their symbols go to the second bar.
  box->forceSecondPlayerToPlay(true);
  runTo(1000);
  EXPECT_EQ(box->played, (std::vector<int>{63, 64}));
  EXPECT_EQ(player->count("missed"), 0);  // never judged
  EXPECT_EQ(bar2->symbols().count(), 2);
  EXPECT_EQ(bar->symbols().count(), 0);
}

TEST_F(MusicBox, DrumKeysMapToLanesAndPlayers) {
  // The low bits of a code are the lane, 1 to 4, and 0x80 marks the second player: key 64 gives
  // 0x82, lane 2 of that player. Key 37 has no lane and gives -1.
  const std::pair<int, int32_t> keys[] = {{36, 2},    {38, 1},    {40, 1},    {49, 3},    {47, 4},
                                          {63, 0x81}, {64, 0x82}, {72, 0x83}, {50, 0x84}, {56, 0x84},
                                          {37, -1}};
  for (auto [key, code] : keys) {
    eMidiEvent ev;
    ev.type = eMidiEvent::NOTE_ON;
    ev.channel = 9;
    ev.data1 = uint8_t(key);
    ev.data2 = 100;
    EXPECT_EQ(box->classifyNote(ev), code) << key;
  }
  eMidiEvent quiet;
  quiet.type = eMidiEvent::NOTE_ON;
  quiet.channel = 9;
  quiet.data1 = 36;
  EXPECT_EQ(box->classifyNote(quiet), -1);
}

TEST_F(MusicBox, ResetChecksItsBars) {
  load(*box, file(noteOn(0, 9, 36, 100) + endOfTrack()));
  box->m_musicBoxBarGadget = nullptr;
  // The expected text says _musicBoxGadget, which differs from the name of the field, so a search
  // for the field's name does not find this message.
  EXPECT_NE(fatalText([&] { box->resetGame(); }).find("_musicBoxGadget not defined"), std::string::npos);
}

// The third argument is the frames passed. After the stroke 1 + 0.5 + 0.25 = 1.75 frames go by,
// still under the cooldown of 2; one more makes 2.75, and the fall to −4 counts.
TEST(MusicBoxDetector, AFallBelowTheAverageIsOneStroke) {
  eMusicBoxDetector d;
  d.reset(0);
  EXPECT_FALSE(d.feed(0, 1, 1));
  EXPECT_TRUE(d.feed(-3, 1, 1));     // below 0 − 0.5 − 0.5
  EXPECT_FALSE(d.feed(-3, 1, 1));    // still armed
  EXPECT_FALSE(d.feed(1, 1, 0.5f));  // back above the average: disarmed
  EXPECT_FALSE(d.feed(-3, 1, 0.25f));  // armed again within the cooldown of 2 frames
  EXPECT_FALSE(d.feed(1, 1, 1));
  EXPECT_TRUE(d.feed(-4, 1, 1));
}

TEST(MusicBoxNotes, NamesOfKeys) {
  eLogf_SetThrowExceptions(true);
  // The octave is (key − 48) / 12 and stops at 4: key 97 is 49 above, so octave 4 and Cis, while
  // 110 is 62 above and would be octave 5. H is the German name of B.
  const std::pair<int, const char*> names[] = {{48, "C_0.wav"}, {60, "C_1.wav"}, {61, "Cis_1.wav"}, {71, "H_1.wav"},
                                               {97, "Cis_4.wav"}, {110, "D_4.wav"}};
  for (auto [key, name] : names) EXPECT_STREQ(noteName(key).c_str(), name) << key;
  EXPECT_NE(fatalText([] { noteName(47); }).find("MIDI key 47"), std::string::npos);
}

namespace {
using PianoBox = BoxTest<Recording<eMusicBoxPiano>>;
using BanjoBox = BoxTest<Recording<eMusicBoxBanjo>>;

eMidiEvent note(int channel, int velocity = 100) {
  eMidiEvent ev;
  ev.type = eMidiEvent::NOTE_ON;
  ev.channel = uint8_t(channel);
  ev.data1 = 60;
  ev.data2 = uint8_t(velocity);
  return ev;
}
}  // namespace

TEST_F(PianoBox, ChannelsAreHandsAndArrowsStrikeThem) {
  // Indexed by channel: 0 and 1 are lanes 2 and 1 of the first player, 2 and 3 the same lanes of
  // the second, and 4 is no hand.
  const int32_t codes[] = {2, 1, 0x82, 0x81, -1};
  for (int channel = 0; channel < 5; ++channel) EXPECT_EQ(box->classifyNote(note(channel)), codes[channel]);
  EXPECT_EQ(box->classifyNote(note(0, 0)), -1);

  song({{401, 60}}, EIGHT_TICKS_A_FRAME, 1);
  // 393 is 1 + 49 × 8, one frame before the note at 401. The song is on channel 1, which is lane
  // 1, the left arrow's.
  runTo(393);
  press(LEFT_ARROW);
  runTo(600);
  EXPECT_EQ(player->count("leftHand"), 1);
  EXPECT_EQ(box->played, std::vector<int>{60});
}

TEST_F(BanjoBox, FretsPickTheLaneOfAStrum) {
  EXPECT_EQ(box->classifyNote(note(6)), 7);  // a lane no strum reaches
  song({{5000, 60}});
  eMusicBoxPlayer& p = box->player(0);
  const struct {
    std::vector<int> frets;
    int32_t lane;
  } cases[] = {{{30, 32}, 3}, {{32}, 2}, {{30}, 1}, {{}, 4}};
  // Key 30 adds 1 and key 32 adds 2, so both give lane 3; a strum with no fret is lane 4.
  for (const auto& c : cases) {
    // Without this the lane of the round before would still be set, and a press on another lane so
    // soon could fall in the lockout.
    p.pressedLane = 0;
    for (int k : c.frets) keyDownTable[k] = 0x80;
    press(eMusicBoxBanjo::STRUM_KEY);
    for (int k : c.frets) keyDownTable[k] = 0;
    EXPECT_EQ(p.pressedLane, c.lane);
  }
  // A held strum key strikes once.
  p.pressedLane = 0;
  // The presses of the rounds above are still counted, so the test compares with the count before.
  const int before = p.pressCount;
  keyDownTable[eMusicBoxBanjo::STRUM_KEY] = 0x80;
  step();
  step();
  keyDownTable[eMusicBoxBanjo::STRUM_KEY] = 0;
  EXPECT_EQ(p.pressCount, before + 1);
}

TEST_F(BanjoBox, AHitSoundsWithTwoEchoes) {
  // A plain banjo, since the fixture's box only records its notes and would make no echoes.
  eRefPtr<eMusicBoxBanjo> banjo(new eMusicBoxBanjo);
  banjo->playNote(note(0));
  EXPECT_EQ(banjo->lastKey(), 60);
  EXPECT_EQ(banjo->echoCount(), 2);
  eAnimate frame;
  frame.setLastDelta(1);
  banjo->update(&frame);
  EXPECT_EQ(banjo->echoCount(), 2);
  // The first echo goes on the second frame and the other by the fourth.
  banjo->update(&frame);
  EXPECT_EQ(banjo->echoCount(), 1);
  banjo->update(&frame);
  banjo->update(&frame);
  EXPECT_EQ(banjo->echoCount(), 0);
}

TEST(MusicBoxSongs, BeginLoadsTheChosenFile) {
  eLogf_SetThrowExceptions(true);
  // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
  char pattern[] = "/tmp/musicBoxTestsXXXXXX";
  const std::string root = mkdtemp(pattern);
  setGameDirectory((root + "/").c_str());
  const std::string bytes = file(noteOn(0, 9, 36, 100) + noteOn(10, 9, 38, 100) + endOfTrack());
  std::filesystem::create_directories(root + "/music/MusicGamesScore");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // begin reads it.
  std::ofstream(root + "/music/MusicGamesScore/test3.mid", std::ios::binary) << bytes;
  eRefPtr<Actor> owner(new Actor);
  // The stored choice counts from 0 and the file names from 1: choice 2 opens test3.mid, and
  // choice 3 asks for a file that was not written.
  theGame().setPersistentFloat(eMusicBox::SONG_CHOICE_CELL, 2);
  eRefPtr<eMusicBox> box(new eMusicBox);
  box->begin(owner.get(), nullptr);
  EXPECT_STREQ(box->song().name.c_str(), "music\\MusicGamesScore\\test3.mid");
  // The end of the track is an event too, beside the two notes.
  EXPECT_EQ(box->song().events.count(), 3);

  theGame().setPersistentFloat(eMusicBox::SONG_CHOICE_CELL, 3);
  eRefPtr<eMusicBox> none(new eMusicBox);
  EXPECT_NE(fatalText([&] { none->begin(owner.get(), nullptr); }).find("Cant load midi file"), std::string::npos);
  // The choice lives in the global game object and would carry over to later tests.
  theGame().setPersistentFloat(eMusicBox::SONG_CHOICE_CELL, 0);
  std::filesystem::remove_all(root);
}
