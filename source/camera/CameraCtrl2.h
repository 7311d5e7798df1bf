#pragma once
// The interfaces through which the game camera drives its views: eCameraCtrl2, a controller of the game camera's
// own view (the hero's follow camera), and eCameraViewTarget, the camera target whose look point a view uses.
#include "core/math/Maths.h"

class eCamera;
class eGameCamera;
class eObject;
class eRefCounter;
class eTransform;

class eCameraViewTarget {
 public:
  virtual void updateActorTransform() = 0;
  virtual void storePreviousPosition() = 0;
  virtual void updateTracePoint(float dt, float fraction) = 0;
  virtual ePoint3 getLookPoint() const = 0;
  // Orients the camera toward the look point with the roll.
  virtual void computePitchAndFov(eGameCamera* camera, const ePoint3& lookPoint, float roll) = 0;
  virtual bool wantsSubsteps() const = 0;
  virtual float slaveCameraBlendTime() const = 0;
  virtual bool canBlendOnChange() const = 0;
  virtual void resetFilterHistory() = 0;
  // The gadget that scripts address: the game camera passes it the messages it does not handle itself.
  virtual eObject* targetObject() = 0;

 protected:
  ~eCameraViewTarget() = default;
};

class eCameraCtrl2 {
 public:
  // A camera zone's packet and the zone's transform, or none of both.
  virtual void setHint(eRefCounter* packet, eTransform* node) = 0;
  // True when a blend from the present view is possible; otherwise the controller resets itself.
  virtual bool prepareBlendIn() = 0;
  virtual void resetView() = 0;
  virtual void resetTarget() = 0;
  virtual void update(float dt) = 0;
  virtual bool canStickYaw() = 0;
  virtual bool canStickPitch() = 0;
  virtual bool useAltStickMapping() = 0;
  virtual bool canShowStickIcon() = 0;
  virtual bool useR2ToFB() = 0;
  virtual ePoint3 getEyePoint() = 0;
  virtual ePoint3 getLookPoint() = 0;
  virtual float getVerticalFov() = 0;  // radians
  virtual float getRoll() = 0;         // radians
  virtual void onCutToCamera(eCamera* camera) = 0;
  // The controller's gadget as a camera target, or none.
  virtual eCameraViewTarget* getTarget() = 0;

 protected:
  ~eCameraCtrl2() = default;
};
