#pragma once
// A compiled inline class run as an actor of a fresh current scene, for the gadget tests.
#include <gtest/gtest.h>

#include <string>

#include "compiler/CompilerTestUtil.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Scene.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"

// Captures standard output for its lifetime, also when a fatal error leaves the call.
class StdoutCapture {
 public:
  StdoutCapture() { testing::internal::CaptureStdout(); }
  ~StdoutCapture() {
    if (!m_taken) testing::internal::GetCapturedStdout();
  }
  std::string take() {
    m_taken = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool m_taken = false;
};

// A host with a hero and an observer that records the game clock it is given; installed for its lifetime.
class TestHost : public eGadgetHost {
 public:
  TestHost() { setGadgetHost(this); }
  ~TestHost() { setGadgetHost(nullptr); }
  Actor* getHero() const override { return hero; }
  eTransform* getObserverNode() const override { return observer; }
  bool getViewProjection(eMatrix4* out) const override {
    *out = viewProjection;
    return hasViewProjection;
  }
  void setTimeScale(float s) override { timeScale = s; }
  int localPlayerCount() const override { return players.count(); }
  Actor* localPlayerActor(int i) const override { return i >= 0 && i < players.count() ? players[i] : nullptr; }

  eArray<Actor*> players;
  Actor* hero = nullptr;
  eTransform* observer = nullptr;
  bool hasViewProjection = false;
  eMatrix4 viewProjection = eMatrix4::identity();
  float timeScale = -1;
};

struct ScriptedScene {
  CompilerFiles files;
  eRefPtr<eScene> scene{new eScene};
  eArray<eRefPtr<Actor>> actors;

  ScriptedScene() {
    scene->setName("$");
    eScene::setCurrent(scene.get());
  }
  ~ScriptedScene() {
    for (const eRefPtr<Actor>& a : actors) a->end();
    eScene::setCurrent(nullptr);
  }
  // The actor of the class text, attached to the parent (the scene when null), not yet begun.
  Actor* add(const char* classText, eGroup* parent = nullptr) {
    eRefPtr<eNode> node = createActor(classText);
    EXPECT_TRUE(node && node->isKindOf<Actor>()) << classText;
    if (!node || !node->isKindOf<Actor>()) return nullptr;
    Actor* a = static_cast<Actor*>(node.get());
    a->attachTo(parent ? parent : scene.get(), -1);
    actors.append(a);
    return a;
  }
  // Begins and starts the actor, answering what it printed.
  static std::string start(Actor* a) {
    StdoutCapture out;
    a->begin();
    a->startScript();
    return out.take();
  }
  // Runs the class's function of that name, answering what it printed.
  static std::string call(Actor* a, const char* function) {
    int slot = -1;
    for (int i = 0; i < a->script()->functions().count(); ++i) {
      const Fnct* f = a->script()->functions()[i].get();
      if (f && f->name.equals(function)) slot = i;
    }
    EXPECT_GE(slot, 0) << function;
    StdoutCapture out;
    a->runScriptFunction(slot);
    return out.take();
  }
  static std::string frames(Actor* a, int count, float dt = 1) {
    StdoutCapture out;
    for (int i = 0; i < count; ++i) a->onAnimTime(dt);
    return out.take();
  }
};
