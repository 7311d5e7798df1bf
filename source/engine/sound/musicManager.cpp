/*
 * Chooses the level's music track and sets the overall loudness of music and effects. begin()
 * loads the track files, gives each one a player in a shared mixer, and registers for scene,
 * commit and focus callbacks; end() undoes this. Script messages arrive in classHandler() and
 * switch tracks or change their settings. postUpdate() feeds the mixer and computes the current
 * track's gain, while updateFadeIn() separately raises the overall volumes after an unmute. When
 * silent is set, no tracks are loaded and most operations return early.
 */
#include "engine/sound/musicManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/FS.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SpatialEmiters.h"
#include "engine/sound/VirtualSound.h"
#include "engine/sound/vorbis/mixer.h"
#include "engine/sound/vorbis/vorbisPlayer.h"

E_IMPLEMENT_TABLE_CLASS(eMusicManager, eMusicManager, &eMusicManager::classHandler)

namespace {
// Settings keys count from 1 and track indices from 0, so track 9, the menu, is read under key 10.
constexpr int FIRST_KEY = 1;
constexpr int START_KEY = eMusicManager::START_TRACK + 1;
constexpr int MENU_KEY = eMusicManager::MENU_TRACK + 1;

const char* key(const char* format, int i) {
  // One shared buffer: the next call overwrites the text, so a result must be used before key() is
  // called again.
  static char text[32];
  snprintf(text, sizeof text, format, i);
  return text;
}

// Returns false and leaves out untouched unless the message carries a non-null eFloat.
bool floatArgument(eMsg* msg, float* out) {
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

// The file of track key i (1 to TRACK_COUNT): the level settings' name, the start and menu tracks fixed.
eString trackPath(int i) {
  eString name = eMiscIni::getString(key("midi%i", i), "-");
  // A missing entry and an explicit "-" both end up as music\empty.ogg, so each key yields a path.
  if (name == "-") name = "empty";
  if (i == MENU_KEY) name = "menu";
  if (i == START_KEY) name = "sp_start";
  return "music\\" + name + ".ogg";
}

// A silent manager loads no tracks, but a packed stream recorded with music holds them where a loading manager
// opens them: each track the stream holds next is passed over, so the level's later files follow in order.
void passTracksInStream() {
  // Keeps each path once, as loadTracks() also loads a repeated path only once.
  std::vector<eString> tracks;
  for (int i = FIRST_KEY; i <= eMusicManager::TRACK_COUNT; ++i) {
    const eString path = trackPath(i);
    if (std::find(tracks.begin(), tracks.end(), path) == tracks.end()) tracks.push_back(path);
  }
  // Looks through the whole remaining list each time, so the tracks may lie in the stream in an
  // order other than that of their keys. It ends at the first stream item that is not a listed
  // track.
  for (;;) {
    const auto next = std::find_if(tracks.begin(), tracks.end(),
                                   [](const eString& path) { return eFS::isNextStreamItem(path.c_str()); });
    if (next == tracks.end()) return;
    eFS::closeFile(eFS::openFile(next->c_str()));
    tracks.erase(next);
  }
}

ScriptCell nativeRestartSong(eObject* object, ScriptCell index) {
  auto* m = static_cast<eMusicManager*>(object);
  const int i = int32_t(index);
  // An index outside the player list is ignored; with no tracks loaded the list is empty and every
  // index is.
  if (i >= 0 && i < m->playerCount()) m->player(i)->restart();
  return 0;
}
}  // namespace

eMusicManager* theMusicManager() {
  static eMusicManager* s_manager = [] {
    auto* m = new eMusicManager;
    // This reference is kept for the life of the program, so other holders releasing theirs cannot
    // destroy the manager.
    m->ref();
    return m;
  }();
  return s_manager;
}

eMusicManager::eMusicManager() { setName("musicManager"); }

eMusicManager::~eMusicManager() { end(); }

// Tries the message as a command line option, then as a request to list messages, then as a
// command to an instance. Options set the static silent flag and so need no instance; an unknown
// option returns -1.
int eMusicManager::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-nomusic") == 0 || strcmp(option, "-nosound") == 0) {
      silent = true;
      return 1;
    }
    if (strcmp(option, "-music") == 0) {
      silent = false;
      return 1;
    }
    return -1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* f = eFloat::staticTypeInfo();
    e->enumMessage("play", f);
    e->enumMessage("forcePlay", f);
    e->enumMessage("disableForcePlay", nullptr);
    e->enumMessage("stop", nullptr);
    e->enumMessage("forceStop", nullptr);
    e->enumMessage("playLast", nullptr);
    e->enumMessage("setTempo", f);
    e->enumMessage("incTempo", f);
    e->enumMessage("decTempo", f);
    e->enumMessage("setVolume", f);
    e->enumMessage("mute", nullptr);
    e->enumMessage("turnOn", nullptr);
    e->enumMessage("actionMusic", nullptr);
    e->enumStatus("isNight", nullptr);
    e->enumStatus("isDay", nullptr);
    e->enumStatus("isInside", nullptr);
    e->enumSimpleProc("restartSong", &nativeRestartSong, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eMusicManager>()) return defaultClassHandler(object, msg);
  auto* m = static_cast<eMusicManager*>(object);
  float a = 0;
  // Accepted as handled, with no effect.
  if (msg->is("disableForcePlay") || msg->is("actionMusic")) return 1;
  if (msg->is("stop")) {
    m->stop();
  } else if (msg->is("forceStop")) {
    m->forceStop();
  } else if (msg->is("playLast")) {
    m->playLast();
  } else if (msg->is("mute")) {
    m->mute();
  } else if (msg->is("turnOn")) {
    m->unmute(0);
  } else if (!floatArgument(msg, &a)) {
    // The commands below need a number, so those without an argument have to be tested above this
    // point.
    return defaultClassHandler(object, msg);
  } else if (msg->is("play") || msg->is("forcePlay")) {
    // The fraction is cut off: 3.9 plays track 3. playTrack() rejects indices out of range.
    m->playTrack(int(a));
  } else if (msg->is("setTempo")) {
    m->m_tempo = a;
  } else if (msg->is("incTempo")) {
    m->m_tempo += a;
  } else if (msg->is("decTempo")) {
    m->m_tempo -= a;
  } else if (msg->is("setVolume")) {
    m->m_trackCap = a;
  } else {
    return defaultClassHandler(object, msg);
  }
  return 1;
}

