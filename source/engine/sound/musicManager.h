#pragma once
// eMusicManager: the one place that decides what music plays and how loud music and sound effects are; it
// loads a level's tracks, switches them for scripts, and mutes and fades everything around movies, menus
// and the loss of the window's focus.
#include <cstdint>

#include "core/lang/Array.h"
#include "engine/app/GlutDriver.h"
#include "engine/gadgets/Commitable.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

struct eOggFile;
class eMusicMixer;
class eVorbisPlayer;

class eMusicManager : public Gadget, public ePostUpdateCallback, public eCommitable, public eFocusCallback {
  E_DECLARE_CLASS(eMusicManager)
 public:
  static constexpr int TRACK_COUNT = 11;
  static constexpr int START_TRACK = 1;
  static constexpr int MENU_TRACK = 9;
  static constexpr uint32_t SAMPLE_RATE = 44100;
  static constexpr float PLAY_RAMP_TIME = 30;
  static constexpr float SILENT_TICKS = 15;
  static constexpr float FADE_IN_PER_TICK = 0.035f;
  static constexpr float DUCK_RISE_PER_TICK = 0.003f;
  static constexpr float DUCK_FALL_PER_TICK = 0.02f;
  static constexpr float SECOND_UPDATE_STEP = 0.75f;
  enum MuteFlags : int { VOICES_WERE_PAUSED = 1, WAS_MUTED = 2 };

  eMusicManager();
  ~eMusicManager() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  void postUpdate() override;
  void commit() override;
  void onFocusLost() override;
  void onFocusRestored() override;

  static int classHandler(eObject* object, eMsg* msg);
  // The application's focus listener setter, installed by the application frame.
  static inline void (*installFocusListener)(eFocusCallback* listener) = nullptr;

  void playTrack(int index);
  void playLast() { playTrack(m_lastTrack); }
  void stop();
  void forceStop();
  int mute();
  void unmute(int flags);
  void setEffectsVolume(float x);
  void setMusicVolume(float x);
  float getEffectsVolume() const { return m_effectsVolume; }
  float getMusicVolume() const { return m_musicVolume; }
  void applyVolumes(float effects, float music);
  void updateFadeIn(float ticks);
  void setStereo(bool on);
  bool isStereo() const;
  void setDuckTarget(float target) { m_duckTarget = target; }

  bool isLoaded() const { return m_loaded; }
  bool isMuted() const { return m_muted; }
  int currentTrack() const { return m_currentTrack; }
  int lastTrack() const { return m_lastTrack; }
  float trackRamp() const { return m_trackRamp; }
  float unmuteFade() const { return m_unmuteFade; }
  float duckLevel() const { return m_duckLevel; }
  float duckTarget() const { return m_duckTarget; }
  float tempo() const { return m_tempo; }
  eMusicMixer* mixer() const { return m_mixer; }
  eVorbisPlayer* player(int i) const { return m_players[i]; }
  int playerCount() const { return m_players.count(); }
  const eOggFile* trackFile(int i) const { return m_trackFiles[i]; }

  // "-nomusic" / "-nosound" set it, "-music" clears it: no music, and most operations do nothing.
  static inline bool silent = false;
  static inline bool windowFocus = true;

 private:
  struct Committed {
    float current = -1;
    int last = -1;
    float tempo = 1;
    float cap = 1;
    float rampTime = 15;
    float ramp = 0;
  };

  void loadTracks();

  bool m_loaded = false;
  int m_currentTrack = -1;
  int m_lastTrack = -1;
  float m_effectsVolume = 1;
  float m_musicVolume = 1;
  float m_tempo = 1;
  float m_trackCap = 1;
  float m_rampTime = PLAY_RAMP_TIME;
  float m_trackRamp = 0;
  Committed m_committed;
  float m_unmuteFade = 0;
  float m_sinceUnmute = 0;
  float m_trackVolume[TRACK_COUNT] = {};
  bool m_restartable[TRACK_COUNT] = {};
  bool m_day = false;
  bool m_inside = false;
  float m_duckLevel = 0;
  float m_duckTarget = 0;
  eArray<eOggFile*> m_trackFiles;  // owned
  eMusicMixer* m_mixer = nullptr;  // owned
  eArray<eVorbisPlayer*> m_players;  // owned
  bool m_muted = false;
  int m_savedFocusFlags = 0;
};

// The static instance, "musicManager" in the static pool.
eMusicManager* theMusicManager();
