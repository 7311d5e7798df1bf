/*
 * Declares a gadget that keeps counted references to actors, with one shared instance behind
 * theObjectThrowerPool().
 */
#pragma once
// eObjectThrowerPool: the program's registry of actors, "theObjectThrowerPool", which scripts fill and empty.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class eObjectThrowerPool : public Gadget {
  E_DECLARE_CLASS(eObjectThrowerPool)
 public:
  static constexpr const char* GADGET_NAME = "theObjectThrowerPool";

  eObjectThrowerPool();
  ~eObjectThrowerPool() override;
  // Cloning whatever holds the pool leaves the copy with this same pool.
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void end() override;

  void add(Actor* actor);
  void remove(Actor* actor);
  int count() const { return m_actors.count(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  // Counted references: a registered actor stays alive until it is removed or end runs.
  eArray<eRefPtr<Actor>> m_actors;
};

eObjectThrowerPool* theObjectThrowerPool();
