#pragma once
// eDogCartSmycz: shows the dog cart's leash. It loads an effect scene of eleven transforms that bend the leash
// model, hangs it in world coordinates under the cart's actor, and puts the transforms on the leash chain's points
// whenever the ride hands it a new chain.
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;

class eDogCartSmycz : public Gadget {
  E_DECLARE_CLASS(eDogCartSmycz)
 public:
  static constexpr int POINT_COUNT = 11;
  static constexpr const char* DEFAULT_FX = "DogCartSmycz2.ar";

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate*) override {}

  void placeChain(const ePoint3 (&chain)[POINT_COUNT]);
  // The rotation of a leash segment: local x across, y up from it, z along it. A segment too short or along the
  // y axis keeps the fallback.
  static eQuat segmentRotation(const ePoint3& from, const ePoint3& to, const eQuat& fallback);

  eTransform* point(int i) const { return m_points[i]; }

  eString fxName;

 private:
  eTransform* m_points[POINT_COUNT] = {};  // not counted: nodes of the effect scene below the actor
};
