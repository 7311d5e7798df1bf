// pammaro_media <media folder>: writes the demo data as loose files (pammaro_fonts writes the fonts);
// pammaro_demo_stream packs the level's stream from them.
#include <cstdio>

#include "DemoEffectsLevel.h"
#include "DemoFlow.h"
#include "DemoFighters.h"
#include "DemoGadgets.h"
#include "DemoWorks.h"
#include "DemoHudGarden.h"
#include "DemoLevel.h"
#include "DemoTitle.h"
#include "DemoMinigame.h"
#include "DemoRailway.h"
#include "DemoVis.h"
#include "DemoRides.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "port/dirs/Dirs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pammaro_media <media folder>\n");
    return 2;
  }
  eLogf_SetNoMessageBox();
  try {
    if (!portMakeDirectories(argv[1])) eFatal("cannot create folder '%s'.", argv[1]);
    setGameDirectory(argv[1]);
    writeConfigFile();
    writeLanguageFiles();
    writeScripts();
    writeDemoLevel();
    writeDemoFlow();
    writeDemoMinigame();
    writeDemoSession();
    writeDemoCharacter();
    writeSoundFiles();
    writeDemoMenu();
    writeDemoHud();
    writeDemoMatch();
    writeDemoTitle();
    writeDemoRailway();
    writeDemoVis();
    writeDemoRides();
    writeDemoGadgets();
    writeDemoWorks();
    writeDemoEffectsLevel();
    writeDemoHudGarden();
    writeDemoFighters();
  } catch (const eException&) {
    return 1;  // the reporter has printed the message
  }
  return 0;
}
