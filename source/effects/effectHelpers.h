#pragma once
// Small services the effect gadgets share: message payloads, world placement, shared scene groups and
// materials on one shared image.
#include <cstdint>

#include "core/lang/Message.h"
#include "core/math/Maths.h"

class eGroup;
class eMaterial;
class eNode;
class eScene;

// The object an eRefMsg carries when it is of that class, else null.
template <class T>
T* payloadAs(eMsg* msg) {
  eRefCounter* v = msg && msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  return v && v->isKindOf<T>() ? static_cast<T*>(v) : nullptr;
}

// The node's world SRP, accumulated from the local SRPs of the transforms on its parent chain.
eSRP worldSRPOf(const eNode* node);
inline ePoint3 worldPositionOf(const eNode* node) { return worldSRPOf(node).pos; }

// The current scene's animation step (the frame step times its animation rate); 0 without a scene.
float sceneAnimStep();
// The current scene's clock in ticks; 0 without a scene.
float sceneClock();

// The direct child of the current scene with that name, made as a new group and appended when missing; null
// without a current scene.
eGroup* findOrCreateSceneGroup(const char* name);

// A material with one texture on the shared bitmap of that name; flags is the material's flags byte.
eRefPtr<eMaterial> sharedImageMaterial(const eString& imageName, uint8_t flags);
// The flags byte of a two-sided material in that blend mode.
uint8_t twoSidedBlendFlags(int32_t blendMode);

// The engine's sine of a turn quantised to 1/65536, for an angle in radians.
float quantisedSin(float radians);
float quantisedCos(float radians);

// The emitter operations on every particle emitter of the subtree; a tree without emitters takes them too.
void restartThenPlayEmitters(eNode* root);
void finishEmitters(eNode* root);

class ePostUpdateCallback;

// A post-update listener's place in one scene's list: joined at most once, left at end or destruction.
class eSceneUpdateMembership {
 public:
  eSceneUpdateMembership() = default;
  eSceneUpdateMembership(const eSceneUpdateMembership&) = delete;
  eSceneUpdateMembership& operator=(const eSceneUpdateMembership&) = delete;

  // Joins the current scene's list; nothing when already in it.
  void join(ePostUpdateCallback* listener);
  // Leaves the list of the scene joined, while that scene is still the current one.
  void leave(ePostUpdateCallback* listener);
  eScene* scene() const { return m_scene; }

 private:
  eScene* m_scene = nullptr;  // not counted
};

// The scene time in ticks that the last simulation step gave the draw context; 0 without one.
float sceneTime();
