#pragma once
// Gadgets that keep an actor's broad-phase data right: eALBoxRebuilder grows the collision box around a moving
// geometry part, eALBoxEntryCreator registers the box when the actor begins, eRecomputeVisMask puts the
// actor's children into the visibility group of the cell the actor stands in.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eNode;

class eALBoxRebuilder : public Gadget {
  E_DECLARE_CLASS(eALBoxRebuilder)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override { applyDefaultBox(); }
  static int classHandler(eObject* object, eMsg* msg);

  void setGeoNode(eNode* node) { m_geoNode = node; }

 private:
  void applyDefaultBox();

  eNode* m_geoNode = nullptr;  // not counted
  ePoint3 m_minHalf{0, 0, 0};
  ePoint3 m_maxHalf{0, 0, 0};
  bool m_defaultApplied = false;
};

class eALBoxEntryCreator : public Gadget {
  E_DECLARE_CLASS(eALBoxEntryCreator)
 public:
  void begin(Actor* actor, State* state) override;
};

class eRecomputeVisMask : public Gadget {
  E_DECLARE_CLASS(eRecomputeVisMask)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate*) override { recompute(); }
  void restart() override { recompute(); }
  virtual void recompute();
  static int classHandler(eObject* object, eMsg* msg) { return defaultClassHandler(object, msg); }

  int32_t groupIndex() const { return m_index; }

 private:
  int32_t m_index = -1;
};
