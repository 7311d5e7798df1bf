#pragma once
// eOMB: a motion trail. The object's drawable part is cloned with blended materials; the clones stand at the
// transforms the object had over the last frames, more transparent the older they are.
#include "core/math/Maths.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Gadget.h"

class eGeometry;
class eGroup;
class eNode;
class eTransform;

// Gives every opaque material of the subtree an alpha-blended clone, without alpha test when asked.
void convertMaterialsToBlended(eNode* root, bool noAlphaTest);

class eOMB : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eOMB)
 public:
  static constexpr int MAX_STEPS = 20;
  static constexpr const char* ORIGINAL_NAME = "#original";
  static constexpr const char* DUMMY_ROOT_NAME = "#omb_dummy_root";

  eOMB();
  ~eOMB() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;
  void clear();

  eGroup* root() const { return m_root; }
  int historyCount() const { return m_count; }
  FloatValue& masterAlpha() { return m_masterAlpha; }

  int32_t numSteps = 10;
  bool useScale = false;
  bool slaveMode = false;
  eString rootNode;

 private:
  eSRP recordedSRP(eTransform* original) const;

  int m_count = 0;
  int m_writeIndex = 0;
  eGroup* m_root = nullptr;                // not counted: the actor or a node below it
  eRefPtr<eGeometry> m_replacedGeometry;
  Actor* m_followed = nullptr;            // not counted
  eTransform* m_recordedTransform = nullptr;  // not counted
  eSRP m_history[MAX_STEPS - 1];
  FloatValue m_masterAlpha;
};
