#pragma once
// An actor that records the names of the messages it receives, for the physics gadgets' event checks.
#include <algorithm>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"

class RecordingActor : public Actor {
 public:
  using Actor::Actor;
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  int count(const char* name) const { return int(std::count(names.begin(), names.end(), std::string(name))); }
  std::vector<std::string> names;
};
