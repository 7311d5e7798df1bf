#pragma once
// The story movies of "movies/movieList.txt" with their cue files of timed language tags, and eMovie, the gadget
// through which scripts play them by name or by index (marking the movie as seen).
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

constexpr const char* MOVIE_LIST_FILE = "movies/movieList.txt";
constexpr int32_t MOVIE_TICKS_PER_SECOND = 30;
// Movie i is marked seen in the game's persistent bool FIRST_MOVIE_BOOL + i.
constexpr int FIRST_MOVIE_BOOL = 40;
constexpr float DEFAULT_MOVIE_MARGIN = 45.0f;

class eMovieTag : public eRefCounter {
 public:
  eString tag;  // a language tag, or "-1" for no text
  int32_t time = 0;
};

class eMovieText : public eRefCounter {
 public:
  void reset();
  eArray<eRefPtr<eMovieTag>> cues;
  int currentCue = -1;
  eWString lines[3];
  float margin = DEFAULT_MOVIE_MARGIN;
};

// The services of the game shell the movies use; the application installs them.
struct eMovieHost {
  virtual ~eMovieHost() = default;
  virtual void enablePersistentBool(int id) = 0;
  // The menu takes no START press while blocked, until START is released.
  virtual void setMenuStartBlocked(bool blocked) = 0;
};
void setMovieHost(eMovieHost* host);

// Reads the list and every cue file; malformed cues, unknown tags and unsorted times are fatal.
void loadMovieList();
void clearMovieList();
int movieCount();
const eString& movieName(int index);
eMovieText* movieText(int index);
// Reads one cue file into the text; fatal on the faults above.
eRefPtr<eMovieText> readMovieCues(const eString& movieName);
void setAvailableMovie(int index);
void playMovieByIndex(int index);
void playMovieByName(const char* name);

class eMovie : public Gadget {
  E_DECLARE_CLASS(eMovie)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;

  void playIth(int index);
  const eString& name() const { return m_movieName; }
  static int classHandler(eObject* object, eMsg* msg);

 private:
  eString m_movieName;
  float m_margin = DEFAULT_MOVIE_MARGIN;
};
