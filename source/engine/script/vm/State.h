#pragma once
// State: one state of a compiled script class, with its blocks of code, gadget and node declarations, event
// handlers, property assignments and shift targets; StateAction walks a state tree.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/runtime/When.h"
#include "engine/script/vm/Fnct.h"

class Actor;
class Script;
class State;

// Visitor over a state tree: beginState and visitState before a state's children, endState after them.
class StateAction {
 public:
  virtual ~StateAction() = default;
  virtual void beginState(State* /*state*/) {}
  virtual void visitState(State* /*state*/) {}
  virtual void endState(State* /*state*/) {}
};

// A gadget a state declares: the actor's gadget array holds it at the slot.
struct GadgetDecl {
  eString name;
  const eTypeInfo* type = nullptr;
  eRefPtr<Gadget> prototype;  // set when every actor of the class shares one instance
  int32_t slot = 0;
};

// A shift target of a state: indices in the class's state table.
struct ShiftEntry {
  int16_t target;
  int16_t commonAncestor;  // -1: none
};

class State : public eRefCounter {
  E_DECLARE_CLASS(State)
 public:
  enum Flags : uint16_t {
    FLAG_DEFAULT = 1 << 0,
    FLAG_TERMINAL = 1 << 1,
    FLAG_PERSISTENT = 1 << 2,
    FLAG_SIMULATED = 1 << 3,
    FLAG_EDITABLE = 1 << 4,
    FLAG_NEW = 1 << 5,
    FLAG_OVERRIDDEN = 1 << 6,
    FLAG_FINAL = 1 << 7,
    FLAG_LATENT = 1 << 8,
    FLAG_SESSION = 1 << 9,
  };
  // A function map entry for a function the state does not define.
  static constexpr uint16_t NO_ROUTINE = 0x7FFF;
  // Target slot of a class-level property.
  static constexpr int CLASS_PROPERTY = 0xFFF;
  // The block routines, by block kind.
  static constexpr int BLOCK_ENTER = Fnct::BLOCK_ENTER;
  static constexpr int BLOCK_UPDATE = Fnct::BLOCK_UPDATE;
  static constexpr int BLOCK_LEAVE = Fnct::BLOCK_LEAVE;
  static constexpr int BLOCK_BEGIN_SESSION = Fnct::BLOCK_BEGIN_SESSION;
  static constexpr int BLOCK_END_SESSION = Fnct::BLOCK_END_SESSION;
  static constexpr int BLOCK_RESTART_SESSION = Fnct::BLOCK_RESTART_SESSION;
  static constexpr int BLOCK_STATECODE = Fnct::BLOCK_STATECODE;

  State() = default;
  explicit State(const eString& name) : m_name(name), m_animName(name) {}
  // The clone of a class that extends another: the copy's extends-base is the source.
  State(const State* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new State(this, cloner); }

  State* getParentState(const Script* script) const;
  eString getQualifiedName(const Script* script) const;
  State* findChild(const eString& name) const;
  int getDefaultChild() const;
  void addChild(State* child);
  bool isTerminal() const { return (m_flags & FLAG_TERMINAL) != 0; }
  bool isOnActivePath(const Actor* actor) const;
  bool hasAncestor(const State* candidate, const Script* script) const;
  void setFlags(uint16_t value) { m_flags = value; }
  void setIndex(int16_t value) { m_index = value; }

  // True when a shift or abandonment interrupted the step.
  bool enter(Actor* actor);
  bool leave(Actor* actor);
  // True when an <update> routine ran at or below this level.
  virtual bool update(Actor* actor);
  // Carries out a request made by code of this state; true when it was carried out.
  bool performShift(const ShiftRequest& request, Actor* actor);
  bool activate(Actor* actor, State* commonAncestor);
  bool leaveBranch(Actor* actor, State* commonAncestor);
  // -1 when no handler took the message.
  int handleEvent(eMsg* msg, Actor* actor);
  void traverse(StateAction& action);

  void applyProperties(Actor* actor);
  // Applies again the outer states' values that this state's assignments shadow.
  void applyBoundProperties(Actor* actor);
  // True when appended, false when it replaced an assignment to the same target and name.
  bool setProperty(Property* property);
  Property* findGadgetProperty(const Gadget* gadget, const char* name) const;
  bool getGadgetBoolProp(const Gadget* gadget, const char* name, bool defaultValue) const;
  eString getGadgetStringProp(const Gadget* gadget, const char* name, const eString& defaultValue) const;
  const eString* getGadgetStringPropRef(const Gadget* gadget, const char* name) const;
  float getGadgetFloatProp(const Gadget* gadget, const char* name, float defaultValue) const;
  int32_t getGadgetIntProp(const Gadget* gadget, const char* name, int32_t defaultValue) const;

