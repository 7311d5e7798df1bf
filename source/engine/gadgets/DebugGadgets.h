#pragma once
// The gadgets level makers attach while tuning a level: eYawPlotter plots how fast its actor turns, eBugFinder
// prints every frame in which a transform of its actor jumps, eMtlConverter paints the meshes of one surface type
// with a checker texture; and the begin-phase pass that strips the textures of collision-only meshes.
#include <cstdint>

#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eScene;
class eTransform;

class eYawPlotter : public Gadget {
  E_DECLARE_CLASS(eYawPlotter)
 public:
  static constexpr float DEGREES_PER_RADIAN = 57.295776f;
  static constexpr float PLOT_OFFSET = 80;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void restart() override;
  void update(eAnimate* anim) override;

  bool cout = false;
  int32_t mode = 2;
  float accScale = 1;
  float velScale = 1;
  float lastVelocity() const { return m_velocity; }

 private:
  float m_previousHeading = 0;
  float m_velocity = 0;
};

class eBugFinder : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eBugFinder)
 public:
  static constexpr float RADIANS_PER_DEGREE = 0.017453292f;
  // Radians per unit of a 16-bit angle (65536 units a turn).
  static constexpr float RADIANS_PER_ANGLE_UNIT = 0.0000958738f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;
  // Prints the frame when the watched transform jumped since the last check; answers whether it did.
  bool check();

  eString xformName;
  float yawLimit = 0;
  float posLimit = 0;
  eTransform* watched() const { return m_watched; }

 private:
  eTransform* m_watched = nullptr;  // not counted: a node of the owner
  eSRP m_remembered = eSRP::identity();
  eScene* m_scene = nullptr;
};

class eMtlConverter : public Gadget {
  E_DECLARE_CLASS(eMtlConverter)
 public:
  static constexpr int32_t EARWALK_CODE = 3;
  static constexpr int32_t CHECKER_SIZE = 64;
  static constexpr int32_t CHECKER_SQUARE = 8;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  // The surface code of a type name; EARWALK for an empty or unknown one (with a warning for unknown).
  int32_t surfaceCode();

  eString type;
};

// Every collision-only triangle mesh with a material draws in its material's plain colours.
void applyGrayMaterialToCollisionOnlyMeshes(eNode* root);
