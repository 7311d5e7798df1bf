#pragma once
// eLight: a light node that environments switch on in a GL light slot while their subtree is drawn.
#include "core/lang/ClassTable.h"
#include "engine/scene/Node.h"

class eDrawContext;

class eLight : public eNode {
 public:
  static eTypeInfo* staticTypeInfo() { return &eClassTable::record(eClassRow::eLight); }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  eLight() { setFlags(DRAW_PASS_D3); }

  // A light without a range.
  virtual bool isInfinite() const = 0;
  // Loads the light's parameters into GL light slot 0 to 7.
  virtual void setup(eDrawContext& ctx, int slot) = 0;

  float diffuse[4] = {1, 1, 1, 1};
  float ambient[4] = {1, 1, 1, 1};
  float specular[4] = {0, 0, 0, 0};
};
