// The game session's demo data: the item totals of the demo's levels and the game camera's shake track.
#include <cstdint>
#include <string>

#include "DemoFlow.h"
#include "MediaFiles.h"
#include "core/io/Archive.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"

namespace {
constexpr char ITEMS_FILE[] = "items.ini";
constexpr char SHAKE_FILE[] = "shaking_camera_offset.ar";
constexpr char SHAKE_DUMMY[] = "+Dummy01";

// A decaying jolt over the shake's 20 frame units: time, then the offset in the camera's axes.
struct ShakeKey {
  float time;
  ePoint3 offset;
};
constexpr ShakeKey SHAKE_KEYS[] = {
    {0, {0, 0, 0}},  {2, {4, 0, 6}},   {4, {-5, 0, -4}}, {6, {3, 0, 4}},   {8, {-3, 0, -2}},
    {11, {2, 0, 2}}, {14, {-1, 0, -1}}, {17, {1, 0, 0}},  {20, {0, 0, 0}},
};

void writeItems() {
  std::string text = "; items to collect per level: coins, c, s, #3, #4\n";
  for (const char* level : DEMO_FLOW_LEVELS) text += std::string(level) + ": 0, 0, 0, 0, 0\n";
  writeMediaFile(ITEMS_FILE, text.data(), int32_t(text.size()));
}

void writeShakeTrack() {
  eRefPtr<eGroup> root(new eGroup("shaking_camera_offset", nullptr));
  eRefPtr<eTransform> dummy(new eTransform(SHAKE_DUMMY, root.get()));
  eRefPtr<eLeafCtrl<ePoint3Key>> offset(new eLeafCtrl<ePoint3Key>);
  for (const ShakeKey& k : SHAKE_KEYS) {
    ePoint3Key key;
    key.time = k.time;
    key.value = k.offset;
    offset->addKey(key);
  }
  dummy->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, offset.get()));
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  eObject* object = root.get();
  ar.SerializeObject(&object);
  ar.SaveClose();
  writeMediaFile(SHAKE_FILE, ar.buffer(), ar.length());
}
}  // namespace

void writeDemoSession() {
  writeItems();
  writeShakeTrack();
}
