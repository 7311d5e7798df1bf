#pragma once
// eSkyManager: turns its actor into a sky. At begin the actor moves to the front of the scene, into a
// depthless group when asked, its meshes are prepared to be drawn first and never culled; after every update
// the actor follows the camera.
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;

class eSkyManager : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eSkyManager)
 public:
  static constexpr float NEVER_CULLED_RADIUS = 1000000000;
  static constexpr uint32_t SKY_NODE_FLAG = 0x20;

  eSkyManager();
  ~eSkyManager() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void postUpdate() override;

  bool isRegistered() const { return m_registered; }

  // Script properties.
  bool inheritObserverPos = true;
  bool allowZMovement = true;
  bool flushXRefManager = false;
  bool ignoreNonIdentityXform = false;
  int32_t masterLayer = 1;
  float offset = 0;
  float altDepthFar = -1;

 private:
  bool m_registered = false;
};

// Each child group first, then the group's own children by name; a '#' group takes its first child's name.
void sortChildrenByName(eGroup* group);
// The sky's node preparation: pass 2 moves to pass 1, meshes are never culled, materials become the sky's own.
void prepareSkyNode(eNode* node);
