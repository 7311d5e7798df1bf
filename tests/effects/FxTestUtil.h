/*
 * SetUp() makes a fresh scene current, puts two actors in it, installs the gadget host and empties
 * the message log; a test then adds gadgets and drives them by hand. add() keeps one reference to
 * each gadget, so TearDown() can end and release them while the host, the stored resources and the
 * scene still exist. The log, the host pointer, the resource storage and the current scene outlive
 * a single test, so they are reset around it.
 */
#pragma once
// A scene with an owner actor, a hero host, stored resources and a log of the messages actors get, for the
// effect gadget tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectsTestUtil.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"

struct FxHost : eGadgetHost {
  Actor* hero = nullptr;
  eTransform* observer = nullptr;
  Actor* getHero() const override { return hero; }
  eTransform* getObserverNode() const override { return observer; }
};

// Every message an actor with logMessagesOf got, as "actor:message".
inline std::vector<std::string>& messageLog() {
  // A static local of an inline function is one vector for the whole program, so logging actors
  // and tests in different sources share it.
  static std::vector<std::string> s_log;
  return s_log;
}
struct LoggingActor : Actor {
  using Actor::Actor;
  // The message is not passed on to Actor, so nothing but the log entry comes of it, and the
  // sender gets 1 whatever the message was.
  int receiveMsg(eMsg* msg) override {
    messageLog().push_back(std::string(name().c_str()) + ":" + msg->name().c_str());
    return 1;
  }
};

inline eRefPtr<eTriMesh> quadMesh(const char* name) {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(4);
  const ePoint4 corners[4] = {{0, 0, 0, 1}, {180, 0, 0, 1}, {0, 90, 0, 1}, {180, 90, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    (*set->positions())[i] = corners[i];
    (*set->colours())[i] = {1, 1, 1, 0.5f};
    (*set->texCoords(0))[i] = {float(i % 2), float(i / 2)};
  }
  eRefPtr<eTriMesh> mesh(new eTriMesh(name, nullptr, nullptr, eBox3::empty()));
  mesh->setGeoSet(set.get());
  return mesh;
}

inline eRefPtr<eMsg> refMessage(const char* name, eRefCounter* value, eObject* sender = nullptr) {
  eRefPtr<eMsg> msg(new eRefMsg(name, value));
  msg->setSender(sender);
  return msg;
}

class FxTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    m_actor = new Actor("owner", m_scene.get());
    m_hero = new Actor("hero", m_scene.get());
    m_host.hero = m_hero;
    setGadgetHost(&m_host);
    messageLog().clear();
  }
  void TearDown() override {
    for (Gadget* g : m_gadgets) {
      // A test may add a gadget and never begin it; such a gadget is only released.
      if (g->isBegun()) g->end();
      g->unref();
    }
    m_gadgets.clear();
    // m_host is a member of the fixture and dies with it, so the global pointer must not outlast
    // the test.
    setGadgetHost(nullptr);
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
  }
  template <class T>
  T* add() {
    T* g = new T;
    g->ref();
    m_gadgets.push_back(g);
    return g;
  }
  static void store(const char* name, eResourceStorage::Loader loader, eRefCounter* object) {
    eResourceStorage::instance().addNamed(name, loader, object);
  }
  // A 2 x 2 white image stored under the name.
  static void storeImage(const char* name) {
    eRefPtr<eBitmap> bitmap(new eBitmap);
    bitmap->setName(name);
    store(name, &loadBitmapResource, bitmap.get());
  }
  Actor* actorAt(const char* name, const ePoint3& p) {
    auto* a = new Actor(name, m_scene.get());
    a->setPosition(p);
    return a;
  }

  eRefPtr<eScene> m_scene;
  Actor* m_actor = nullptr;
  Actor* m_hero = nullptr;
  FxHost m_host;
  std::vector<Gadget*> m_gadgets;
};
