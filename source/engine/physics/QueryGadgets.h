#pragma once
// Script access to scene queries: eTraceGadget traces segments from a point of its actor; eCylinderIsectGadget
// and eSphereIsectGadget test one of the actor's collision nodes against the scene and send "destroy" to the
// destroyable things it touches. All run over the colliders of the owner's box.
#include "engine/physics/TraceVariants.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eTraceGadget : public Gadget {
  E_DECLARE_CLASS(eTraceGadget)
 public:
  static constexpr float VERTICAL_AXIS = -1;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  static int classHandler(eObject* object, eMsg* msg);

  void trace(float distance);
  bool canTraceTo(eNode* node);
  const eFreeDirTrace& lastTrace() const { return m_trace; }

 private:
  eFreeDirTrace m_trace;
  eNode* m_startNode = nullptr;  // not counted: the owner or one of its nodes
  float m_traceAxis = VERTICAL_AXIS;
  float m_targetZOffset = 0;
  bool m_autotargetingZ = false;
  bool m_excludeHero = false;
  bool m_clampToTarget = false;
  float m_interpolationFactorAtStart = 0;
};

class eCylinderIsectGadget : public Gadget {
  E_DECLARE_CLASS(eCylinderIsectGadget)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  static int classHandler(eObject* object, eMsg* msg);
  void isectAll();

 private:
  eRefPtr<eCylNode> m_node;
  eString m_cylinderName{"<none>"};
};

class eSphereIsectGadget : public Gadget {
  E_DECLARE_CLASS(eSphereIsectGadget)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  static int classHandler(eObject* object, eMsg* msg);
  void isectAll();

 private:
  eRefPtr<eSphNode> m_node;
  eString m_sphereName{"<none>"};
  bool m_onlyDestroyable = true;
};
