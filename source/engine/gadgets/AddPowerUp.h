#pragma once
// eAddPowerUp: creates a power-up actor from a script class when its state begins and hangs it under a node of
// the actor, under a shared group of the scene, or in the place of a transform; scripts forward messages to it,
// detach it, turn it to the camera or move it to a transform and start it.
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eSRPCombineCtrl;
class eNode;
class eTransform;

class eAddPowerUp : public Gadget {
  E_DECLARE_CLASS(eAddPowerUp)
 public:
  static constexpr const char* SCENE_GROUP_NAME = "eAddPowerUp group";
  static constexpr const char* POWER_UP_NAME = "targetPowerUp";
  static constexpr const char* SCENE_ANCHOR_NAME = "$XRefEnv";
  static constexpr const char* COLLISION_GROUP_PREFIX = "#albox of ";

  eAddPowerUp();
  ~eAddPowerUp() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  Actor* powerUp() const { return m_powerUp.get(); }
  bool isBillboarding() const { return m_billboarding; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void attachToSceneGroup();
  void reattachInPlaceOfTarget();
  void hangUnderTarget();
  void sharePlacementCtrl(eTransform* t);
  void collectCollisionBoxes(eGroup* g, int i);

  eRefPtr<Actor> m_powerUp;
  eRefPtr<eNode> m_target;
  eRefPtr<eSRPCombineCtrl> m_placementCtrl;  // the target's, read for the billboard's scale
  bool m_reattachToParentSpace = false;
  bool m_billboarding = false;
  bool m_useXformScale = false;
  bool m_attachToSceneRoot = false;
  eGroup* m_sceneGroup = nullptr;  // a group of the current scene
};
