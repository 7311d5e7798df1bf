#pragma once
// eModifier: rewrites a mesh's vertex data each time the mesh is drawn (morphers, skins, water, effects).
#include "core/lang/GeoArray.h"
#include "core/lang/Object.h"

class eDrawContext;
class eGeoSet;

class eModifier : public eRefCounter {
  E_DECLARE_CLASS(eModifier)
 public:
  eModifier() = default;
  eModifier(const eModifier* source, Cloner& cloner) : eRefCounter(source, cloner) {}

  virtual void apply(eGeoSet* set, eDrawContext& ctx) = 0;
  // The set was de-indexed (one vertex per index): per-vertex copies follow the indices.
  virtual void remapVertices(const eGeoArray<uint16_t>* indices);
  // Whether meshes cloned with this modifier may keep sharing one vertex set.
  virtual bool sharesGeoSet() const { return false; }
};
