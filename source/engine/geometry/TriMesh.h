/*
 * Ties a vertex set and an optional modifier to flag bits that steer drawing. The bits share one
 * flag word with the base class's flags, so a new one must not collide with those. Either
 * reference may be null. A change made through the set shows in every mesh that shares it.
 */
#pragma once
// eTriMesh: the geometry node that draws one vertex set with its material, layer by layer, optionally through
// a modifier that rewrites the vertices before each draw.
#include <cstdint>
#include <iosfwd>

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/Modifier.h"

class eTriMesh : public eGeometry {
  E_DECLARE_CLASS(eTriMesh)
 public:
  static constexpr uint32_t INVISIBLE = 0x00010000;
  static constexpr uint32_t KEEP_COLOUR = 0x00040000;
  static constexpr uint32_t NO_COLLISION = 0x00080000;
  static constexpr uint32_t NO_LIGHTING = 0x00100000;
  static constexpr int32_t ARCHIVE_FORM = 1;

  eTriMesh();
  eTriMesh(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box);
  eTriMesh(const eTriMesh* source, Cloner& cloner);
  ~eTriMesh() override;

  void serialize(Archive& ar) override;
  // Plane and Box do not override this, so their clones are plain eTriMesh objects.
  eObject* clone(Cloner& cloner) override { return new eTriMesh(this, cloner); }
  eString toString() const override { return eNode::toString(); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  void createDisplayLists() override;
  void computeBoxBound() override;
  int acceptIsect(eIsectAction& action) override;

  // Counts the whole set even when it is shared, so a sum over meshes can include one set several
  // times.
  virtual int32_t getMemorySize() const;
  virtual void drawGeometry(eDrawContext& ctx);
  // Bakes the world transform of the nearest transform above into the vertices.
  virtual void transformToWorld();
  virtual void deindex();
  virtual void stripify();
  virtual void releaseGeoSet() { m_geoSet.release(); }

  eGeoSet* geoSet() const { return m_geoSet.get(); }
  void setGeoSet(eGeoSet* set) { m_geoSet = set; }
  eModifier* modifier() const { return m_modifier.get(); }
  void setModifier(eModifier* modifier) { m_modifier = modifier; }
  // On sets INVISIBLE, so the key's current mode decides whether the mesh is hidden, drawn or
  // drawn with edges.
  void setShowEdges(bool on) { on ? setFlags(INVISIBLE) : clearFlags(INVISIBLE); }
  void setCollisionFlag(bool on) { on ? setFlags(NO_COLLISION) : clearFlags(NO_COLLISION); }
  void setNoMaterialColor() { setFlags(KEEP_COLOUR); }
  void setNoLighting(bool on) { on ? setFlags(NO_LIGHTING) : clearFlags(NO_LIGHTING); }
  // Does nothing until the mesh has a set, so call it after setGeoSet.
  void setLitFlag(bool on) {
    if (m_geoSet) m_geoSet->setLitFlag(on);
  }

  static int liveCount() { return s_liveCount; }

 private:
  eRefPtr<eGeoSet> m_geoSet;
  eRefPtr<eModifier> m_modifier;

  // A new constructor must raise this too, since the destructor lowers it for every mesh.
  static inline int s_liveCount = 0;
};