bool eMusicManager::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isNight")) return !m_day;
  if (name.equals("isDay")) return m_day;
  if (name.equals("isInside")) return m_inside;
  return Gadget::status(name, argument);
}

void eMusicManager::loadTracks() {
  for (int i = FIRST_KEY; i <= TRACK_COUNT; ++i) {
    const eString path = trackPath(i);
    auto* file = new eOggFile;
    const eOggFile* earlier = nullptr;
    // Only a file that loaded its own data can be shared from; borrowed ones are passed over.
    for (const eOggFile* f : m_trackFiles)
      if (f->name == path && !f->borrowed) earlier = f;
    // Appended for every key, shared or not, so that files, players, volumes and restart flags all
    // use the same track index.
    m_trackFiles.append(file);
    if (earlier)
      file->shareFrom(*earlier);
    else
      file->load(path.c_str());
    eMiscIni::getString(key("midi%iGCVol", i), "-1.0");
    m_trackVolume[i - 1] = float(atof(eMiscIni::getString(key("midi%iVol", i), "1.0")));
    m_restartable[i - 1] = atof(eMiscIni::getString(key("midi%iRestartable", i), "0.0")) > 0;
  }
  m_mixer = new eMusicMixer;
  m_mixer->init(SAMPLE_RATE);
  m_mixer->setVolume(0);
  for (eOggFile* file : m_trackFiles) {
    auto* player = new eVorbisPlayer;
    player->open(file);
    m_mixer->addPlayer(player);
    m_players.append(player);
    // Each player starts mute and finished; playTrack() or restart() wakes the one that is wanted.
    player->setGain(0);
    player->setFinished(true);
  }
  m_loaded = true;
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
}

