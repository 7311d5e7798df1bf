#pragma once
// A level scene with the 2D overlay node and one hero, the UI manager begun on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/Paths.h"

#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"
#include "ui/UIManager.h"

// A 2 x 2 picture stored under the file name, so that no file is read for it.
inline void storePicture(const char* fileName) {
  eRefPtr<eBitmap> bitmap(new eBitmap(2, 2, eBitmap::RGBA8));
  eResourceStorage::instance().addNamed(fileName, &loadBitmapResource, bitmap.get());
}

// A data root of its own in a temporary folder, removed with its files at the end.
struct DataRoot {
  std::string path;
  DataRoot() {
    char pattern[] = "/tmp/hudTestsXXXXXX";
    path = mkdtemp(pattern);
    setGameDirectory(path.c_str());
  }
  ~DataRoot() { std::filesystem::remove_all(path); }
  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path file = std::filesystem::path(path) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A UTF-16 language file of (tag, text) rows of ASCII text, with a byte-order mark.
  void writeLanguage(const std::string& relative, std::initializer_list<std::pair<const char*, const char*>> rows) const {
    std::string bytes = "\xFF\xFE";
    for (const auto& [tag, text] : rows)
      for (char c : std::string(tag) + ", 0,\"" + text + "\"\r\n") bytes += std::string{c, '\0'};
    write(relative, bytes);
  }
};

struct HudScene : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<eOrtho2D> ortho{new eOrtho2D};
  eRefPtr<Actor> hero{new Actor};
  eUIManager& ui = theUIManager();
  void SetUp() override {
    eScene::setCurrent(scene.get());
    ortho->setName("OrthoNode");
    scene->attachChild(ortho.get(), -1);
    theMPGame().addPlayer(hero.get(), nullptr);
    ui.begin(nullptr, nullptr);
  }
  void TearDown() override {
    ui.end();
    theMPGame().removeAllPlayers();
    eScene::setCurrent(nullptr);
    eResourceStorage::instance().clearAll();
  }
};
