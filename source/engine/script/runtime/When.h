#pragma once
// When: a compiled "when" clause of a state; it decides whether an incoming message is for it and runs its
// handler code.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class Fnct;
class State;

class When : public eRefCounter {
  E_DECLARE_CLASS(When)
 public:
  static constexpr uint16_t NO_SENDER = 0xFFFF;

  When() = default;
  When(Fnct* handler, int16_t message, uint16_t sender);
  ~When() override;

  virtual void dump(Actor* actor, std::ostream& os, int indent);
  virtual bool equals(const When* other) const = 0;
  // The message name is the class's string constant of the message index.
  virtual bool matches(eMsg* msg, Actor* actor);
  virtual eString describeSender(Actor* actor) const = 0;

  // Runs the handler for the actor as code of the state and answers 1.
  int run(Actor* actor, State* state);

  Fnct* handler() const { return m_handler.get(); }
  int16_t message() const { return m_message; }
  uint16_t sender() const { return m_sender; }

 protected:
  bool sameKind(const When* other) const;

  eRefPtr<Fnct> m_handler;
  int16_t m_message = 0;
  uint16_t m_sender = NO_SENDER;
};

// Messages sent by an actor whose class is or extends the class named by the sender string.
class WhenActorClass : public When {
  E_DECLARE_CLASS(WhenActorClass)
 public:
  WhenActorClass() = default;
  WhenActorClass(Fnct* handler, int16_t message, uint16_t classNameIndex) : When(handler, message, classNameIndex) {}
  eObject* clone(Cloner&) override { return new WhenActorClass(m_handler.get(), m_message, m_sender); }
  bool equals(const When* other) const override;
  bool matches(eMsg* msg, Actor* actor) override;
  eString describeSender(Actor* actor) const override;
};

// Messages sent by the actor's gadget of the sender slot.
class WhenGadget : public When {
  E_DECLARE_CLASS(WhenGadget)
 public:
  WhenGadget() = default;
  WhenGadget(Fnct* handler, int16_t message, uint16_t slot) : When(handler, message, slot) {}
  eObject* clone(Cloner&) override { return new WhenGadget(m_handler.get(), m_message, m_sender); }
  bool equals(const When* other) const override;
  bool matches(eMsg* msg, Actor* actor) override;
  eString describeSender(Actor* actor) const override;
};

class WhenMe : public When {
  E_DECLARE_CLASS(WhenMe)
 public:
  WhenMe() = default;
  WhenMe(Fnct* handler, int16_t message) : When(handler, message, NO_SENDER) {}
  eObject* clone(Cloner&) override { return new WhenMe(m_handler.get(), m_message); }
  bool equals(const When* other) const override { return sameKind(other); }
  eString describeSender(Actor*) const override { return "me"; }
};

class WhenWorld : public When {
  E_DECLARE_CLASS(WhenWorld)
 public:
  WhenWorld() = default;
  WhenWorld(Fnct* handler, int16_t message) : When(handler, message, NO_SENDER) {}
  eObject* clone(Cloner&) override { return new WhenWorld(m_handler.get(), m_message); }
  bool equals(const When* other) const override { return sameKind(other); }
  eString describeSender(Actor*) const override { return "world"; }
};
