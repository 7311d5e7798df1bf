/*
 * Plays one movie file at a time as a textured quad with its own sound voice. mpegPlaybackBegin
 * opens the file and builds the bitmap, material and voice in s_movie; mpegPlaybackUpdate decodes
 * a frame when the clock says that it is due; mpegPlaybackEnd takes it all down and gives the
 * music its state back. mpegPlayMovie wraps these calls in a loop that blocks until the movie ends
 * or is skipped. Pauses, whether asked for or caused by lost focus, are taken out of the playing
 * time.
 */
#include "engine/movie/mpegPlayback.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/GlutDriver.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/musicManager.h"
#include "port/gl/GL.h"
#include "port/files/Files.h"
#include "port/gl/GLUT.h"
#include "port/movie/MovieFile.h"
#include "port/sound/DirectSound.h"

namespace {
using Clock = std::chrono::steady_clock;
// The movie's voice holds this much sound; decoded sound is written behind its play cursor.
constexpr uint32_t MOVIE_VOICE_SECONDS = 2;
constexpr int32_t MOVIE_TEXTURE_FLAGS = eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS;

// The movie's own voice, outside the voices that the music manager pauses.
class eMovieVoice {
 public:
  // Samples are 16 bits wide, hence the 2 bytes per channel. At 44100 samples a second and two
  // channels the two seconds would take 352800 bytes. If the buffer cannot be made, the voice is
  // not valid and mpegPlaybackBegin drops it.
  eMovieVoice(dsound::Device* device, uint32_t rate) {
    dsound::BufferDesc desc;
    desc.flags = dsound::CAPS_CTRLVOLUME | dsound::CAPS_GETCURRENTPOSITION2 | dsound::CAPS_GLOBALFOCUS;
    desc.format.channels = portMovieFile::AUDIO_CHANNELS;
    desc.format.samplesPerSec = rate;
    desc.format.blockAlign = 2 * portMovieFile::AUDIO_CHANNELS;
    desc.format.avgBytesPerSec = rate * desc.format.blockAlign;
    desc.bufferBytes = desc.format.avgBytesPerSec * MOVIE_VOICE_SECONDS;
    if (dsound::failed(device->createSoundBuffer(desc, &m_buffer))) m_buffer = nullptr;
    m_bytes = desc.bufferBytes;
  }
  ~eMovieVoice() { delete m_buffer; }
  eMovieVoice(const eMovieVoice&) = delete;
  eMovieVoice& operator=(const eMovieVoice&) = delete;

  bool valid() const { return m_buffer != nullptr; }
  void setOn(bool on) {
    if (!m_buffer) return;
    // An empty buffer is not started; m_on remembers the wish and the first write starts it.
    if (on && m_written > 0) m_buffer->play(dsound::PLAY_LOOPING);
    if (!on) m_buffer->stop();
    m_on = on;
  }
  // Appends the samples after what was written; what does not fit before the play cursor is dropped.
  void write(const std::vector<int16_t>& pcm) {
    if (!m_buffer || pcm.empty()) return;
    uint32_t play = 0, ignored = 0;
    m_buffer->getCurrentPosition(&play, &ignored);
    // The free part of the ring runs from the write position round to the play cursor: in a ring
    // of 1000 bytes with the cursor at 200 and writing at 700 it is 500. Before the first write
    // both stand at 0, where the formula would give 0 although the whole ring is free.
    uint32_t room = m_written == 0 ? m_bytes : (play + m_bytes - m_writeAt) % m_bytes;
    const uint32_t bytes = std::min<uint32_t>(room, uint32_t(pcm.size() * sizeof(int16_t)));
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // A range that crosses the end of the ring comes back as two pieces: 400 bytes from 700 in a
    // ring of 1000 are 300 at the end and 100 at the start.
    if (bytes == 0 || dsound::failed(m_buffer->lock(m_writeAt, bytes, &first, &firstBytes, &second, &secondBytes, 0)))
      return;
    const auto* source = reinterpret_cast<const uint8_t*>(pcm.data());
    memcpy(first, source, firstBytes);
    if (second) memcpy(second, source + firstBytes, secondBytes);
    m_buffer->unlock(first, firstBytes, second, secondBytes);
    m_writeAt = (m_writeAt + bytes) % m_bytes;
    m_written += bytes;
    // Starts the voice on its first data; while paused, m_on is false and the samples just wait.
    if (m_on) m_buffer->play(dsound::PLAY_LOOPING);
  }

