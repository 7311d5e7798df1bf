#pragma once
// eCameraCtrl: the controller that moves an observer once per step.
#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"

class eObserver;

class eCameraCtrl : public eRefCounter {
 public:
  static eTypeInfo* staticTypeInfo() { return &eClassTable::record(eClassRow::eCameraCtrl); }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  virtual void update(eObserver* observer, float step, float time) = 0;
};
