#pragma once
// Shared pieces of the level tests: a clean resource storage, scene archives on disk and actor stand-ins.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"

// Each test starts with an empty storage and no current scene, in its own game folder.
class LevelTest : public testing::Test {
 protected:
  void SetUp() override {
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
    actorFactories().clear();
    theProxyHooks.createActor = &makeActor;
  }
  void TearDown() override {
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
    theProxyHooks = eProxyHooks();
    clearGeoproxyDegradationList();
  }

  // Saves the scene under the game folder; answers the relative name.
  std::string saveScene(const std::string& relative, eObject* root) {
    files.write(relative, "");
    saveArchive(relative.c_str(), root, Archive::SCENE_VERSION);
    return relative;
  }

  using Factory = std::function<eRefPtr<eNode>()>;
  static std::map<std::string, Factory>& actorFactories() {
    static std::map<std::string, Factory> factories;
    return factories;
  }
  static eRefPtr<eNode> makeActor(const eString& name) {
    auto it = actorFactories().find(name.c_str());
    return it == actorFactories().end() ? eRefPtr<eNode>() : it->second();
  }

  TestFiles files;
};

inline eProxy* addProxy(eGroup* parent, const char* name, const char* target, int32_t category) {
  auto* proxy = new eProxy(name);
  proxy->setDefinitionPath(target);
  proxy->setCategory(category);
  parent->attachChild(proxy);
  return proxy;
}