 private:
  dsound::Buffer* m_buffer = nullptr;
  uint32_t m_bytes = 0;
  uint32_t m_writeAt = 0;
  uint64_t m_written = 0;
  bool m_on = false;
};

struct eMoviePlayer {
  std::unique_ptr<portMovieFile> file;
  std::unique_ptr<eMovieVoice> voice;
  eRefPtr<eMaterial> material;
  eRefPtr<eBitmap> bitmap;
  // What the music manager's mute returned, handed back to unmute at the end.
  int muteFlags = 0;
  bool paused = false;
  Clock::time_point started;
  // The sum of the finished pauses; one still running is measured from pausedAt.
  Clock::duration pausedFor{};
  Clock::time_point pausedAt;
};

eMoviePlayer s_movie;
bool s_soundSystemChosen = false;
bool s_frameLimit = false;
// While set, the skip button is held from an earlier press and is ignored until it is released.
bool s_skipLatch = false;
bool s_previousSkip = false;
uint32_t s_heldLatches[std::size(MOVIE_FILTERED_ACTIONS)] = {};
// Every input poll latches the held movie-skip buttons.
const bool s_pollFilterInstalled = (padRecordPollHook = &filterHeldMovieSkipButtons, true);

// The file pointer alone decides whether a movie is open.
bool isOpen() { return s_movie.file != nullptr; }

// The window's focus as the frame last reported it, and whether the loss of it holds the open movie: a movie that a
// menu paused stays paused when the focus returns.
bool s_windowActive = true;
bool s_heldForFocus = false;

void setPaused(bool on) {
  // A repeated request must not get through: a second pause would move pausedAt forward and the
  // time before it would count as playing time.
  if (!isOpen() || s_movie.paused == on) return;
  s_movie.paused = on;
  if (on) {
    s_movie.pausedAt = Clock::now();
  } else {
    s_movie.pausedFor += Clock::now() - s_movie.pausedAt;
  }
  if (s_movie.voice) s_movie.voice->setOn(!on);
}

void holdForFocus(bool active) {
  s_windowActive = active;
  // A movie that is already paused is not marked as held, so the focus coming back does not start
  // it.
  if (!active && isOpen() && !s_movie.paused) {
    setPaused(true);
    s_heldForFocus = true;
  } else if (active && s_heldForFocus) {
    s_heldForFocus = false;
    setPaused(false);
  }
}

// Runs during static initialisation, which puts the hook in place without a call from elsewhere.
const bool s_focusHookSet = [] {
  movieFocusHook = &holdForFocus;
  return true;
}();

void fatalMovie(const char* what, const eString& path, const std::string& error) {
  eFatal("%s: %s\nMovie: '%s'\nBink Last error: %s\n", "mpegPlaybackBegin", what, path.c_str(), error.c_str());
}

// While paused the time stands still at pausedAt. A movie paused from second 5 to second 8 has
// played 7 seconds at second 10.
double playingSeconds() {
  const Clock::time_point now = s_movie.paused ? s_movie.pausedAt : Clock::now();
  return std::chrono::duration<double>(now - s_movie.started - s_movie.pausedFor).count();
}

// At 30 frames a second, frame number 45 is due after 1.5 seconds, and frame 0 at once.
bool frameDue() { return playingSeconds() * s_movie.file->framesPerSecond() >= double(s_movie.file->frameNumber()); }

void decodeOneFrame() {
  eBitmap* b = s_movie.bitmap.get();
  // When no frame is decoded, the bitmap and its texture keep the last picture and no sound is
  // taken.
  if (!s_movie.file->decodeFrame(b->pixels(), b->rowSize(), b->width(), b->height())) return;
  b->markDirty();
  b->updateTexture();
  if (s_movie.voice) s_movie.voice->write(s_movie.file->takeAudio());
}

// The window's event reads end on a drained queue: that is no failure of the caller's.
void pumpWindowMessages() {
  const int callerErrno = errno;
  if (hasGameWindow()) glutMainLoopEvent();
  glutAppPollFocus();
  errno = callerErrno;
}
}  // namespace

void noteExternalFile(const char* name) { eFS::noteLoadTestEntry((eString("?externalFile: ") + name).c_str()); }