  void launch(Actor* actor);
  void restart(Actor* actor);
  Actor* createActor();
  // The class text of the state.
  void dump(Actor* actor, std::ostream& os);

  // Runs a routine of this state: -1, -2 and -3 as the machine answers them; for a shift request, its count
  // when the shift was carried out, else -1.
  int runCode(Fnct* fnct, Actor* actor, bool resume);

  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  eArray<eRefPtr<State>>& children() { return m_children; }
  const eArray<eRefPtr<State>>& children() const { return m_children; }
  eArray<eRefPtr<When>>& handlers() { return m_handlers; }
  const eArray<eRefPtr<When>>& handlers() const { return m_handlers; }
  State* extendsBase() const { return m_extendsBase.get(); }
  void setExtendsBase(State* base) { m_extendsBase = base; }
  eArray<uint16_t>& functionMap() { return m_functionMap; }
  const eArray<uint16_t>& functionMap() const { return m_functionMap; }
  // The function table slot of the class's n-th function here, NO_ROUTINE when it has none.
  uint16_t functionSlot(int n) const { return n >= 0 && n < m_functionMap.count() ? m_functionMap[n] : NO_ROUTINE; }
  Fnct* routine(int kind) const { return m_routines[kind].get(); }
  void setRoutine(int kind, Fnct* fnct) { m_routines[kind] = fnct; }
  eArray<GadgetDecl>& gadgetDecls() { return m_gadgetDecls; }
  const eArray<GadgetDecl>& gadgetDecls() const { return m_gadgetDecls; }
  eArray<eRefPtr<NodeDesc>>& nodeDecls() { return m_nodeDecls; }
  const eArray<eRefPtr<NodeDesc>>& nodeDecls() const { return m_nodeDecls; }
  eArray<eRefPtr<Property>>& properties() { return m_properties; }
  const eArray<eRefPtr<Property>>& properties() const { return m_properties; }
  eArray<ShiftEntry>& shiftTable() { return m_shiftTable; }
  const eArray<ShiftEntry>& shiftTable() const { return m_shiftTable; }
  const eString& animName() const { return m_animName; }
  void setAnimName(const eString& name) { m_animName = name; }
  const eString& secondText() const { return m_secondText; }
  void setSecondText(const eString& text) { m_secondText = text; }
  int16_t animIndex() const { return m_animIndex; }
  void setAnimIndex(int16_t i) { m_animIndex = i; }
  int16_t index() const { return m_index; }
  int16_t parentIndex() const { return m_parentIndex; }
  void setParentIndex(int16_t i) { m_parentIndex = i; }
  uint16_t flags() const { return m_flags; }
  uint8_t level() const { return m_level; }
  void setLevel(uint8_t level) { m_level = level; }

 protected:
  // Updates the gadgets declared by the state and its extends bases, the farthest base first; on a remote copy only
  // those that update there.
  void updateGadgetsOfChain(Actor* actor, bool remoteCopy = false);

 private:
  // The gadgets declared by the state and its extends bases, the farthest base first.
  void notifyGadgetsOfChain(void (Gadget::*operation)(State*), Actor* actor, State* subject);
  // Enters the ancestors strictly between the common ancestor and this state, the outermost first.
  bool enterAncestorsBelow(Actor* actor, const State* commonAncestor);

  eString m_name;
  eArray<eRefPtr<State>> m_children;
  eArray<eRefPtr<When>> m_handlers;
  eRefPtr<State> m_extendsBase;
  eArray<uint16_t> m_functionMap;
  eRefPtr<Fnct> m_routines[Fnct::BLOCK_COUNT];
  eArray<GadgetDecl> m_gadgetDecls;
  eArray<eRefPtr<NodeDesc>> m_nodeDecls;
  eArray<eRefPtr<Property>> m_properties;
  eArray<ShiftEntry> m_shiftTable;
  eString m_animName;
  eString m_secondText;
  int16_t m_animIndex = 0;
  int16_t m_index = 0;
  int16_t m_parentIndex = -1;
  uint16_t m_flags = 0;
  uint8_t m_level = 0;
};

// The state-code step of an actor: starts or resumes the <statecode> block of its deepest active state.
void runStateCode(Actor* actor);

// Text helpers kept with the class code.
bool endsWithNoCase(const char* text, const char* suffix);
bool startsWithNoCase(const char* text, const char* prefix);
void trimRight(char* text);
const char* skipWhitespace(const char* text);
char* trimBoth(char* text);
const char* findMatchPosition(const char* text, const char* pattern);
eString trimWhitespace(const eString& text, int end);
