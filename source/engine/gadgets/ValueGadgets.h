#pragma once
// The value gadgets: Float (a float variable with arithmetic and comparisons), SessionFloat (one that survives
// a restart), CommitableFloat (one a restart takes back to the last commit), Timer, Rnd and Key.
#include "engine/gadgets/Commitable.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/script/runtime/Gadget.h"

class Float : public Gadget {
  E_DECLARE_CLASS(Float)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void serialize(Archive& ar) override;
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override { m_value = 0; }
  virtual float get() { return m_value; }

  // The value field as it stands, without the load a subclass's get may do.
  float value() const { return m_value; }
  void set(float v) { m_value = v; }
  static int classHandler(eObject* object, eMsg* msg);

 protected:
  float m_value = 0;
};

class SessionFloat : public Float {
  E_DECLARE_CLASS(SessionFloat)
 public:
  void restart() override {}
};

// Which gadget holds each of the game's committed-float cells (eGadgetHost::committedFloatCells).
struct eCommittedFloats {
  static constexpr int MAX_COMMITABLE_FLOATS = eGadgetHost::COMMITTED_FLOATS;
  class CommitableFloat* owners[MAX_COMMITABLE_FLOATS] = {};
};
extern eCommittedFloats committedFloats;

class CommitableFloat : public Float, public eCommitable {
  E_DECLARE_CLASS(CommitableFloat)
 public:
  ~CommitableFloat() override;
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void commit() override;
  int cellIndex() const { return m_cell; }

 private:
  void releaseCell();

  int32_t m_cell = -1;
};

class Timer : public Gadget {
  E_DECLARE_CLASS(Timer)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;

  float elapsed() const { return m_elapsed; }
  static int classHandler(eObject* object, eMsg* msg);

 private:
  float m_elapsed = 0;
};

class Rnd : public Gadget {
  E_DECLARE_CLASS(Rnd)
 public:
  // A choice whose range holds no other number gives up after this many draws.
  static constexpr int MIN_CHOOSE_DRAWS = 20;
  static constexpr int MAX_CHOOSE_DRAWS = 1000;

  Rnd() { setName("rnd"); }
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;

  void chooseNumber(float range);
  int32_t chosenNumber() const { return m_chosen; }
  static int classHandler(eObject* object, eMsg* msg);

 private:
  int32_t m_chosen = 0;
};

// One status per character 32 to 127: true once per press of that debug key.
class Key : public Gadget {
  E_DECLARE_CLASS(Key)
 public:
  static constexpr int FIRST_KEY = 32;
  static constexpr int LAST_KEY = 127;

  Key() { setName("key"); }
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;
  static int classHandler(eObject* object, eMsg* msg);
};

// The program's "key" and "rnd" gadgets, which every script reaches without declaring them.
Key* theKeyGadget();
Rnd* theRndGadget();
// Enters "key" and "rnd" into the static pool; the script module's link function calls it once.
void registerScriptModuleGadgets();
