/*
 * Runs three passes over a script's states, each as a visitor handed to traverse. Completion asks
 * gadget classes for their properties and adds missing defaults; linking points each property at
 * the nearest outer one for the same slot and name; sharing swaps a property for its
 * extends-base's object when the two are equal. The order matters: linking has to see the added
 * defaults, and sharing reads and rewrites the shadow links.
 */
#include "engine/script/compiler/linkPasses.h"

#include <algorithm>

#include "core/lang/EnumMsg.h"
#include "engine/script/vm/Script.h"

namespace {

// Sets found when a state below the start state assigns the property of that slot, name and kind.
class FindPropDownwards : public StateAction {
 public:
  FindPropDownwards(const State* start, int slot, int nameIndex, Property::Kind kind)
      : m_start(start), m_slot(slot), m_name(nameIndex), m_kind(kind) {}

  void visitState(State* state) override {
    // The start state is skipped because complete() has already searched it, by slot and name
    // without the kind.
    if (found || state == m_start) return;
    for (const eRefPtr<Property>& p : state->properties())
      if (p->target() == m_slot && p->nameIndex() == m_name && p->kind() == m_kind) found = true;
  }

  bool found = false;

 private:
  const State* m_start;
  int m_slot;
  int m_name;
  Property::Kind m_kind;
};

// A gadget class's property declarations, answered for one gadget slot of one state.
class PropertyCompleteEnumMsg : public eEnumMsg {
 public:
  PropertyCompleteEnumMsg(int slot, State* state, Script* script) : m_slot(slot), m_state(state), m_script(script) {}

  void enumBoolProp(const char* name, int applyOffset, bool value) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_BOOL)) p->setBool(value);
  }
  void enumFloatProp(const char* name, int applyOffset, float value) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_FLOAT)) p->setFloat(value);
  }
  void enumIntProp(const char* name, int applyOffset, int32_t value) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_INT)) p->setInt(value);
  }
  void enumStringProp(const char* name, int applyOffset, const char* value) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_STRING))
      p->setString(m_script->addStringConst(value ? value : ""));
  }
  void enumNodeProp(const char* name, int applyOffset, const eTypeInfo* /*requiredClass*/) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_NODE)) p->setNode(-1);
  }
  void enumGadgetProp(const char* name, int applyOffset, const eTypeInfo* /*requiredClass*/) override {
    if (Property* p = complete(name, applyOffset, Property::KIND_GADGET)) p->setGadget(-1);
  }

  Property* find(int nameIndex) const {
    for (const eRefPtr<Property>& p : m_state->properties())
      if (p->target() == m_slot && p->nameIndex() == nameIndex) return p.get();
    return nullptr;
  }

 private:
  // The new default of a property the state does not assign, or null when it needs none.
  Property* complete(const char* name, int applyOffset, Property::Kind kind) {
    // A negative index means the name is not among the script's string constants, so no property
    // can carry it and the tree search is skipped. Message-delivered properties go on regardless,
    // and their name is added below.
    const int n = m_script->findStringConst(name);
    if ((applyOffset != Property::APPLY_BY_MESSAGE && n < 0) || find(n)) return nullptr;
    FindPropDownwards below(m_state, m_slot, n, kind);
    m_state->traverse(below);
    if (applyOffset != Property::APPLY_BY_MESSAGE && !below.found) return nullptr;
    eRefPtr<Property> p(new Property(m_script->addStringConst(name)));
    p->setTarget(m_slot);
    p->setAssignedHere(false);
    p->setApplyOffset(applyOffset);
    m_state->setProperty(p.get());
    return p.get();
  }

  int m_slot;
  State* m_state;
  Script* m_script;
};

class PropertyCompleter : public StateAction {
 public:
  explicit PropertyCompleter(Script* script) : m_script(script) {}

  void visitState(State* state) override {
    // Gadgets declared by an extends-base are asked too, but new defaults land in the visited
    // state. Once one is added, find() turns down a later declaration of the same slot and name.
    for (State* s = state; s; s = s->extendsBase())
      for (const GadgetDecl& decl : s->gadgetDecls()) askGadgetClass(decl, state);
    state->properties().setCapacity(state->properties().count());
  }

 private:
  void askGadgetClass(const GadgetDecl& decl, State* state) {
    eClassHandler handler = decl.type ? decl.type->classHandler() : nullptr;
    if (!handler) return;
    PropertyCompleteEnumMsg msg(decl.slot, state, m_script);
    // The handler gets no object, just the message, and answers through its enum methods.
    handler(nullptr, &msg);
  }

  Script* m_script;
};

class ShadowLinker : public StateAction {
 public:
  explicit ShadowLinker(const Script* script) : m_script(script) {}

  void visitState(State* state) override {
    const State* parent = state->getParentState(m_script);
    for (const eRefPtr<Property>& p : state->properties())
      p->setShadowed(parent ? findOutwards(parent, p.get()) : nullptr);
  }

 private:
  // Compares the slot and name bits of the word and ignores the rest. The walk goes outwards and
  // stops at the first hit, so the nearest enclosing assignment is the one shadowed.
  Property* findOutwards(const State* from, const Property* p) const {
    constexpr uint32_t KEY = Property::TARGET_MASK | Property::NAME_MASK;
    for (const State* s = from; s; s = s->getParentState(m_script))
      for (const eRefPtr<Property>& q : s->properties())
        if ((q->word() & KEY) == (p->word() & KEY)) return q.get();
    return nullptr;
  }

  const Script* m_script;
};

class PropertyOptimizer : public StateAction {
 public:
  void visitState(State* state) override {
    const State* base = state->extendsBase();
    if (!base) return;
    // Pairs are matched by position: with 5 properties here and 3 in the base, indexes 0 to 2 are
    // tried. Properties that shadow another are left to relink, which reaches them once the outer
    // one is shared.
    const int n = std::min(state->properties().count(), base->properties().count());
    for (int i = 0; i < n; ++i)
      if (!state->properties()[i]->shadowed()) tryShare(state->properties()[i].get(), nullptr, state, i);
  }

 private:
  void tryShare(Property* q, Property* newShadow, State* state, int i) {
    Property* p = state->extendsBase()->properties()[i].get();
    if (!q->equals(p)) {
      q->setShadowed(newShadow);
      return;
    }
    // Inner links to q must move to p before the slot is overwritten, since that assignment can
    // drop the last reference to q.
    for (const eRefPtr<State>& child : state->children()) relink(p, q, child.get());
    state->properties()[i] = p;
  }

  // Looks downwards for a property that shadows q and moves its link to p, directly or through
  // tryShare, which may replace it as well and carry on deeper.
  void relink(Property* p, const Property* q, State* state) {
    eArray<eRefPtr<Property>>& props = state->properties();
    for (int i = 0; i < props.count(); ++i) {
      if (props[i]->shadowed() != q) continue;
      const State* base = state->extendsBase();
      if (base && i < base->properties().count())
        tryShare(props[i].get(), p, state, i);
      else
        props[i]->setShadowed(p);
      // This branch ends here: deeper overrides of the same property link to this nearer one, not
      // to q.
      return;
    }
    for (const eRefPtr<State>& child : state->children()) relink(p, q, child.get());
  }
};

}  // namespace

void completeProperties(Script* script) {
  PropertyCompleter completer(script);
  script->traverse(completer);
}

void linkShadowedProperties(Script* script) {
  ShadowLinker linker(script);
  script->traverse(linker);
}

void optimizeProperties(Script* script) {
  PropertyOptimizer optimizer;
  script->traverse(optimizer);
}
