/*
 * Saves a small shake scene with one dummy, whose offset controller is constant zero, under the
 * resource name the camera uses. It then creates and resets the camera and installs a global
 * gadget host that returns it as the observer.
 */
#pragma once
// A game camera for the camera tests (its shake resource written first) and a gadget host that answers it as
// the application's observer.
#include <gtest/gtest.h>

#include "camera/GameCamera.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Group.h"

struct ObserverHost : eGadgetHost {
  eTransform* observer = nullptr;
  eTransform* getObserverNode() const override { return observer; }
};

struct GameCameraFixture : testing::Test {
  TestFiles files;
  ObserverHost host;
  eRefPtr<eGameCamera> camera;

  void SetUp() override {
    eRefPtr<eGroup> root(new eGroup("shake", nullptr));
    eRefPtr<eTransform> dummy(new eTransform(eGameCamera::SHAKE_DUMMY, root.get()));
    eRefPtr<eLeafCtrl<ePoint3Key>> offset(new eLeafCtrl<ePoint3Key>(ePoint3{0, 0, 0}));
    dummy->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, offset.get()));
    saveArchive(eGameCamera::SHAKE_RESOURCE, root.get(), Archive::SCENE_VERSION);
    camera = new eGameCamera;
    camera->reset();
    host.observer = camera.get();
    setGadgetHost(&host);
  }
  void TearDown() override {
    // The host holds a plain pointer to the camera, so it is uninstalled before the camera is
    // released. Clearing the resource storage keeps loaded resources from reaching the next test.
    setGadgetHost(nullptr);
    camera = nullptr;
    eResourceStorage::instance().clearAll();
  }
};
