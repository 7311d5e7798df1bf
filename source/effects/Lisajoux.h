#pragma once
// eLisajoux: curve sets of particle-carrying transforms that swirl around a node along Lissajous curves and
// drift to a target (the hero by default), then wind their particles down and hide.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "effects/effectHelpers.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;
class eTransform;

class eLisajouxInstace : public eRefCounter {
 public:
  eArray<eRefPtr<eTransform>> transforms;
  float time = 0;
  float active = 0;
  float phase = 0;
  eNode* attachNode = nullptr;  // not counted
  bool arrived = false;
};

class eLisajoux : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eLisajoux)
 public:
  enum TimeBase : int32_t { TIME_LINEAR = 0, TIME_SQUARE = 1, TIME_SINF = 2 };
  static constexpr const char* TRANSFORM_NAME = "Lisajous";
  // A set reaches its target at this time, and hides at four times it.
  static constexpr float FLIGHT_TIME = 50;
  static constexpr float HIDE_FACTOR = 4;
  static constexpr float TARGET_RAISE = 30;
  static constexpr float CURVE_RAISE = 32;

  eLisajoux();
  ~eLisajoux() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  eObject* clone(Cloner&) override { return this; }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;
  virtual void curvePoint(ePoint3& out, float time, float index, float phase);

  void attachTo(eNode* node);

  int instanceCount() const { return m_instances.count(); }
  eLisajouxInstace* instance(int i) const { return m_instances[i].get(); }
  eGroup* group() const { return m_group.get(); }
  eNode* target() const { return m_target; }
  int nextInstance() const { return m_nextInstance; }

  eString particleName = "eLisajoux particle name is invalid";
  int32_t numCurves = 3;
  int32_t numCurveXforms = 2;
  float rx = 48, ry = 48, rz = 48;
  float timeScale = 4;
  float goUp = 0;
  float scale = 1;
  int32_t timeBase = TIME_SQUARE;

 private:
  eArray<eRefPtr<eLisajouxInstace>> m_instances;
  eRefPtr<eGroup> m_group;
  int32_t m_nextInstance = 0;
  eNode* m_target = nullptr;  // not counted
  eSceneUpdateMembership m_updates;
};