void mpegPlaybackBegin(const char* name, int32_t width, int32_t height) {
  // The old movie has to end before the new mute, so that its own mute flags are given back first.
  if (isOpen()) mpegPlaybackEnd();
  s_movie.muteFlags = theMusicManager()->mute();
  const eString relative = eString(name) + MOVIE_EXTENSION;
  noteExternalFile(relative.c_str());
  std::string hostPath;
  // This path only serves the error message when neither root holds the file; the loop replaces it
  // with the one found.
  eString path = addTrailingSlash(getRemoteCommonPath()) + relative;
  // The data roots in the file layer's order: the game directory, then the common data path.
  for (const eString& root : {getGameDirectory(), getRemoteCommonPath()})
    if (portResolvePath(root.c_str(), relative.c_str(), false, &hostPath) == portPathStatus::Found) {
      path = addTrailingSlash(root) + relative;
      break;
    }
  if (hostPath.empty()) fatalMovie("BinkOpen failed", path, "file not found");
  s_soundSystemChosen = true;
  std::string error;
  s_movie.file = portMovieFile::open(hostPath, error);
  if (!s_movie.file) fatalMovie("BinkOpen failed", path, error);
  // Without a voice the movie plays silently at the same pace, since frames follow the clock and
  // not the sound.
  if (s_movie.file->hasAudio() && !soundOff && soundDevice()) {
    s_movie.voice = std::make_unique<eMovieVoice>(soundDevice(), uint32_t(s_movie.file->audioRate()));
    if (!s_movie.voice->valid()) s_movie.voice.reset();
  }
  if (s_movie.voice) s_movie.voice->setOn(true);

  s_movie.bitmap = new eBitmap(width, height, eBitmap::RGB8);
  // Zeroed, so the texture is black until the first frame is decoded.
  memset(s_movie.bitmap->pixels(), 0, size_t(s_movie.bitmap->getDataSize()));
  s_movie.bitmap->setNoMipmaps(true);
  auto* texture = new eTexture(s_movie.bitmap.get());
  texture->setFlags(MOVIE_TEXTURE_FLAGS);
  auto* state = new eMaterialState;
  state->emissive = ePoint4{1, 1, 1, 1};
  state->setLit(false);
  s_movie.material = new eMaterial(texture);
  s_movie.material->setState(state);
  s_movie.material->setBlend(false);
  s_movie.material->setTwoSided(true);
  s_movie.paused = false;
  s_movie.pausedFor = {};
  // The clock starts after the setup, so time spent opening the file does not make frames due.
  s_movie.started = Clock::now();
  s_heldForFocus = false;
  // A movie opened while the window lacks focus starts out held. This needs the file open and
  // paused cleared, so it comes last.
  if (!s_windowActive) holdForFocus(false);
}

// Not a pure query, as it also moves the skip state along. A button held since before the movie
// sets the latch and is ignored until released; a fresh press ends the movie. That branch leaves
// s_previousSkip as it was, so asking again with the button still down gives false again.
bool mpegPlaybackIsPlaying() {
  if (!isOpen()) return false;
  const int32_t frame = s_movie.file->frameNumber();
  if (s_frameLimit && frame >= MOVIE_FRAME_LIMIT) return false;
  // The frame > 0 test keeps a file that reports 0 frames from ending before its first one.
  if ((frame >= s_movie.file->frameCount() && frame > 0) || s_movie.file->drained()) return false;
  const bool skip = isPadButtonDown(MOVIE_SKIP_ACTION);
  if (s_skipLatch) {
    s_skipLatch = skip;
    return true;
  }
  s_skipLatch = skip;
  if (skip && !s_previousSkip) {
    s_skipLatch = false;
    return false;
  }
  s_previousSkip = skip;
  return true;
}

// Decodes at most one frame per call, so a movie that is two frames behind needs two calls to
// catch up. The state is asked again afterwards because that frame may have been the last.
bool mpegPlaybackUpdate() {
  if (!mpegPlaybackIsPlaying()) return false;
  if (!s_movie.paused && frameDue()) decodeOneFrame();
  return mpegPlaybackIsPlaying();
}

// Ignores both the clock and the pause.
bool mpegPlaybackStepFrame() {
  if (!isOpen()) return false;
  const int32_t before = s_movie.file->frameNumber();
  decodeOneFrame();
  return s_movie.file->frameNumber() > before;
}

// The frame may fill only part of the bitmap: a width of 640 in a bitmap of 1024 gives u = 0.625.
// A movie larger than the bitmap stops at 1.
void mpegPlaybackTexCoords(float& u, float& v) {
  u = v = 0;
  if (!isOpen()) return;
  u = std::min(1.0f, float(s_movie.file->width()) / float(s_movie.bitmap->width()));
  v = std::min(1.0f, float(s_movie.file->height()) / float(s_movie.bitmap->height()));
}