void eMusicManager::begin(Actor* actor, State* state) {
  m_sinceUnmute = 0;
  Gadget::begin(actor, state);
  eMiscIni::getString("soundFont", "levels");
  eMiscIni::getString("baseSpuAddr", "");
  if (soundOff) silent = true;
  if (silent) {
    // Reads the settings without loading anything, and stops at the first track key that is
    // missing.
    for (int i = FIRST_KEY; i <= TRACK_COUNT && eMiscIni::getString(key("midi%i", i), nullptr); ++i) {
      eMiscIni::getString(key("midi%iVol", i), "1.0");
      eMiscIni::getString(key("midi%iRestartable", i), "0.0");
      eMiscIni::getString(key("midi%iGCVol", i), "-1.0");
    }
    passTracksInStream();
    return;
  }
  if (!m_loaded) loadTracks();
  // Starts at zero volume; with m_sinceUnmute cleared above, updateFadeIn() holds the silence
  // before it raises the level.
  applyVolumes(0, 0);
  if (eScene* scene = eScene::current()) scene->addCommitListener(this);
  if (installFocusListener) installFocusListener(this);
  // Drops what an earlier level committed, so a restart before the first commit gets the defaults.
  m_committed = Committed();
}

// May run more than once, since the destructor calls it too: m_loaded guards the teardown. Players
// leave the mixer before they are deleted, and the files go last because the players were opened
// on them.
void eMusicManager::end() {
  if (m_loaded) {
    for (eVorbisPlayer* player : m_players) {
      m_mixer->removePlayer(player);
      delete player;
    }
    delete m_mixer;
    m_mixer = nullptr;
    m_players.clear();
    for (eOggFile* file : m_trackFiles) delete file;
    m_trackFiles.clear();
    m_loaded = false;
    if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  }
  if (eScene* scene = eScene::current()) scene->removeCommitListener(this);
  // Only a begun manager clears the focus listener, so destroying one that never began leaves the
  // installed listener alone.
  if (installFocusListener && isBegun()) installFocusListener(nullptr);
  if (isBegun()) Gadget::end();
}

// Returns to track 0 with the committed tempo, cap and ramp time; the committed track and ramp are
// not used. The overall fade starts again from zero.
void eMusicManager::restart() {
  setPausedAll(false);
  applyVolumes(0, 0);
  m_muted = false;
  if (m_mixer) {
    m_unmuteFade = 0;
    m_mixer->stop();
  }
  if (silent || !m_loaded) return;
  // All players are finished first, so that track 0 alone is heard after the mixer resumes.
  for (eVorbisPlayer* player : m_players) player->setFinished(true);
  m_tempo = m_committed.tempo;
  m_trackCap = m_committed.cap;
  m_rampTime = m_committed.rampTime;
  m_currentTrack = m_lastTrack = -1;
  m_trackRamp = 0;
  m_mixer->resume();
  m_currentTrack = 0;
  if (m_restartable[0]) m_players[0]->restart();
  m_players[0]->resume();
  // Both start at 0, which keeps the track gain at zero until they are raised here or through
  // setDuckTarget().
  m_duckLevel = m_duckTarget = 1;
  m_inside = false;
}

void eMusicManager::commit() {
  m_committed = Committed{float(m_currentTrack), m_lastTrack, m_tempo, m_trackCap, m_rampTime, m_trackRamp};
}

// Asking for the current track changes nothing, so its ramp is not restarted. A playLast() with no
// earlier track arrives as -1 and is rejected. A track not marked restartable is resumed without a
// restart.
void eMusicManager::playTrack(int index) {
  if (silent || index < 0 || index >= m_players.count() || index == m_currentTrack) return;
  m_lastTrack = m_currentTrack;
  if (m_currentTrack >= 0) m_players[m_currentTrack]->setFinished(true);
  m_currentTrack = index;
  if (m_restartable[index]) m_players[index]->restart();
  m_players[index]->resume();
  // The ramp gains 2 / 30 per tick, so a new track reaches full gain in about 15 ticks. The cap
  // returns to 1, dropping an earlier setVolume message.
  m_rampTime = PLAY_RAMP_TIME;
  m_trackCap = 1;
  m_trackRamp = 0;
}

void eMusicManager::stop() {
  if (silent) return;
  printf(" Music manager stop\n");
  if (m_currentTrack >= 0) m_players[m_currentTrack]->setFinished(true);
  m_lastTrack = m_currentTrack;
  m_currentTrack = -1;
}

