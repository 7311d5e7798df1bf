/*
 * Decides whether a message fits a compiled clause of a script state and runs that clause's
 * handler. A clause holds indices, not text: classString turns the message index, and for actor
 * classes the sender index, into a name through the script of the actor at hand. The base test
 * compares the message name, and the actor-class and gadget clauses then narrow it by who sent the
 * message. The other two kinds inherit the base test and so go by name alone.
 */
#include "engine/script/runtime/When.h"

#include <ostream>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "core/platform/FrameCounters.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_ABSTRACT(When, When, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(WhenActorClass, WhenActorClass, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(WhenGadget, WhenGadget, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(WhenMe, WhenMe, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(WhenWorld, WhenWorld, &defaultClassHandler)

namespace {
const eString s_empty;

// A null actor, an actor without a script or an index outside the string constants gives s_empty,
// whose static storage keeps the returned reference valid.
const eString& classString(const Actor* actor, int index) {
  const Script* script = actor ? actor->script() : nullptr;
  return script && index >= 0 && index < script->stringConstCount() ? script->stringConst(index) : s_empty;
}
}  // namespace

When::When(Fnct* handler, int16_t message, uint16_t sender) : m_handler(handler), m_message(message), m_sender(sender) {}

When::~When() = default;

// Compares the exact type and the message index, not the handler. Null answers false, so the
// overrides may dereference other after this test.
bool When::sameKind(const When* other) const {
  return other && other->getTypeInfo() == getTypeInfo() && other->m_message == m_message;
}

bool When::matches(eMsg* msg, Actor* actor) { return countNameTest(msg->name() == classString(actor, m_message)); }

int When::run(Actor* actor, State* state) {
  // A clause without a handler runs nothing and still answers 1.
  if (m_handler) state->runCode(m_handler.get(), actor, false);
  return 1;
}

void When::dump(Actor* actor, std::ostream& os, int indent) {
  os << eString::eStringFill(' ', indent).c_str() << "when " << describeSender(actor).c_str() << "."
     << classString(actor, m_message).c_str() << "()\n";
  if (m_handler) m_handler->dump(os, indent + 4, false, actor ? actor->script() : nullptr, nullptr);
}

bool WhenActorClass::equals(const When* other) const { return sameKind(other) && other->sender() == m_sender; }

bool WhenActorClass::matches(eMsg* msg, Actor* actor) {
  if (!When::matches(msg, actor)) return false;
  eObject* sender = msg->sender();
  // The null and kind tests must come before the cast, since a sender need not be an actor.
  return sender && sender->isKindOf<Actor>() &&
         static_cast<Actor*>(sender)->hasScriptClass(classString(actor, m_sender));
}

eString WhenActorClass::describeSender(Actor* actor) const {
  return "<actor " + classString(actor, m_sender) + ">";
}

bool WhenGadget::equals(const When* other) const { return sameKind(other) && other->sender() == m_sender; }

bool WhenGadget::matches(eMsg* msg, Actor* actor) {
  if (!When::matches(msg, actor) || m_sender >= actor->gadgets.count()) return false;
  eObject* gadget = actor->gadgets[m_sender].get();
  // The null test keeps an empty slot from matching a message that has no sender.
  return gadget && msg->sender() == gadget;
}

eString WhenGadget::describeSender(Actor* actor) const {
  Gadget* g = actor && m_sender < actor->gadgets.count() ? actor->gadgets[m_sender].get() : nullptr;
  return g ? g->name() : eString();
}
