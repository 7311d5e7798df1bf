#pragma once
// Gadgets that let level actors influence a player's camera without owning it: second camera targets turn the
// follow camera so that the hero and the target are seen together; camera users find the camera of the player
// whose hero they belong to, and the camera shaker passes "shake" to it.
#include "core/math/Maths.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eObserver;

class eSecondCameraTarget : public Gadget {
  E_DECLARE_CLASS(eSecondCameraTarget)
 public:
  eSecondCameraTarget();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void restart() override;
  void end() override;

  // The point the camera should keep in view, seen from the hero's position.
  virtual ePoint3 getPosition(const ePoint3& hero);
  // Whether the target turns the camera of a hero at that position: its point lies in the band of influence.
  virtual bool influences(const ePoint3& hero, ePoint3& position);
  // The turn speed; exactly 1 turns at once.
  float yawStepValue() { return m_yawStep.getValue(); }

  bool m_active = false;
  float m_deadZone = 256;
  FloatValue m_yawStep;
  float m_maxRange = 1024;
  float m_lowerHeight = -128;
  float m_upperHeight = 128;
  bool m_useCollision = true;
};

// Keeps in view the point where a line from the hero touches a circle around the actor.
class eVuzuvavev2ndTarget : public eSecondCameraTarget {
  E_DECLARE_CLASS(eVuzuvavev2ndTarget)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  ePoint3 getPosition(const ePoint3& hero) override;
  // No influence while the hero stands inside the circle, where no tangent exists.
  bool influences(const ePoint3& hero, ePoint3& position) override;

  float m_radius = 1024;
};

class eCameraUser : public Gadget {
  E_DECLARE_CLASS(eCameraUser)
 public:
  // The camera of the player whose hero owns this gadget; none for a hero of another machine.
  eObserver* getPlayerCamera() const;
};

class eCameraShaker : public eCameraUser {
  E_DECLARE_CLASS(eCameraShaker)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
};

// The camera of the player whose name the actor carries: the player's observer, or none.
eObserver* findPlayerCamera(const eNode* actor);
