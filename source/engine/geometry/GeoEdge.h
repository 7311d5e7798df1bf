#pragma once
// eGeoEdge: a set of line segments in the node's space, drawn only as debug lines; eDrawEdgesAction draws the
// three edges of every triangle of a vertex set.
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Geometry.h"

class eGeoEdge : public eGeometry {
  E_DECLARE_CLASS(eGeoEdge)
 public:
  // Archives after this version hold the points by reference; older ones hold them in place.
  static constexpr int32_t VERSION_POINTS_BY_REFERENCE = 106;
  static constexpr float EDGE_LINE_WIDTH = 4;

  eGeoEdge();
  eGeoEdge(const eGeoEdge* source, Cloner& cloner);
  ~eGeoEdge() override = default;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eGeoEdge(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override { boundFromBox(); }
  void computeBoxBound() override;
  int acceptIsect(eIsectAction& action) override;

  // Points 2k and 2k + 1 end segment k.
  eGeoArray<ePoint4>* points() const { return m_points.get(); }
  void setPoints(eGeoArray<ePoint4>* points) { m_points = points; }

  // The edge's number in the scene's edge table; -1 while not numbered.
  int32_t userIndex = -1;

 private:
  eRefPtr<eGeoArray<ePoint4>> m_points;
};

// Emits the segments p0-p1, p1-p2, p0-p2 of each triangle into the current GL line batch.
class eDrawEdgesAction : public eTriAction {
 public:
  void visitTriangle(eGeoSet* set, const ePoint4* p0, const ePoint4* p1, const ePoint4* p2) override;
};
