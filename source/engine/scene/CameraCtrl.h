#pragma once
// eCameraCtrl: the controller that moves an observer once per step; a path controller also follows a camera
// target along its path.
#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"

class eCameraViewTarget;
class eObserver;

class eCameraCtrl : public eRefCounter {
 public:
  static eTypeInfo* staticTypeInfo() { return &eClassTable::record(eClassRow::eCameraCtrl); }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  virtual void update(eObserver* observer, float step, float time) = 0;
  // The observer hook with one integer; nothing by default.
  virtual void cameraHook(int) {}
  virtual void restart(eObserver*) {}
  // Path controllers: the target followed, the start at the optimal place with a search mode, the end of the path.
  bool isPathController() const { return isKindOf(&eClassTable::record(eClassRow::ePathCamCtrl)); }
  virtual void setPathTarget(eCameraViewTarget*) {}
  virtual eCameraViewTarget* pathTarget() const { return nullptr; }
  virtual void startAtOptimal(eObserver*, int) {}
  virtual bool isPathFinished() const { return false; }
  // The controller moves its camera along a path after a target, which it cannot do without one.
  virtual bool runsOnPath() const { return false; }
};
