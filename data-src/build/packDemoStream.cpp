// pammaro_demo_stream <media folder>: starts the demo level from the loose files that pammaro_media wrote, with
// the file layer recording and the heroes loaded, ends it, and packs the level's stream in the order the start opened its files; the same
// for each level of the demo's level list.
// pammaro_demo_stream <media folder> -navi: generates the levels' navigation files first, in a run of its own, so
// that nothing it loads is already loaded when the recorded starts run.
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoEffectsLevel.h"
#include "DemoFlow.h"
#include "DemoFighters.h"
#include "DemoGadgets.h"
#include "DemoWorks.h"
#include "DemoHudGarden.h"
#include "DemoLevel.h"
#include "DemoMinigame.h"
#include "DemoRailway.h"
#include "DemoVis.h"
#include "DemoRides.h"
#include "HeroLevelApplication.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/app/theLang.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundDevice.h"
#include "framework/LevelStart.h"
#include "game/GameApplication.h"
#include "main/ModuleLink.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "title/MetaGame.h"

// The level start needs no application factory; the class libraries linked whole refer to one.
eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr char NAVI_MODE[] = "-navi";

// Starts the level recording its file opens and packs its stream; a multiplayer level starts in multiplayer mode,
// with the duel's heroes, into the stream of its "_mp" group.
void packLevel(HeroLevelApplication& app, const char* level, bool multiplayer = false) {
  theGame().setMPMode(multiplayer);
  app.levelName = level;
  eFS::startRecording();
  eQuib2Level::start(app, level, DEMO_STREAM_LANGUAGES[0], multiplayer, "", eQuib2Level::menuFileSteps(multiplayer));
  app.endLevel();
  writeDemoStream(eFS::stopRecording(), multiplayer ? (std::string(level) + DEMO_MP_STREAM_SUFFIX).c_str() : level);
  releaseAllSamples();  // each stream holds the waves of a fresh start; a running game skips those it has
  theGame().setMPMode(false);
  requestedLocalPlayers = 1;
}
// The levels reach the level list and the meta game, as in the game.
void linkLevelListModules() {
  linkGameModule();
  linkTitleModule();
  // The multiplayer map loads the pictures of the levels the list tags for it.
  theGame().load();
}
}  // namespace

int main(int argc, char** argv) {
  const bool navi = argc == 3 && strcmp(argv[2], NAVI_MODE) == 0;
  if (argc != 2 && !navi) {
    fprintf(stderr, "usage: pammaro_demo_stream <media folder> [%s]\n", NAVI_MODE);
    return 2;
  }
  eLogf_SetNoMessageBox();
  try {
    setGameDirectory(argv[1]);
    setRemoteCommonPath(argv[1]);  // only the media folder, never a media/ below the working folder
    HeroLevelApplication app;
    linkEngineModule();  // as the game does first: scripts reach the engine's static gadgets by name
    linkGameplayModule();  // the music manager's tracks belong to the stream
    linkUIModule();  // the heroes' power-up managers place their panels in the UI manager's player container
    linkEffectsModule();  // scripts reach the full-screen sprite and the motion blur by name
    useOfflineSoundDevice();  // so are the waves the level's nodes preload
    // The dialogue writers register the voices of their tags, the world maps their texts and the minigame frame
    // checks its texts: all look them up in the language table.
    theLang.setLanguage(DEMO_STREAM_LANGUAGES[0]);
    theLang.load();
    if (navi) {
      writeDemoNavi(DEMO_LEVEL_NAME);
      linkLevelListModules();
      for (const char* level : DEMO_FLOW_LEVELS) writeDemoNavi(level);
      writeDemoNavi(DEMO_RAILWAY_LEVEL);
      writeDemoNavi(DEMO_HAND_CAR_LEVEL);
      writeDemoNavi(DEMO_FROBSEL_LEVEL);
      writeDemoNavi(DEMO_VIS_LEVEL);
      for (const char* level : {DEMO_DOGCART_LEVEL, DEMO_DOGCART_WII_LEVEL, DEMO_HORSE_LEVEL, DEMO_BULL_LEVEL,
                                DEMO_CHARIOT_LEVEL})
        writeDemoNavi(level);
      writeDemoNavi(DEMO_GADGETS_LEVEL);
      writeDemoNavi(DEMO_WORKS_LEVEL);
      writeDemoNavi(DEMO_EFFECTS_LEVEL);
      writeDemoNavi(DEMO_HUD_LEVEL);
      writeDemoNavi(DEMO_FIGHTERS_LEVEL);
      for (const char* level : DEMO_MP_LEVELS) writeDemoNavi(level);
      return 0;
    }
    // The engine's demo level is no level of the list; the in-process level tests load it without heroes, and
    // without the title's modules, whose files the stream holds for the game: a start that skips them reads on.
    linkLevelListModules();
    app.heroes = false;
    packLevel(app, DEMO_LEVEL_NAME);
    app.heroes = true;
    for (const char* level : DEMO_FLOW_LEVELS) packLevel(app, level);
    packLevel(app, DEMO_RAILWAY_LEVEL);
    packLevel(app, DEMO_HAND_CAR_LEVEL);
    packLevel(app, DEMO_FROBSEL_LEVEL);
    packLevel(app, DEMO_VIS_LEVEL);
    for (const char* level : {DEMO_DOGCART_LEVEL, DEMO_DOGCART_WII_LEVEL, DEMO_HORSE_LEVEL, DEMO_BULL_LEVEL,
                              DEMO_CHARIOT_LEVEL})
      packLevel(app, level);
    packLevel(app, DEMO_GADGETS_LEVEL);
    packLevel(app, DEMO_WORKS_LEVEL);
    packLevel(app, DEMO_EFFECTS_LEVEL);
    packLevel(app, DEMO_HUD_LEVEL);
    packLevel(app, DEMO_FIGHTERS_LEVEL);
    for (const char* level : DEMO_MP_LEVELS) packLevel(app, level, true);
    // The music box's duel: the multiplayer start of the minigame level, with two players in a duel.
    theMetaGame().startMultiplayer();
    theMetaGame().addPlayer(eWString(u"PL1"));
    theMetaGame().addPlayer(eWString(u"PL2"));
    theMetaGame().setDuel(true);
    packLevel(app, DEMO_MINIGAME_LEVEL, true);
    theMetaGame().startSingleplayer();
  } catch (const eFileNotFoundException& e) {
    fprintf(stderr, "%s: %s\n", argv[1], e.getMessage().c_str());
    return 1;
  } catch (const eException&) {
    return 1;  // the reporter has printed the message
  }
  return 0;
}
