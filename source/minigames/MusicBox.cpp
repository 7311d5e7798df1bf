/*
 * Runs a rhythm game in which one or two players strike lanes, by swinging the hand devices or
 * pressing keys, in time with the drum notes of a MIDI song. begin loads the chosen song, restart
 * fixes the number of players, and resetGame puts song, detectors, bars and scores back and leaves
 * the game stopped. While it runs, update records strokes as each player's press, turns due song
 * events into target notes, and judges press against target before it moves song time and bars on
 * together. The level script learns the outcome through events and reads details through the
 * native methods.
 */
#include "minigames/MusicBox.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/io/FS.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/script/runtime/Actor.h"
#include "minigames/MinigamePlayers.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"
#include "ui/hudfx/MusicBoxBar.h"

E_IMPLEMENT_TABLE_CLASS(eMusicBox, eMusicBox, &eMusicBox::classHandler)

namespace {
constexpr const char* SONG_NAME = "music\\MusicGamesScore\\%s%d.mid";
constexpr const char* DUEL_SONG_NAME = "music\\MusicGamesScore\\%s%dmp.mid";
constexpr const char* SEPARATOR_LINE = " =================================================== ";
constexpr float NOTE_RATE_SCALE = 30;

// Detectors by lane: lane 1 reads the left-hand device's z, 2 the right-hand z, 3 the right-hand x, 4 the
// left-hand x.
constexpr int DETECTOR_OF_LANE[eMusicBoxPlayer::LANES] = {3, 1, 0, 2};

const char* midiResultText(int32_t code) {
  switch (code) {
    case MIDI_NOT_FORMAT_0: return "not a format-0 file";
    case MIDI_CHUNK_MISSING: return "a chunk is missing or runs past the end";
    case MIDI_NO_DATA: return "no data";
    case MIDI_TRUNCATED: return "an event runs past the end of the track";
    default: return "no song of that number";
  }
}

// The cast is unchecked: the natives are registered under eMusicBox's own type info, so the object
// has to be one.
eMusicBox* box(eObject* o) { return static_cast<eMusicBox*>(o); }

// Natives of void methods still owe a cell, hence the comma that runs the method and then yields
// 0.
ScriptCell nativeResetGame(eObject* o, ScriptCell) { return box(o)->resetGame(), 0; }
ScriptCell nativeStartGame(eObject* o, ScriptCell) { return box(o)->startGame(), 0; }
ScriptCell nativeGetScore(eObject* o, ScriptCell) { return cellFromInt(box(o)->getScore()); }
ScriptCell nativeGetRate(eObject* o, ScriptCell) { return cellFromInt(box(o)->rate()); }
ScriptCell nativeGetPlayedNotePlayer(eObject* o, ScriptCell) { return cellFromInt(box(o)->playedNotePlayer()); }
ScriptCell nativeSetEndTime(eObject* o, ScriptCell v) { return box(o)->setEndTime(cellToFloat(v)), 0; }
ScriptCell nativeForceSecondPlayerToPlay(eObject* o, ScriptCell v) {
  return box(o)->forceSecondPlayerToPlay(cellToInt(v) != 0), 0;
}
ScriptCell nativeGetNumNotes(eObject* o, ScriptCell) { return cellFromInt(box(o)->numNotes()); }
ScriptCell nativeGetScoreForPlayer(eObject* o, ScriptCell v) {
  return cellFromInt(box(o)->getScoreForPlayer(cellToInt(v) != 0));
}
}  // namespace

// ---- eMusicBoxDetector ----

void eMusicBoxDetector::reset(float value) {
  // Filling the whole window with one reading makes the average equal to it, so samples from
  // before the reset can't shift the threshold.
  for (float& s : samples) s = value;
  average = value;
  index = 0;
  armed = 0;
  baseline = BASELINE_AT_RESET;
  runningMin = MIN_AT_RESET;
  cooldown = 0;
}

