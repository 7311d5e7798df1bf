/*
 * Lets players strike lanes as on a piano or a banjo and sounds the notes with a sample for each
 * MIDI key. Each begin loads its class's range of samples ahead of play and looks up the scene's
 * ambient emitter, through which the sound methods then play. The lanes given by classifyNote and
 * those pressed by processInput have to keep the same numbering, or strikes and notes no longer
 * match. The banjo also remembers its last key, which update replays as echoes.
 */
#include "minigames/MusicBoxPiano.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/math/Random.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "minigames/MinigamePlayers.h"

E_IMPLEMENT_TABLE_CLASS(eMusicBoxPiano, eMusicBoxPiano, nullptr)
E_IMPLEMENT_TABLE_CLASS(eMusicBoxBanjo, eMusicBoxBanjo, nullptr)

namespace {
constexpr int PIANO_LANE_KEYS[eMusicBox::PLAYERS][2] = {{203, 205}, {30, 32}};

eString samplePath(const char* folder, int key) { return eString(folder) + noteName(key); }

// Null without a scene, an emitter node or a node of the right kind; playOn then stays silent.
eSndEmiter* sceneEmitter() {
  eScene* scene = eScene::current();
  eNode* node = scene ? getSceneAmbientSoundEmitter(scene) : nullptr;
  return node && node->isKindOf<eSndEmiter>() ? static_cast<eSndEmiter*>(node) : nullptr;
}

void playOn(eSndEmiter* emitter, const eString& path, float volume, float pan) {
  eSample* sample = findOrLoadSample(path.c_str(), false, false);
  if (emitter && sample) emitter->playSample(sample, volume, 1.0f, pan, nullptr);
}
}  // namespace

// ---- eMusicBoxPiano ----

void eMusicBoxPiano::begin(Actor* actor, State* state) {
  eMusicBox::begin(actor, state);
  for (int key = FIRST_SAMPLE_KEY; key <= MAX_SAMPLE_KEY; ++key)
    findOrLoadSample(samplePath(SAMPLE_FOLDER, key).c_str(), false, false);
  m_emitter = sceneEmitter();
}

// Lane 1 is the left hand and lane 2 the right: channel 0 gives 2, channel 3 gives 0x80 | 1 =
// 0x81. In MIDI a note-on of velocity 0 ends a note, so it is no note to play.
int32_t eMusicBoxPiano::classifyNote(const eMidiEvent& ev) {
  if (ev.type != eMidiEvent::NOTE_ON || ev.data2 == 0) return NO_NOTE;
  switch (ev.channel) {
    case 0: return 2;
    case 1: return 1;
    case 2: return SECOND_PLAYER_NOTE | 2;
    case 3: return SECOND_PLAYER_NOTE | 1;
    default: return NO_NOTE;
  }
}

void eMusicBoxPiano::processInput(float dt, int index) {
  eMusicBoxPlayer& p = m_players[index];
  setCurrentPad(index + 1);
  const float* a = getPadVector3A();
  const float* b = getPadVector3B();
  // A hand's second detector hears only the frames in which its first reports nothing.
  const bool left = p.detectors[3].feed(-b[2], 1.0f, dt) || p.detectors[2].feed(b[0], 2.0f, dt);
  const bool right = p.detectors[1].feed(a[2], 1.0f, dt) || p.detectors[0].feed(a[0], 2.0f, dt);
  // Polled apart from the strokes, so a pad stroke does not skip the key checks.
  const bool leftKey = strikeKey(p, 1, PIANO_LANE_KEYS[index][0]);
  const bool rightKey = strikeKey(p, 2, PIANO_LANE_KEYS[index][1]);
  // One press at most comes from a call; a left strike wins over a right one.
  if (left || leftKey)
    registerPress(p, 1, m_song.time);
  else if (right || rightKey)
    registerPress(p, 2, m_song.time);
  setCurrentPad(0);
}

void eMusicBoxPiano::playNote(const eMidiEvent& ev) {
  const float volume = minigamePlayers().isMultiplayerDuel() ? DUEL_VOLUME : VOLUME;
  playOn(m_emitter, samplePath(SAMPLE_FOLDER, ev.data1), volume, ev.channel == LEFT_HAND_CHANNEL ? -PAN : PAN);
}

// ---- eMusicBoxBanjo ----

void eMusicBoxBanjo::begin(Actor* actor, State* state) {
  eMusicBox::begin(actor, state);
  for (int key = MIN_SAMPLE_KEY; key <= LAST_SAMPLE_KEY; ++key)
    findOrLoadSample(samplePath(SAMPLE_FOLDER, key).c_str(), false, false);
  printf(" first note loaded = %s\n", samplePath(SAMPLE_FOLDER, MIN_SAMPLE_KEY).c_str());
  printf(" last note loaded = %s\n", samplePath(SAMPLE_FOLDER, LAST_SAMPLE_KEY).c_str());
  m_emitter = sceneEmitter();
  // Update plays no echo while the timer is 0, so nothing sounds before the first note.
  m_echoTimer = 0;
  m_lastKey = 0;
}

int32_t eMusicBoxBanjo::classifyNote(const eMidiEvent& ev) {
  if (ev.type != eMidiEvent::NOTE_ON || ev.data2 == 0) return NO_NOTE;
  // Channels 0 to 3 give lanes 1 to 4; higher channels are not filtered out, so the song has to
  // keep its notes on those four.
  return ev.channel + 1;
}

void eMusicBoxBanjo::processInput(float dt, int index) {
  eMusicBoxPlayer& p = m_players[index];
  setCurrentPad(index + 1);
  const float* a = getPadVector3A();
  // Unlike the piano's, both detectors are fed in every call.
  const bool stroke = p.detectors[1].feed(-a[2], STRUM_SENSITIVITY, dt);
  const bool sideStroke = p.detectors[0].feed(a[0], STRUM_SENSITIVITY, dt);
  const bool shift = strikeKey(p, 1, STRUM_KEY);
  if (stroke || sideStroke || shift) {
    const bool low = keyDownTable[FRET_LOW_KEY] & 0x80, high = keyDownTable[FRET_HIGH_KEY] & 0x80;
    const int32_t lane = low && high ? 3 : high ? 2 : low ? 1 : 4;
    registerPress(p, lane, m_song.time);
  }
  setCurrentPad(0);
}

void eMusicBoxBanjo::playString(int key, float volume, float pan) {
  playOn(m_emitter, samplePath(SAMPLE_FOLDER, key), volume, pan);
}

void eMusicBoxBanjo::playNote(const eMidiEvent& ev) {
  m_lastKey = ev.data1;
  playString(m_lastKey, 0.7f + 0.1f * nextRandom(), 0);
  // A new note replaces the echoes still due from the one before.
  m_echoCount = ECHOES;
  m_echoTimer = ECHO_INTERVAL;
}

void eMusicBoxBanjo::update(eAnimate* anim) {
  eMusicBox::update(anim);
  if (m_echoTimer <= 0 || m_echoCount < 1) return;
  m_echoTimer -= dtOf(anim);
  if (m_echoTimer > 0) return;
  // The count falls from 2 to 1, so the echoes sound at 0.7 and then 0.5; at 0 the check above
  // ends them.
  playString(m_lastKey, 0.2f * float(m_echoCount) + 0.3f, 0.2f * nextRandom() - 0.1f);
  --m_echoCount;
  m_echoTimer = ECHO_INTERVAL;
}
