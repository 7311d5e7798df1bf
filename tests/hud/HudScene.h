#pragma once
// A level scene with the 2D overlay node and one hero, the UI manager begun on it.
#include <gtest/gtest.h>

#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "game/Ortho2D.h"
#include "game/UIManager.h"
#include "tcpdrv/theMPGame.h"

// A 2 x 2 picture stored under the file name, so that no file is read for it.
inline void storePicture(const char* fileName) {
  eRefPtr<eBitmap> bitmap(new eBitmap(2, 2, eBitmap::RGBA8));
  eResourceStorage::instance().addNamed(fileName, &loadBitmapResource, bitmap.get());
}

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
