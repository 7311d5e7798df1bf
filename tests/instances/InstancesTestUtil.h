#pragma once
// Shared pieces of the instance tests: a game folder with a clean resource storage, small images on disk and
// fatal-message capture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"

class InstancesTest : public testing::Test {
 protected:
  void SetUp() override {
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
  }
  void TearDown() override {
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
  }

  // A 4 x 4 image of one colour (R | G << 8 | B << 16 | A << 24) under the game folder.
  void writeImage(const std::string& relative, uint32_t colour) {
    files.write(relative, "");
    eBitmap bitmap(4, 4, eBitmap::RGBA8);
    bitmap.clear(colour);
    bmpSave(relative.c_str(), bitmap);
  }
  std::string saveScene(const std::string& relative, eObject* root) {
    files.write(relative, "");
    saveArchive(relative.c_str(), root, Archive::SCENE_VERSION);
    return relative;
  }

  TestFiles files;
};

