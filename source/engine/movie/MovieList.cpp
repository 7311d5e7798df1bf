/*
 * Keeps the list of story movies with their timed text cues and plays them. loadMovieList fills
 * two parallel arrays, in which entry i of s_texts belongs to entry i of s_names. Playing by index
 * resets the cue text first, and eMovie::playIth also marks the movie as seen; playing by name
 * does neither. Both ways end in playMovie, which returns when the movie is over.
 */
#include "engine/movie/MovieList.h"

#include <cstdio>
#include <strings.h>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/app/theLang.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/sound/musicManager.h"

E_IMPLEMENT_TABLE_CLASS(eMovie, eMovie, &eMovie::classHandler)

namespace {
constexpr int MAX_CUE_TAG = 256;
// A cue lies within a day of the movie's start.
constexpr int32_t MAX_CUE_TICKS = 24 * 60 * 60 * MOVIE_TICKS_PER_SECOND;
eArray<eString> s_names;
eArray<eRefPtr<eMovieText>> s_texts;
// Not owned, and may be null; the calls through it are skipped then.
eMovieHost* s_host = nullptr;

// The music is silenced before the movie and its last piece resumed after it, which works because
// mpegPlayMovie blocks until the end. Blocking START afterwards keeps a press still held from the
// movie away from the menu.
void playMovie(const char* name) {
  if (s_host) s_host->setMenuStartBlocked(false);
  eMusicManager* music = theMusicManager();
  music->stop();
  music->mute();
  mpegPlayMovie(name);
  music->unmute(0);
  music->playLast();
  if (s_host) s_host->setMenuStartBlocked(true);
}

ScriptCell nativePlayIth(eObject* object, ScriptCell index) {
  static_cast<eMovie*>(object)->playIth(cellToInt(index));
  return 0;
}
}  // namespace

void setMovieHost(eMovieHost* host) { s_host = host; }

// -1 stands for the time before the first cue.
void eMovieText::reset() {
  currentCue = -1;
  for (eWString& line : lines) line = eWString();
}

eRefPtr<eMovieText> readMovieCues(const eString& name) {
  eRefPtr<eMovieText> text(new eMovieText);
  const eString file = name + ".txt";
  TextFileReader reader(file.c_str(), false);
  char line[MAX_LIST_LINE];
  while (reader.readLine(line, MAX_LIST_LINE)) {
    int seconds = 0, frames = 0;
    char tag[MAX_CUE_TAG] = {};
    // A cue needs all three fields, as in "1:15 tag". The width of 255 leaves room in the buffer
    // for the terminating zero.
    if (sscanf(line, "%d:%d %255s", &seconds, &frames, tag) < 3) reader.error("parse error <%s>.", line);
    if (strcasecmp(tag, "-1") != 0 && !theLang.hasTag(tag)) reader.error("tag not found <%s>.", tag);
    // Computed in 64 bits so that a huge number of seconds reaches the range test instead of
    // overflowing. "1:15" gives 1 * 30 + 15 = 45 ticks, and the limit is 2592000.
    const int64_t ticks = int64_t(seconds) * MOVIE_TICKS_PER_SECOND + frames;
    if (seconds < 0 || frames < 0 || ticks > MAX_CUE_TICKS)
      reader.error("time out of range <%s>; MAX_CUE_TICKS is %i.", line, MAX_CUE_TICKS);
    eRefPtr<eMovieTag> cue(new eMovieTag);
    cue->tag = eString(tag);
    cue->time = int32_t(ticks);
    const int n = text->cues.count();
    // Times must rise strictly: a second cue at tick 45 is as fatal as one at 44.
    if (n > 0 && cue->time <= text->cues[n - 1]->time)
      eFatal(" Times of tags in movie %s are not sorted correctly !", file.c_str());
    text->cues.append(cue);
  }
  return text;
}

void loadMovieList() {
  // Emptying both arrays first makes a repeated load replace the list and keeps the indices of
  // names and texts equal.
  clearMovieList();
  readLinesFromFile(s_names, MOVIE_LIST_FILE);
  for (int i = 0; i < s_names.count(); ++i) noteExternalFile(s_names[i].c_str());
  for (int i = 0; i < s_names.count(); ++i) s_texts.append(readMovieCues(s_names[i]));
}

void clearMovieList() {
  s_names.clear();
  s_texts.clear();
}

int movieCount() { return s_names.count(); }
// Does not test the index, unlike movieText, so the caller has to keep it below movieCount.
const eString& movieName(int index) { return s_names[index]; }
eMovieText* movieText(int index) { return index >= 0 && index < s_texts.count() ? s_texts[index].get() : nullptr; }

// Fatal on a bad index. With three movies the valid indices are 0 to 2, and index 2 sets the
// persistent bool 42.
void setAvailableMovie(int index) {
  if (index < 0 || index > s_names.count() - 1)
    eFatal("eMovie::setAvailableMovie out of range. Idx = %d  max = %d", index, s_names.count() - 1);
  if (s_host) s_host->enablePersistentBool(FIRST_MOVIE_BOOL + index);
}

void playMovieByIndex(int index) {
  if (eMovieText* text = movieText(index)) text->reset();
  if (index >= 0 && index < s_names.count()) playMovie(s_names[index].c_str());
}

void playMovieByName(const char* name) {
  printf("PLAY MOVIE: %s\n", name);
  playMovie(name);
}

void eMovie::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!m_movieName.isEmpty()) noteExternalFile(m_movieName.c_str());
}

// setAvailableMovie comes first, so a bad index is fatal before anything plays, and a movie counts
// as seen even if the player skips it.
void eMovie::playIth(int index) {
  setAvailableMovie(index);
  if (eMovieText* text = movieText(index)) text->margin = m_margin;
  playMovieByIndex(index);
}

int eMovie::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("play", nullptr);
    e->enumSimpleProc("playIth", &nativePlayIth, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("movieName", offsetof(eMovie, m_movieName), "");
    e->enumFloatProp("margin", offsetof(eMovie, m_margin), DEFAULT_MOVIE_MARGIN);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eMovie>() && msg && msg->is("play")) {
    playMovieByName(static_cast<eMovie*>(object)->m_movieName.c_str());
    return 1;
  }
  return defaultClassHandler(object, msg);
}