void mpegPlaybackDraw(eDrawContext& ctx, float x, float y, float w, float h) {
  if (!isOpen()) return;
  mpegPlaybackBindMaterial(ctx);
  glColor4f(1, 1, 1, 1);
  float u, v;
  mpegPlaybackTexCoords(u, v);
  drawQuad2DUV(x, y, w, h, 0, 0, u, v);
}

void mpegPlaybackBindMaterial(eDrawContext& ctx) {
  if (isOpen()) ctx.setMaterial(s_movie.material.get(), 0);
}

void mpegPlaybackUnbindMaterial(eDrawContext& ctx) { ctx.setMaterial(nullptr, 0); }

bool mpegPlaybackEnd() {
  if (!isOpen()) return false;
  s_movie.voice.reset();
  s_movie.file.reset();
  if (s_movie.bitmap) s_movie.bitmap->releaseTexture();
  // The draw context has to forget the material while s_movie still holds it, hence before the
  // references are dropped.
  if (eDrawContext* ctx = eDrawContext::global()) ctx->forgetMaterial(s_movie.material.get());
  s_movie.material = nullptr;
  s_movie.bitmap = nullptr;
  theMusicManager()->unmute(s_movie.muteFlags);
  s_movie.muteFlags = 0;
  return true;
}

void mpegPlaybackPause(bool on) {
  // An explicit pause or resume overrides the hold for lost focus, so the focus coming back no
  // longer changes the state.
  s_heldForFocus = false;
  setPaused(on);
}

void mpegPlaybackResume(bool on) { mpegPlaybackPause(!on); }
void mpegPlaybackSetFrameLimit(bool on) { s_frameLimit = on; }

bool mpegPlaybackIsOpen() { return isOpen(); }
int32_t mpegPlaybackWidth() { return isOpen() ? s_movie.file->width() : 0; }
int32_t mpegPlaybackHeight() { return isOpen() ? s_movie.file->height() : 0; }
int32_t mpegPlaybackFrameCount() { return isOpen() ? s_movie.file->frameCount() : 0; }
int32_t mpegPlaybackFrameNumber() { return isOpen() ? s_movie.file->frameNumber() : 0; }
eMaterial* mpegPlaybackMaterial() { return s_movie.material.get(); }

bool mpegPlayMovie(const char* name) {
  s_skipLatch = false;
  // A button already down at the start counts as held, not as a press that skips the movie.
  s_previousSkip = isPadButtonDown(MOVIE_SKIP_ACTION);
  mpegPlaybackBegin(name, MOVIE_BITMAP_WIDTH, MOVIE_BITMAP_HEIGHT);
  eDrawContext* ctx = eDrawContext::global();
  while (mpegPlaybackIsPlaying()) {
    pumpWindowMessages();
    if (ctx && hasGameWindow()) {
      clearFrame(0, 0, 0);
      pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
      mpegPlaybackBindMaterial(*ctx);
      mpegPlaybackUpdate();
      mpegPlaybackDraw(*ctx, 0, 0, virtualScreenWidth(), virtualScreenHeight());
      mpegPlaybackUnbindMaterial(*ctx);
      popOrtho2D();
      swapFrameBuffers();
    } else {
      // Without a window or draw context the movie still runs to its end, only unseen.
      mpegPlaybackUpdate();
    }
    // This loop keeps control until the movie is over, so it has to poll the input itself for the
    // skip button.
    pollInput();
  }
  return mpegPlaybackEnd();
}

// Bit 0 of a latch means that the button has been seen up since the last reset. Until then a held
// button is reported as 0; after its release, later presses pass through unchanged until the next
// reset.
void filterHeldMovieSkipButtons(ePadValues& pad) {
  for (size_t i = 0; i < std::size(MOVIE_FILTERED_ACTIONS); ++i) {
    uint8_t& action = pad.actions[MOVIE_FILTERED_ACTIONS[i]];
    if (action == 0)
      s_heldLatches[i] |= 1;
    else if ((s_heldLatches[i] & 1) == 0)
      action = 0;
  }
}

void resetMovieSkipInput() {
  for (uint32_t& latch : s_heldLatches) latch = 0;
  // The current values were read before the latches were cleared, so they are filtered at once
  // instead of at the next poll.
  if (ePadDevice* pad = getPadDevice(isPadMenuMode() ? 0 : 1)) filterHeldMovieSkipButtons(pad->current);
}
