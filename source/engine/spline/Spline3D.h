#pragma once
// eSpline3D: the knots of one cubic Bezier path and its stored length; t runs 0 to 1, equal shares per segment.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class eDrawContext;

struct eSplineKnot {
  ePoint3 position;
  ePoint3 outControl;  // towards the next knot
  ePoint3 inControl;   // from the previous knot
  eString naviPoint;   // the navigation point at this knot; mostly empty
};

class eSpline3D : public eRefCounter {
  E_DECLARE_CLASS(eSpline3D)
 public:
  // Knot positions that agree within this in every component close the path.
  static constexpr float CLOSED_TOLERANCE = 1e-6f;
  // Samples of the path summed by computeLength.
  static constexpr int LENGTH_SAMPLES = 10000;

  eSpline3D() = default;
  eSpline3D(const eSpline3D& other) : eRefCounter(), knots(other.knots), length(other.length) {}
  eSpline3D(const eSpline3D* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;

  // Before 0 and after 1 the point runs on along the end tangents.
  ePoint3 getPointAt(float t) const;
  // The derivative by the segment's own parameter; t is clamped to [0, 1].
  ePoint3 getTangentAt(float t) const;
  bool isClosed() const;
  // Sums the path from t = 0 to 9999/10000 and stores it as the length.
  float computeLength();
  // The box of the knot positions only; empty without knots.
  eBox3 computeBox() const;
  // Debug drawing: the curve, tangent arrows every tenth of t and the named knots.
  void draw(eDrawContext& ctx) const;

  void appendKnot(const ePoint3& position, const ePoint3& inControl, const ePoint3& outControl,
                  const eString& naviPoint = eString());
  int knotCount() const { return knots.count(); }

  eArray<eSplineKnot> knots;
  float length = 0;

 private:
  // Segment index and local parameter of t in [0, 1]; needs two knots.
  void locate(float t, int& segment, float& u) const;
};