bool eMusicBoxDetector::feed(float value, float sensitivity, float dt) {
  samples[index] = value;
  index = (index + 1) % SAMPLES;
  float sum = 0;
  for (float s : samples) sum += s;
  average = sum / SAMPLES;
  if (value < runningMin) runningMin = value;
  // A stroke is a dip below the recent average. A larger sensitivity lowers the threshold and so
  // asks for a deeper dip: with average 1 and baseline 0, a sensitivity of 1 gives 0.5 and one of
  // 4 gives -1.
  const float threshold = average - sensitivity * 0.5f + baseline * 0.25f;
  // Clamped to exactly 0, which the equality test below relies on.
  cooldown = std::fmax(cooldown - dt, 0.0f);
  if (value < threshold && armed == 0) {
    // Set means that this dip has been taken; it is cleared once the reading is back at the
    // average, so one swing counts once. A dip during the cooldown sets it too and is used up
    // without a stroke.
    armed = 1;
    // The baseline follows the player's swings slowly: a quarter of the lowest reading since the
    // last dip, three quarters of the old value.
    baseline = runningMin * 0.25f + baseline * 0.75f;
    runningMin = MIN_AT_RESET;
    if (cooldown == 0) {
      cooldown = COOLDOWN;
      return true;
    }
    return false;
  }
  if (value >= average && armed != 0) armed = 0;
  return false;
}

// ---- eMusicBox ----

eMusicBox::eMusicBox() {
  for (int i = 0; i < PLAYERS; ++i) m_players[i].index = i;
}

eMusicBox::~eMusicBox() = default;

float eMusicBox::dtOf(eAnimate* anim) const {
  // Without an animation the step comes from the owner's, or is 0 with no owner, which holds song
  // time still.
  if (anim) return anim->lastStep();
  return owner() ? owner()->anim().lastStep() : 0;
}

void eMusicBox::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The stored choice counts from 0 and the file names from 1: choice 0 with prefix "test" loads
  // test1.mid, or test1mp.mid in a duel. A negative choice is taken as 0.
  const int toLoad = std::max(0, int(theGame().getPersistentFloat(SONG_CHOICE_CELL)));
  const char* pattern = minigamePlayers().isMultiplayerDuel() ? DUEL_SONG_NAME : SONG_NAME;
  int32_t result = -1;
  eString loadedName;
  for (int i = 0; i < m_numMidiFiles; ++i) {
    const eString name = eString::format(pattern, m_midiPrefix.c_str(), i + 1);
    if (i != toLoad) {
      eFS::noteLoadTestEntry(name.c_str());
      continue;
    }
    result = loadMidiSong(m_song, name.c_str());
    loadedName = name;
    printf(" Loaded mid = %s\n", name.c_str());
    printf(" midiToLoadIndex = %d\n", toLoad);
  }
  // A choice at or past m_numMidiFiles matches no turn of the loop, so result is still -1 and ends
  // here as fatally as a broken file.
  if (result != MIDI_OK)
    eFatal(" Cant load midi file ! song %d of %d '%s': %s", toLoad + 1, int(m_numMidiFiles), loadedName.c_str(),
           midiResultText(result));
}

void eMusicBox::restart() {
  // Must come before resetGame, which uses the count to demand the second bar and to choose whose
  // detectors and combo it resets.
  m_playerCount = minigamePlayers().isMultiplayerDuel() ? 2 : 1;
  resetGame();
}

void eMusicBox::resetGame() {
  m_endTime = END_TIME_AT_RESET;
  m_players[1].bar = m_musicBoxBarGadget2;
  m_secondPlayerPlays = false;
  m_playedNotePlayer = 0;
  m_players[0].bar = m_musicBoxBarGadget;
  if (!m_musicBoxBarGadget) eFatal(" _musicBoxGadget not defined !");
  // A lone player may lack the second bar, which is why calls through a player's bar test it for
  // null.
  if (m_playerCount > 1 && !m_musicBoxBarGadget2) eFatal(" _musicBoxGadget2 not defined ! Two players need two bars.");
  for (eMusicBoxPlayer& p : m_players)
    if (p.bar) p.bar->restart();
  // update returns at once while this is set, so a reset leaves the song standing.
  m_finished = true;
  m_song.time = 0;
  m_song.next = 0;
  m_song.time += 1.0f;
  m_ticksPerFrame = TICKS_PER_FRAME_AT_RESET;
  eUIManager& ui = theUIManager();
  for (int i = 0; i < PLAYERS; ++i) {
    ui.setCountFor(scoreCounter(i), 0, owner());
    ui.setMaxCountFor(scoreCounter(i), MAX_SCORE, owner());
  }
  for (int i = 0; i < m_playerCount; ++i) {
    eMusicBoxPlayer& p = m_players[i];
    p.index = i;
    p.pressedLane = 0;
    p.pressTime = 0;
    p.targetLane = -1;
    p.note = nullptr;
    p.pressCount = 0;
    p.rateTicks = 0;
    p.combo = 0;
    // The vectors are read from the current pad, so the player's pad, counted from 1, is selected
    // first and the selection goes back to 0 afterwards.
    setCurrentPad(i + 1);
    const float* a = getPadVector3A();
    const float* b = getPadVector3B();
    p.detectors[0].reset(a[0]);
    p.detectors[1].reset(a[2]);
    p.detectors[2].reset(b[0]);
    p.detectors[3].reset(b[2]);
    setCurrentPad(0);
    p.multiplier = 1;
    if (p.bar) {
      p.bar->setMultiplier(1);
      p.bar->setMultiplierCounter(0);
    }
  }
  int notes[PLAYERS] = {};
  for (const eMidiEvent& ev : m_song.events) {
    const int32_t code = classifyNote(ev);
    if (code < 0) continue;
    const int who = (code & SECOND_PLAYER_NOTE) ? 1 : 0;
    ++notes[who];
    // The symbol goes in under the note's time as a float; judgePlayer passes the same value to
    // hideSymbol on a hit.
    if (m_players[who].bar) m_players[who].bar->addSymbol(float(ev.time), code & ~SECOND_PLAYER_NOTE);
  }
  printf("%s\n PLAYER 1 NOTES = %d\n PLAYER 2 NOTES = %d\n%s\n", SEPARATOR_LINE, notes[0], notes[1], SEPARATOR_LINE);
  m_numNotes = notes[0];
  for (int i = 0; i < PLAYERS; ++i) ui.setCountFor(scoreCounter(i), 0, owner());
}

