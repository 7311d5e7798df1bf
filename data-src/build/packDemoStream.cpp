// pammaro_demo_stream <media folder>: starts the demo level from the loose files that pammaro_media wrote, with
// the file layer recording, ends it, and packs the level's stream in the order the start opened its files.
#include <cstdio>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/modules/ModuleLink.h"
#include "quib2/LevelStart.h"

// The level start needs no application factory; the class libraries linked whole refer to one.
eApplication* createGameApplication() { return nullptr; }

namespace {
class RecordingApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pammaro_demo_stream <media folder>\n");
    return 2;
  }
  eLogf_SetNoMessageBox();
  try {
    setGameDirectory(argv[1]);
    setRemoteCommonPath(argv[1]);  // only the media folder, never a media/ below the working folder
    RecordingApplication app;
    linkGameplayModule();  // the music manager's tracks belong to the stream
    writeDemoNavi();
    eFS::startRecording();
    eQuib2Level::start(app, DEMO_LEVEL_NAME, DEMO_STREAM_LANGUAGES[0]);
    eQuib2Level::end(app.sceneReference());
    writeDemoStream(eFS::stopRecording());
  } catch (const eFileNotFoundException& e) {
    fprintf(stderr, "%s: %s\n", argv[1], e.getMessage().c_str());
    return 1;
  } catch (const eException&) {
    return 1;  // the reporter has printed the message
  }
  return 0;
}
