#pragma once
// Archive round trips, fatal-error texts, a recording draw context and a recording node for the scene tests.
#include <functional>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"
#include "core/FatalMessage.h"
#include "core/ArchiveBytes.h"

// Counts what the draw walk asks of the context; the sphere test answers a preset result.
class RecordingContext : public eDrawContext {
 public:
  float multiplyAlpha(float factor) override {
    ++alphaChanges;
    return eDrawContext::multiplyAlpha(factor);
  }
  int testSphere(const ePoint3& centre, float radius) override {
    ++sphereTests;
    return useObserver ? eDrawContext::testSphere(centre, radius) : sphereResult;
  }
  void enableLight(int slot, bool on) override { lightSlots.push_back(on ? slot : -1 - slot); }
  void setFog(eFogEnv* fog) override {
    ++fogChanges;
    eDrawContext::setFog(fog);
  }

  int alphaChanges = 0;
  int sphereTests = 0;
  int sphereResult = 0xC0;
  bool useObserver = false;
  int fogChanges = 0;
  std::vector<int> lightSlots;  // enabled slots as n, disabled as -1 - n
};

// A node that records the messages it receives and counts its draws and updates.
class RecorderNode : public eNode {
 public:
  RecorderNode() = default;
  RecorderNode(const char* name, eGroup* parent) : eNode(name, parent) {}
  int receiveMsg(eMsg* msg) override {
    received.push_back(msg->name().c_str());
    senders.push_back(msg->sender());
    return 1;
  }
  void innerDraw(eDrawContext&) override { ++draws; }
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override {
    ++updates;
    eNode::update(anim, step, time, parentWorld, moved);
  }

  std::vector<std::string> received;
  std::vector<eObject*> senders;
  int draws = 0;
  int updates = 0;
};
