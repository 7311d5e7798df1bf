#pragma once
// eBasePhysics: the abstract root of the hero's movement gadgets. Each frame it takes the actor's transform,
// asks the subclass for the frame's motion, lets the subclass move the actor through the scene with the hero's
// collision action, and writes the transform back.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"
#include "hero/CorboIA.h"

class eAddFX;
class eContactNotifier;
class eEdgePhysics;
class eExtraAlbox;
class eGiraffeNeck;
class eHistory;
class eHShape;
class ePadGadget;
class eSplineExtension;

class eBasePhysics : public Gadget {
  E_DECLARE_CLASS(eBasePhysics)
 public:
  // The node flag the movement gadget clears on its actor.
  static constexpr uint32_t NODE_FLAG_CLEARED = 0x10000;
  static constexpr float NO_GROUND_HEIGHT = 1000;
  // "overGroundHeightGT" with exactly this height is also true over a steep slope.
  static constexpr float STEEP_SLOPE_HEIGHT = 35;
  static constexpr int PRECIPICE_FINAL = 2;
  // Developer displays: the start position while key 88's press count is 2 modulo 3, and the motion curves on
  // this page of the debug graph.
  static constexpr int START_POSITION_KEY = 88;
  static constexpr int START_POSITION_X = 100;
  static constexpr int START_POSITION_Y = 140;
  static constexpr int MOTION_GRAPH_PAGE = 6;

  eBasePhysics();
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override { reset(); }
  // Publishes the step's motion curves on the debug graph.
  void plotMotion() const;

  virtual eHShape* getOrCreateHShape();
  virtual void move() = 0;
  virtual void updateShape(float topHeight, bool submerged);
  virtual void checkPrecipice();
  virtual void syncHistory();
  virtual ePoint3 computeMotion() = 0;

  // The frame: carried start, the subclass's motion, the move, the write-back and the history's record.
  void step(float dt);
  void reset();
  void resetYaw();
  void discardRollPitch();

  eCorboIA collisionAction;
  float dt = 0;
  eSRP startSRP = eSRP::identity();
  eSRP newSRP = eSRP::identity();
  eHistory* history = nullptr;  // not counted: sibling gadgets
  ePadGadget* pad = nullptr;
  eGiraffeNeck* neck = nullptr;
  eSRP animSRP = eSRP::identity();
  ePoint3 motion{0, 0, 0};
  bool disableDirtyMoving = false;
  bool actorMovingIntoWall = false;
  bool sensorMovingIntoWall = false;
  bool endOfBasePhysics = false;
  float animRate = 1;
  eContactNotifier* contactNotifier = nullptr;  // not counted
  eSplineExtension* splineExtension = nullptr;  // not counted
  float maxVelocityXY = 17;
  float gravity = 0;
  float inertia = 1;
  float dragCoeff = 1.0f / 1350;
  float rotMomentScale = 0.1f;
  bool targetingToLastEnemy = false;
  bool isToKill = false;
  bool overSteepSlope = false;
  float heightOverGround = 0;
  eAddFX* fx = nullptr;  // not counted
  bool fxAtGroundPending = false;
  float groundSnap = 0.1f;
  eEdgePhysics* edgeMover = nullptr;  // not counted
  float edgeDetectorR = 0;
  float edgeDetectorZ = 0;
  float edgeDetectorY = 0;
  float edgeVCylR = 15;
  float edgeVCylH = 27.5f;
  float edgeVCylOffset = 81.25f;
  bool skipExtraEdgeCheck = false;
  eExtraAlbox* precipiceGuard = nullptr;  // not counted
  int precipiceMode = 0;
  float precipiceClock = 0;
  bool allowPrecipiceCheck = true;
  float precipiceFallTime = 0;
  float maxPrecipiceFallingTime = 35;
  float sensorOffsetX = 50;
  float sensorOffsetZ = 100;
  float sensorSphereRadius = 50;
  float dotDirSensor = -0.1f;
  bool collision = true;
  bool isParachute = false;
  bool isWii = false;
  bool isDogCart = false;
  bool isHorse = false;
  bool isBull = false;
  bool startMove = true;

 private:
  // Builds the shape's sections from the history's sizes with the given cylinder height.
  void shapeFromHistory(eHShape* shape, float cylinderHeight) const;
};
