#pragma once
// eMusicBoxPiano: the two-handed piano music box: one lane per hand for each player, and every hit sounds the
// note's own piano sample. eMusicBoxBanjo: the banjo: a strum while fret keys pick one of four lanes, every hit
// sounding the note's string sample with a short echo. Also here: the sample names of MIDI keys.
#include <cstdint>

#include "core/lang/String.h"
#include "minigames/MusicBox.h"
#include "minigames/noteName.h"

class eSndEmiter;

class eMusicBoxPiano : public eMusicBox {
  E_DECLARE_CLASS(eMusicBoxPiano)
 public:
  static constexpr int FIRST_SAMPLE_KEY = 55;
  static constexpr const char* SAMPLE_FOLDER = "musicGames\\kankan\\piano\\";
  static constexpr float VOLUME = 0.9f;
  static constexpr float DUEL_VOLUME = 0.7f;
  static constexpr float PAN = 0.1f;
  static constexpr int LEFT_HAND_CHANNEL = 1;

  void begin(Actor* actor, State* state) override;
  int32_t classifyNote(const eMidiEvent& event) override;
  void processInput(float dt, int player) override;
  void playNote(const eMidiEvent& event) override;

  eSndEmiter* emitter() const { return m_emitter; }

 protected:
  eSndEmiter* m_emitter = nullptr;  // not counted: the scene's ambient emitter
};

class eMusicBoxBanjo : public eMusicBoxPiano {
  E_DECLARE_CLASS(eMusicBoxBanjo)
 public:
  static constexpr int LAST_SAMPLE_KEY = 85;
  static constexpr const char* SAMPLE_FOLDER = "musicGames\\banjo\\strings\\";
  static constexpr int STRUM_KEY = 54;  // right Shift
  static constexpr int FRET_LOW_KEY = 30;   // A
  static constexpr int FRET_HIGH_KEY = 32;  // D
  static constexpr float STRUM_SENSITIVITY = 1.9f;
  static constexpr int ECHOES = 2;
  static constexpr float ECHO_INTERVAL = 2.0f;

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  int32_t classifyNote(const eMidiEvent& event) override;
  void processInput(float dt, int player) override;
  void playNote(const eMidiEvent& event) override;

  int32_t lastKey() const { return m_lastKey; }
  int32_t echoCount() const { return m_echoCount; }

 private:
  void playString(int key, float volume, float pan);

  int32_t m_lastKey = 0;
  int32_t m_echoCount = 0;
  float m_echoTimer = 0;
};