int32_t eMusicBox::classifyNote(const eMidiEvent& ev) {
  // In MIDI a note-on with velocity 0 means note-off, so it is nothing to strike. Other results
  // are a lane from 1 to 4, with SECOND_PLAYER_NOTE added for the second player's notes; callers
  // take a negative code as no note.
  if (ev.type != eMidiEvent::NOTE_ON || ev.channel != DRUM_CHANNEL || ev.data2 == 0) return NO_NOTE;
  switch (ev.data1) {
    case 36: return 2;
    case 38:
    case 40: return 1;
    case 49: return 3;
    case 47: return 4;
    case 63: return SECOND_PLAYER_NOTE | 1;
    case 64: return SECOND_PLAYER_NOTE | 2;
    case 72: return SECOND_PLAYER_NOTE | 3;
    case 50:
    case 56: return SECOND_PLAYER_NOTE | 4;
    default:
      printf(" Note %d\n", int(ev.data1));
      return NO_NOTE;
  }
}

bool eMusicBox::hasUpcomingNote(float limit, int32_t lane) {
  const int32_t last = m_song.events.count() - 1;
  for (int32_t i = std::max(0, m_song.next); i < last; ++i) {
    const eMidiEvent& ev = m_song.events[i];
    // Stopping here relies on the events being in time order.
    if (float(ev.time) > limit) break;
    const int32_t code = classifyNote(ev);
    if (code >= 0 && (code & ~SECOND_PLAYER_NOTE) == lane) return true;
  }
  return false;
}

bool eMusicBox::strikeKey(eMusicBoxPlayer& player, int lane, int scanCode) {
  // The latch turns a held key into a single strike. It is cleared only by a call made while the
  // key is up, so the caller has to ask for every lane in each update.
  int32_t& latch = player.keyLatch[lane - 1];
  if (!(keyDownTable[scanCode] & 0x80)) {
    latch = 0;
    return false;
  }
  if (latch) return false;
  latch = 1;
  return true;
}

void eMusicBox::processInput(float dt, int index) {
  eMusicBoxPlayer& p = m_players[index];
  setCurrentPad(index + 1);
  const float* a = getPadVector3A();
  const float* b = getPadVector3B();
  const float limit = m_song.time + LOOKAHEAD_FRAMES * m_ticksPerFrame;
  const bool due3 = hasUpcomingNote(limit, 3);
  const bool due4 = hasUpcomingNote(limit, 4);
  bool stroke[eMusicBoxPlayer::LANES];  // by detector
  // A swing shows on both axes of a device, so the lane that is due gets the easier threshold.
  // With a lane 3 note coming, the x detector drops from 5 to 1.6 while z, lane 2, rises from 1 to
  // 4; lanes 4 and 1 trade places likewise on the other device.
  stroke[1] = p.detectors[1].feed(a[2], due3 ? 4.0f : 1.0f, dt);
  stroke[0] = p.detectors[0].feed(a[0], due3 ? 1.6f : 5.0f, dt);
  stroke[3] = p.detectors[3].feed(b[2], due4 ? 2.0f : 1.0f, dt);
  stroke[2] = p.detectors[2].feed(b[0], due4 ? 1.0f : 2.0f, dt);
  if (due4) printf(" isAlternativeLeft %d\n", 1);
  bool keys[eMusicBoxPlayer::LANES];
  for (int l = 0; l < eMusicBoxPlayer::LANES; ++l) keys[l] = strikeKey(p, l + 1, LANE_KEYS[index][l]);
  int32_t lane = 0;
  // Detectors and keys have all been fed by now, whichever lane wins, so their state stays
  // current. When several fire at once the lowest lane number is taken.
  for (int l = 0; l < eMusicBoxPlayer::LANES && !lane; ++l)
    if (stroke[DETECTOR_OF_LANE[l]] || keys[l]) lane = l + 1;
  if (lane) registerPress(p, lane, m_song.time);
  setCurrentPad(0);
}

