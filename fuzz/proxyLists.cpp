// Feeds arbitrary bytes to the proxy lists of the grass and forest conversions, each line also naming a loaded
// proxy of a small scene, so that the names' colour texts are read too; every fault must end in an engine exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/levelcompile/ProxyConversions.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"

namespace {
constexpr size_t MAX_PROXIES = 16;
std::string s_gameDirectory;

void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = fopen((s_gameDirectory + name).c_str(), "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

// A scene with one loaded proxy per line of the text, of the file the line names.
eRefPtr<eScene> sceneOf(const std::string& text) {
  eRefPtr<eScene> scene(new eScene);
  size_t start = 0;
  for (size_t n = 0; n < MAX_PROXIES && start < text.size(); ++n) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    auto* proxy = new eProxy(line.c_str());
    proxy->setDefinitionPath((line.substr(0, line.find('#')) + ".ar").c_str());
    new eGroup("object", proxy);
    proxy->setFlags(eProxy::LOADED);
    scene->attachChild(proxy);
    start = end + 1;
  }
  return scene;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/pammaro-fuzz-proxylists-XXXXXX";
  if (!mkdtemp(folder)) abort();
  s_gameDirectory = std::string(folder) + "/";
  if (system(("mkdir -p " + s_gameDirectory + "objects").c_str()) != 0) abort();
  setGameDirectory(s_gameDirectory.c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFile(GRASS_LIST_FILE, data, size);
  writeFile(FOREST_LIST_FILE, data, size);
  eRefPtr<eScene> scene = sceneOf(std::string(reinterpret_cast<const char*>(data), size));
  eScene* previous = eScene::current();
  eScene::setCurrent(scene.get());
  try {
    convertProxiesToGrass(scene.get());
    convertProxiesToForest(scene.get());
  } catch (const eException&) {
  }
  eScene::setCurrent(previous);
  return 0;
}
