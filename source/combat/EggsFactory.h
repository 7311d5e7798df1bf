#pragma once
// The egg factories: eEggsFactory owns a fixed pool of projectile actors cloned from one class, lends them to
// throwers and takes them back when they hide; clones of its actor share the one pool. eEggsNotStatic is cloned
// with its actor (a pool per clone); eMultiEggsFactory forwards to one of eleven other factories.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class AxisListEntryRequest;

class eEggsFactory : public Gadget {
  E_DECLARE_CLASS(eEggsFactory)
 public:
  static constexpr int32_t DEFAULT_MAX_EGGS = 3;
  static constexpr uint8_t EGG_FREE = 1;
  static constexpr uint8_t EGG_LENT = 0;

  ~eEggsFactory() override;
  // A static gadget: the clones of its actor share it.
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate*) override { collectHiddenEggs(); }
  void restart() override;
  void launch() override;

  virtual Actor* takeFreeEgg();
  virtual void collectEggs(AxisListEntryRequest* request);
  virtual bool eggBox(float out[6]);
  virtual bool hasFreeEgg();
  virtual int countFreeEggs();
  virtual bool markEgg(Actor* actor, uint8_t flag);
  virtual bool holdsEgg(const Actor* actor) const;
  // Builds the pool from the state's "meshName" or "paramLine".
  virtual void beginPool(State* state);

  // markEgg, fatal for an actor that is not in the pool.
  void markEggAsFreeChecked(Actor* actor, uint8_t flag);
  // Hidden eggs that still hang in the scene go back to the pool.
  void collectHiddenEggs();
  void forwardToAll(const char* message);
  // Eggs whose flag is exactly EGG_FREE.
  int countEggsExactlyFree() const;
  // The index of the first gadget of the class in the first egg; 0 for an empty pool, -1 when it holds none.
  int gadgetIndexInEgg(const eTypeInfo* type) const;
  // The clone's name: the prototype's followed by the index in two space-padded characters.
  static eString eggName(const eString& prototypeName, int index);

  int eggCount() const { return m_pool.count(); }
  Actor* egg(int i) const { return m_pool[i].get(); }
  uint8_t eggFlag(int i) const { return m_free[i]; }

  int32_t spare = 0;
  int32_t maxEggs = DEFAULT_MAX_EGGS;

 protected:
  void freePool();

  eArray<eRefPtr<Actor>> m_pool;
  eArray<uint8_t> m_free;
};

class eEggsNotStatic : public eEggsFactory {
  E_DECLARE_CLASS(eEggsNotStatic)
 public:
  eObject* clone(Cloner& cloner) override { return Gadget::clone(cloner); }
};

class eMultiEggsFactory : public eEggsNotStatic {
  E_DECLARE_CLASS(eMultiEggsFactory)
 public:
  static constexpr int MAX_FACTORIES = 11;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void beginPool(State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  Actor* takeFreeEgg() override;
  void collectEggs(AxisListEntryRequest* request) override;
  bool eggBox(float out[6]) override;
  bool hasFreeEgg() override;
  bool markEgg(Actor* actor, uint8_t flag) override;
  bool holdsEgg(const Actor* actor) const override;

  // Indices outside the slots leave no current factory.
  void setIndex(float value);

  eEggsFactory* current = nullptr;  // not counted
  int32_t currentIndex = 0;
  eEggsFactory* factories[MAX_FACTORIES] = {};  // not counted: gadget properties
};