void eMusicBox::registerPress(eMusicBoxPlayer& p, int32_t lane, float time) {
  if (p.bar) p.bar->pulseHand(lane);
  const bool afterLockout = (time - p.pressTime) * float(p.rateTicks) / NOTE_RATE_SCALE > LOCKOUT;
  // Within the lockout a held press can't be replaced by another lane, but the same lane may renew
  // its time. Each accepted press raises pressCount, which later divides the accuracy.
  if (!afterLockout && p.pressedLane != 0 && p.pressedLane != lane) return;
  ++p.pressCount;
  p.pressTime = time;
  p.pressedLane = lane;
}

bool eMusicBox::advanceSong() {
  for (;;) {
    const eMidiEvent* ev = nextDueEvent(m_song);
    // Tested before the event is used: once the song is over, update skips judging and the
    // finished flag stops later updates.
    if (isSongOver()) {
      m_finished = true;
      sendMsgByName(owner(), "gameFinished");
      return true;
    }
    if (!ev) return false;
    // A song without a division or a tempo of 0 keeps the pace it has.
    if (ev->type == eMidiEvent::TEMPO && ev->tempo > 0 && m_song.ticksPerQuarter > 0)
      m_ticksPerFrame = MICROSECONDS_PER_FRAME / (float(ev->tempo) / float(m_song.ticksPerQuarter));
    const int32_t code = classifyNote(*ev);
    if (code < 0) continue;
    const bool second = (code & SECOND_PLAYER_NOTE) != 0;
    if (second && m_secondPlayerPlays) playNote(*ev);
    // A player has one target at a time, so a newer note replaces one not yet judged. The second
    // player's target is set even in a game for one, where judgePlayer doesn't look at it.
    eMusicBoxPlayer& p = m_players[second ? 1 : 0];
    p.targetLane = code & ~SECOND_PLAYER_NOTE;
    p.targetTime = float(ev->time);
    p.note = ev;
    if (p.pressedLane == 0) p.pressTime = float(ev->time);
  }
}

void eMusicBox::judgePlayer(eMusicBoxPlayer& p) {
  const float window = m_ticksPerFrame * WINDOW_FRAMES;
  p.rateTicks = int32_t(m_ticksPerFrame);
  if (p.targetLane < 0) return;
  // A press in the wrong lane isn't punished at once; the note stays open until the window has
  // passed and then costs the combo.
  if (m_song.time - p.targetTime > window) {
    p.pressedLane = 0;
    p.combo = 0;
    p.targetLane = -1;
    if (p.bar) p.bar->setMultiplierCounter(0);
    sendMsgByName(owner(), "missed");
    return;
  }
  if (p.targetLane != p.pressedLane) return;
  // The press may come before or after the note, since pressedLane outlives the update that set
  // it.
  const float off = std::fabs(p.targetTime - p.pressTime);
  if (off >= window) {
    p.pressedLane = 0;
    p.targetLane = -1;
    return;
  }
  float accuracy = std::fmin(std::fmax(100 - off * 100 / window + ACCURACY_BONUS, 0.0f), 100.0f);
  // Repeated presses cost accuracy: two presses turn 100 into 50. The count is cleared on a hit,
  // not on a miss, so presses wasted on a missed note weigh on the next hit.
  if (p.pressCount != 0) accuracy /= float(p.pressCount);
  p.pressCount = 0;
  // Points are cut to a whole number: multiplier 2 with accuracy 33.5 adds 67.
  theUIManager().modifyCountFor(scoreCounter(p.index), float(int32_t(p.multiplier * accuracy)), owner());
  if (p.bar) p.bar->hideSymbol(p.targetTime);
  p.combo = std::fmin(p.combo + 1, eMusicBoxPlayer::MAX_COMBO);
  if (p.bar) p.bar->setMultiplierCounter(p.combo);
  const int32_t lane = p.targetLane;
  // The exact comparison works because the clamp yields 100 itself and one press leaves it
  // undivided; with two or more presses the rating can't be perfect.
  if (accuracy == 100) {
    if (p.bar) p.bar->showRating(PERFECT, lane);
    sendMsgByName(owner(), "perfect");
    m_rate = PERFECT;
  } else {
    m_rate = int32_t(accuracy) / RATING_STEP;
    if (p.bar) p.bar->showRating(m_rate, lane);
  }
  // Stored before the lane event and "hitted" go out, so their handlers can ask who played the
  // note and at what rate.
  m_playedNotePlayer = p.index;
  sendMsgByName(owner(), LANE_EVENTS[lane - 1]);
  if (p.note) playNote(*p.note);
  sendMsgByName(owner(), "hitted");
  p.pressedLane = 0;
  p.targetLane = -1;
}

