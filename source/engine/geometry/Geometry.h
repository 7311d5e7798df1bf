#pragma once
// eGeometry: the scene node of everything drawn from geometry: a material, a cached box in the node's space
// and the collision box kept from it, and the draw pass that follows the material's blending.
#include <cstdint>
#include <iosfwd>

#include "core/math/Maths.h"
#include "engine/material/Material.h"
#include "engine/scene/Node.h"

class eGeometry : public eNode {
  E_DECLARE_CLASS(eGeometry)
 public:
  static constexpr uint32_t BOX_STATIC = 0x00000020;
  static constexpr uint32_t MATERIAL_LOCKED = 0x80000000;
  // Archives from this version on store the box; older ones hold an object reference in its place.
  static constexpr int32_t VERSION_BOX_BOUND = 130;

  eGeometry();
  eGeometry(const eString& name, eGroup* parent, eMaterial* material);
  eGeometry(const eGeometry* source, Cloner& cloner);
  ~eGeometry() override;

  void serialize(Archive& ar) override;
  eString toString() const override;
  void print(std::ostream& os, int indent) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate* anim) override;
  int acceptIsect(eIsectAction& action) override;

  // Answers 1 without a change while the material is locked.
  virtual int setMaterial(eMaterial* material);
  virtual void createDisplayLists() {}
  virtual void deleteDisplayLists() {}
  // Grows the box by this node's box, recomputed first when dirty.
  virtual void getBoxBound(eBox3& box);
  virtual void computeBoxBound();

  eMaterial* material() const { return m_material.get(); }
  void setMaterialLocked(bool on);
  const eBox3& boxBound() const { return m_boxBound; }
  void setBoxBound(const eBox3& box);
  void invalidateBoxBound();
  bool isBoxBoundDirty() const { return hasFlags(BOX_DIRTY); }

  static int liveCount() { return s_liveCount; }

 protected:
  void refreshBoxBound();
  void refreshCollisionBox();
  void drawDebugBox(eDrawContext& ctx);
  // The bound sphere around the box: centre and half diagonal, radius -1 for an empty box.
  void boundFromBox();

  eRefPtr<eMaterial> m_material;
  eBox3 m_boxBound = eBox3::empty();

 private:
  static inline int s_liveCount = 0;
};
