// pammaro_fonts <media folder> <font block source>: renders the built-in fonts into their archives under the media
// folder and into the byte blocks that the application library compiles in. It links the engine alone, so the
// engine's libraries and tests build before anything of the game.
#include <cstdio>

#include "MediaFiles.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "port/dirs/Dirs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: pammaro_fonts <media folder> <font block source>\n");
    return 2;
  }
  eLogf_SetNoMessageBox();
  try {
    if (!portMakeDirectories(argv[1])) eFatal("cannot create folder '%s'.", argv[1]);
    setGameDirectory(argv[1]);
    writeFonts(argv[2]);
  } catch (const eException&) {
    return 1;  // the reporter has printed the message
  }
  return 0;
}