void eMusicBox::playNote(const eMidiEvent&) {}

void eMusicBox::update(eAnimate* anim) {
  if (m_finished) return;
  const float dt = dtOf(anim);
  // Input comes first so that a press made in this update can already meet its note below, stamped
  // with the song time before it advances.
  for (int i = 0; i < m_playerCount; ++i) processInput(dt, i);
  if (advanceSong()) return;
  for (int i = 0; i < m_playerCount; ++i) judgePlayer(m_players[i]);
  const float advance = m_ticksPerFrame * dt;
  m_song.time += advance;
  for (int i = 0; i < m_playerCount; ++i) {
    eMusicBoxPlayer& p = m_players[i];
    if (p.bar) p.bar->updateSymbolBar(advance);
    // Each full ten of the combo adds one: 9 gives 1, 10 gives 2, 25 gives 3. It counts from the
    // next update's hits on.
    p.multiplier = float(int32_t(p.combo / 10) + 1);
    if (p.bar) p.bar->setMultiplier(p.multiplier);
  }
}

int32_t eMusicBox::getScore() const {
  // resetGame clears both counters even for one player, so an unused second counter can't win with
  // an old score.
  const float first = theUIManager().getCountFor(m_puScoreIndex, owner());
  const float second = theUIManager().getCountFor(m_puScoreIndex2, owner());
  return int32_t(first > second ? first : second);
}

int32_t eMusicBox::getScoreForPlayer(bool second) const {
  return int32_t(theUIManager().getCountFor(second ? m_puScoreIndex2 : m_puScoreIndex, owner()));
}

int eMusicBox::classHandler(eObject* object, eMsg* msg) {
  // Scripts bind to these names, so renaming one here breaks the levels that use it. The request
  // still goes on to the default handler afterwards.
  if (eEnumMsg* e = enumRequest(msg)) {
    for (const char* name : {"rightHand", "leftHand", "rightHandAlternative", "leftHandAlternative", "perfect",
                             "gameFinished", "missed", "hitted"})
      e->enumEvent(name, nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eMusicBox;
    const eTypeInfo* bar = &eClassTable::record(eClassRow::eMusicBoxBar);
    e->enumGadgetProp("musicBoxBarGadget", offsetof(T, m_musicBoxBarGadget), bar);
    e->enumGadgetProp("musicBoxBarGadget2", offsetof(T, m_musicBoxBarGadget2), bar);
    e->enumIntProp("numMidiFiles", offsetof(T, m_numMidiFiles), 3);
    e->enumIntProp("puScoreIndex", offsetof(T, m_puScoreIndex), 11);
    e->enumIntProp("puScoreIndex2", offsetof(T, m_puScoreIndex2), 12);
    e->enumStringProp("midiPrefix", offsetof(T, m_midiPrefix), "test");
#pragma GCC diagnostic pop
    const eTypeInfo* self = staticTypeInfo();
    e->enumSimpleProc("resetGame", &nativeResetGame, self, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("startGame", &nativeStartGame, self, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("getScore", &nativeGetScore, self, nativeSignature(TYPE_INT));
    e->enumSimpleProc("getRate", &nativeGetRate, self, nativeSignature(TYPE_INT));
    e->enumSimpleProc("getPlayedNotePlayer", &nativeGetPlayedNotePlayer, self, nativeSignature(TYPE_INT));
    e->enumSimpleProc("setEndTime", &nativeSetEndTime, self, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("forceSecondPlayerToPlay", &nativeForceSecondPlayerToPlay, self,
                      nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("getNumNotes", &nativeGetNumNotes, self, nativeSignature(TYPE_INT));
    e->enumSimpleProc("getScoreForPlayer", &nativeGetScoreForPlayer, self, nativeSignature(TYPE_INT, TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}
