#pragma once
// Gadget: a native, script-visible component of an actor, with the life-cycle operations the script runtime
// calls and the diagnostics every gadget shares.
#include <cstdarg>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class eAnimate;
class eTransform;
class State;
struct ShiftRequest;

class Gadget : public eRefCounter {
  E_DECLARE_CLASS(Gadget)
 public:
  // Text formatted by formatMessage is cut to this many characters.
  static constexpr int MAX_MESSAGE_CHARS = 1024;

  Gadget();
  Gadget(const Gadget* source, Cloner& cloner);
  ~Gadget() override;

  // A new default instance of the same class with the same name; nothing else is copied.
  eObject* clone(Cloner& cloner) override;

  virtual void begin(Actor* actor, State* state);
  virtual void end();
  // Fatal "Undefined status %s" unless a subclass declares the status.
  virtual bool status(const eString& name, eRefCounter* argument);
  virtual void enterState(State* state);
  // Called on the actor's first gadget when a shift carries blend arguments.
  virtual void transition(State* state, const ShiftRequest& request);
  virtual void leaveState(State* state);
  virtual void update(eAnimate* anim);
  virtual void restart();
  virtual void launch();
  virtual bool updatesWhenRemote();
  // -1 when the code is not handled.
  virtual int receiveCommand(int code, eMsg* msg);
  // A direct call that the server replicated to this gadget; -1 when the index is not handled.
  virtual int replicatedCall(int, eRefCounter*) { return -1; }
  // The gadget's own target link when it has one, else the application's hero (null without either).
  virtual eTransform* getTargetOrAppDefault() const { return applicationHero ? applicationHero() : nullptr; }
  // Filled by the gadget host above the script runtime.
  static inline eTransform* (*applicationHero)() = nullptr;

  [[noreturn]] void error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void warning(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The text, two line ends, the owner's lines when begun, and the gadget's class and name.
  eString formatMessage(const char* fmt, va_list args) const;

  // The gadget of that class declared by the state, an enclosing state or one of their extends bases; fatal
  // when the match has not begun.
  Gadget* findSiblingGadget(State* state, const eTypeInfo* type) const;

  Actor* owner() const { return m_owner; }
  bool isBegun() const { return m_owner != nullptr; }
  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }

  static int liveCount() { return s_liveCount; }

 private:
  void printNote(const char* label, int color, const char* fmt, va_list args) const;

  Actor* m_owner = nullptr;  // not counted
  eString m_name;

  static inline int s_liveCount = 0;
};