// Unlike stop(), leaves m_lastTrack as it was.
void eMusicManager::forceStop() {
  if (silent || m_currentTrack < 0) return;
  m_players[m_currentTrack]->setFinished(true);
  m_currentTrack = -1;
}

int eMusicManager::mute() {
  // Read before anything changes, so the caller can hand the earlier state back to unmute(). A
  // first mute gives 0; a nested one gives 3, and unmute(3) resumes neither the voices nor the
  // mixer.
  const int flags = (isPausedAll() ? VOICES_WERE_PAUSED : 0) | (m_muted ? WAS_MUTED : 0);
  m_muted = true;
  m_unmuteFade = 0;
  if (silent) return 0;
  printf("eMusicManager::mute\n");
  pauseAllVoices();
  if (m_mixer) m_mixer->pause();
  return flags;
}

void eMusicManager::unmute(int flags) {
  if (silent) return;
  m_sinceUnmute = 0;
  m_unmuteFade = 0;
  // Volumes drop to zero before anything resumes, so sound returns through the fade and not at
  // full level.
  applyVolumes(0, 0);
  if (!(flags & VOICES_WERE_PAUSED)) resumeAllVoices();
  if (!(flags & WAS_MUTED) && m_mixer) m_mixer->resume();
  m_muted = false;
}

void eMusicManager::setEffectsVolume(float x) {
  m_effectsVolume = x;
  applyVolumes(x, m_musicVolume);
}

void eMusicManager::setMusicVolume(float x) {
  m_musicVolume = x;
  applyVolumes(m_effectsVolume, x);
}

void eMusicManager::applyVolumes(float effects, float music) {
  if (silent) return;
  // Voices pick this up at their next setVolume(), while the mixer is told at once.
  effectsVolume = effects;
  if (m_mixer) m_mixer->setVolume(music);
}

// With one tick per call, the first 14 calls after an unmute stay silent, and the fade then takes
// 29 calls at 0.035 each. Once it reaches 1 the volumes are no longer rewritten here.
void eMusicManager::updateFadeIn(float ticks) {
  if (silent) return;
  m_sinceUnmute += ticks;
  if (m_sinceUnmute < SILENT_TICKS) {
    applyVolumes(0, 0);
    return;
  }
  if (m_unmuteFade < 1) {
    m_unmuteFade = std::min(1.0f, m_unmuteFade + FADE_IN_PER_TICK * ticks);
    applyVolumes(m_unmuteFade * m_effectsVolume, m_unmuteFade * m_musicVolume);
  }
}

void eMusicManager::postUpdate() {
  if (silent || !m_mixer) return;
  const eScene* scene = eScene::current();
  const float s = scene ? scene->anim().lastStep() : 1.0f;
  m_mixer->update();
  if (s > SECOND_UPDATE_STEP) m_mixer->update();
  // Falls faster than it rises: from 1 to 0 takes 50 ticks, the way back about 334. The min and
  // max stop the level exactly on its target.
  if (m_duckLevel < m_duckTarget)
    m_duckLevel = std::min(m_duckTarget, m_duckLevel + s * DUCK_RISE_PER_TICK);
  else
    m_duckLevel = std::max(m_duckTarget, m_duckLevel - s * DUCK_FALL_PER_TICK);
  if (m_currentTrack >= 0) {
    m_trackRamp = std::clamp(m_trackRamp + s * 2 / m_rampTime, 0.0f, m_trackCap);
    // The three factors multiply: a track volume of 0.8, half way up its ramp and not ducked,
    // gives 0.4.
    m_players[m_currentTrack]->setGain(m_trackVolume[m_currentTrack] * m_trackRamp * m_duckLevel);
  }
}

void eMusicManager::onFocusLost() {
  windowFocus = false;
  // Kept for onFocusRestored(), so that sound paused before the focus was lost stays paused
  // afterwards.
  m_savedFocusFlags = mute();
  printf(" void eMusicManager::onFocusLost() \n");
}

void eMusicManager::onFocusRestored() {
  windowFocus = true;
  printf(" void eMusicManager::onFocusRestored() \n");
  unmute(m_savedFocusFlags);
}

void eMusicManager::setStereo(bool on) { monoOutput = !on; }
bool eMusicManager::isStereo() const { return !monoOutput; }
