// The game flow's text files: a movie's cue file and the level list, from the first byte's choice; every fault must
// end in an engine exception naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/movie/MovieList.h"
#include "framework/GameSession.h"

eApplication* createGameApplication() { return nullptr; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFolder folder("flow");
  if (size == 0) return 0;
  const bool cues = data[0] == 'm';
  folder.write(cues ? "movies/cut.txt" : ePlainLevelList::LEVEL_FILE, data + 1, size - 1);
  setGameDirectory(folder.path().c_str());
  try {
    if (cues) {
      eRefPtr<eMovieText> text = readMovieCues("movies/cut");
      for (int i = 1; i < text->cues.count(); ++i)
        if (text->cues[i]->time <= text->cues[i - 1]->time) abort();
    } else {
      ePlainLevelList list;
      list.load();
      if (list.levelCount() == 0) abort();
    }
  } catch (const eException&) {
  }
  return 0;
}
