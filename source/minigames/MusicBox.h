#pragma once
// eMusicBox: the gadget of the rhythm minigames. A MIDI song gives the notes, each on one of four lanes and for
// player 1 or 2; a player strikes a lane by a stroke of the pad's motion sensors or by a key, and a strike close
// enough in time to the due note scores, builds a combo and tells the actor's script. Notes that pass unplayed
// are misses. The base class plays drums from the percussion channel; the piano and the banjo replace the note
// mapping, the input and the note sounds.
#include <cstdint>

#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"
#include "minigames/MidiSong.h"

class eMusicBoxBar;

// A stroke detector on one motion component: a fall below the ring's average by a depth is a stroke.
struct eMusicBoxDetector {
  static constexpr int SAMPLES = 100;
  static constexpr float BASELINE_AT_RESET = -2.0f;
  static constexpr float MIN_AT_RESET = 5.0f;
  static constexpr float COOLDOWN = 2.0f;

  float samples[SAMPLES] = {};
  int32_t index = 0;
  float armed = 0;
  float average = 0;
  float baseline = BASELINE_AT_RESET;
  float runningMin = MIN_AT_RESET;
  float cooldown = 0;

  void reset(float value);
  // Stores the value; true on a stroke. A larger sensitivity asks for a stronger stroke.
  bool feed(float value, float sensitivity, float dt);
};

struct eMusicBoxPlayer {
  static constexpr int LANES = 4;
  static constexpr float MAX_COMBO = 90;

  const eMidiEvent* note = nullptr;
  int32_t index = 0;
  int32_t pressedLane = 0;
  float pressTime = 0;
  int32_t targetLane = -1;
  float targetTime = 0;
  eMusicBoxDetector detectors[LANES];
  float combo = 0;
  float multiplier = 1;
  eMusicBoxBar* bar = nullptr;  // not counted: a gadget of the actor
  int32_t keyLatch[LANES] = {};
  int32_t pressCount = 0;
  int32_t rateTicks = 0;
};

class eMusicBox : public Gadget {
  E_DECLARE_CLASS(eMusicBox)
 public:
  static constexpr int PLAYERS = 2;
  // A note code: the lane 1 to 4, with this bit for player 2's notes; -1 for an event that is no note.
  static constexpr int32_t SECOND_PLAYER_NOTE = 0x80;
  static constexpr int32_t NO_NOTE = -1;
  static constexpr int DRUM_CHANNEL = 9;
  static constexpr float TICKS_PER_FRAME_AT_RESET = 1.0f;
  static constexpr float END_TIME_AT_RESET = 9999999;
  static constexpr float MAX_SCORE = 9999999;
  // The judging window is this many frames wide.
  static constexpr float WINDOW_FRAMES = 300.0f / 33.0f;
  // A hit within this share of the window counts whole: the accuracy is raised by it before the clamp.
  static constexpr float ACCURACY_BONUS = 7;
  static constexpr int32_t PERFECT = 3;
  static constexpr int32_t RATING_STEP = 40;
  // A strike on another lane than the pressed one counts only after this lockout.
  static constexpr float LOCKOUT = 60;
  static constexpr float LOOKAHEAD_FRAMES = 5;
  // Microseconds per 1/30 second.
  static constexpr float MICROSECONDS_PER_FRAME = 33333.332f;
  static constexpr int SONG_CHOICE_CELL = 31;
  // The lanes' hit events and keys, lane 1 first.
  static constexpr const char* LANE_EVENTS[eMusicBoxPlayer::LANES] = {"leftHand", "rightHand",
                                                                      "rightHandAlternative", "leftHandAlternative"};
  static constexpr int LANE_KEYS[PLAYERS][eMusicBoxPlayer::LANES] = {{203, 205, 200, 208}, {30, 32, 17, 31}};

  eMusicBox();
  ~eMusicBox() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  virtual int32_t classifyNote(const eMidiEvent& event);
  virtual bool hasUpcomingNote(float limit, int32_t lane);
  virtual void processInput(float dt, int player);
  // True when the game is over.
  virtual bool advanceSong();
  virtual void judgePlayer(eMusicBoxPlayer& player);
  virtual bool isSongOver() const { return m_endTime < m_song.time; }
  virtual void playNote(const eMidiEvent& event);
  virtual void resetGame();

  // Flashes the lane on the player's bar and takes the strike as the player's press when it may.
  void registerPress(eMusicBoxPlayer& player, int32_t lane, float time);
  void startGame() { m_finished = false; }
  int32_t getScore() const;
  int32_t getScoreForPlayer(bool second) const;
  int32_t scoreCounter(int player) const { return player == 0 ? m_puScoreIndex : m_puScoreIndex2; }

  eMidiSong& song() { return m_song; }
  eMusicBoxPlayer& player(int i) { return m_players[i]; }
  float ticksPerFrame() const { return m_ticksPerFrame; }
  bool finished() const { return m_finished; }
  int32_t rate() const { return m_rate; }
  int32_t playerCount() const { return m_playerCount; }
  int32_t numNotes() const { return m_numNotes; }
  int32_t playedNotePlayer() const { return m_playedNotePlayer; }
  void setEndTime(float t) { m_endTime = t; }
  void forceSecondPlayerToPlay(bool on) { m_secondPlayerPlays = on; }

  eMusicBoxBar* m_musicBoxBarGadget = nullptr;   // not counted: gadgets of the actor
  eMusicBoxBar* m_musicBoxBarGadget2 = nullptr;
  int32_t m_numMidiFiles = 3;
  int32_t m_puScoreIndex = 11;
  int32_t m_puScoreIndex2 = 12;
  eString m_midiPrefix{"test"};

 protected:
  // Sends a lane's strike of the player's pad and keys; the piano and banjo feed their own detectors.
  bool strikeKey(eMusicBoxPlayer& player, int lane, int scanCode);
  float dtOf(eAnimate* anim) const;

  bool m_secondPlayerPlays = false;
  int32_t m_playedNotePlayer = 0;
  int32_t m_playerCount = 1;
  eMidiSong m_song;
  eMusicBoxPlayer m_players[PLAYERS];
  float m_ticksPerFrame = TICKS_PER_FRAME_AT_RESET;
  bool m_finished = true;
  float m_endTime = END_TIME_AT_RESET;
  int32_t m_rate = 0;
  int32_t m_numNotes = 0;
};
