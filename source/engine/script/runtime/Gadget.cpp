/*
 * Supplies the default behaviour of gadgets: life-cycle operations that do nothing or answer "not
 * handled", plus diagnostics and sibling lookup. begin() and end() set and clear m_owner, and the
 * rest depends on it: the owner's lines in messages and the search through the owner's script and
 * gadget slots.
 */
#include "engine/script/runtime/Gadget.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_ABSTRACT(Gadget, Gadget, &defaultClassHandler)

namespace {
const char* const NOTE_RULE = " ------------------------ ";
}

Gadget::Gadget() { ++s_liveCount; }

Gadget::Gadget(const Gadget* source, Cloner& cloner) : eRefCounter(source, cloner), m_name(source->m_name) {
  ++s_liveCount;
}

Gadget::~Gadget() {
  --s_liveCount;
  theObjects::unregisterObject(this);
}

// Subclass state is not carried over, so a subclass that needs it in the copy has to override
// this. A class that cannot be instantiated gives null.
eObject* Gadget::clone(Cloner& cloner) {
  eObject* copy = getTypeInfo()->createInstance();
  if (!copy) return nullptr;
  cloner.add(this, copy);
  static_cast<Gadget*>(copy)->setName(m_name);
  return copy;
}

// An override that does not call this leaves isBegun() false, and findSiblingGadget() then answers
// null for this gadget and is fatal for others that find it.
void Gadget::begin(Actor* actor, State*) { m_owner = actor; }
void Gadget::end() { m_owner = nullptr; }

bool Gadget::status(const eString& name, eRefCounter*) { eFatal("Undefined status %s", name.c_str()); }

void Gadget::enterState(State*) {}
void Gadget::transition(State*, const ShiftRequest&) {}
void Gadget::leaveState(State*) {}
void Gadget::update(eAnimate*) {}
void Gadget::restart() {}
void Gadget::launch() {}
bool Gadget::updatesWhenRemote() { return false; }
int Gadget::receiveCommand(int, eMsg*) { return -1; }

eString Gadget::formatMessage(const char* fmt, va_list args) const {
  char text[MAX_MESSAGE_CHARS + 1];
  // Only the formatted part is cut; the owner and gadget lines are appended afterwards and stay
  // whole.
  vsnprintf(text, sizeof text, fmt, args);
  eString s(text);
  s += "\n\n";
  if (m_owner)
    s += eString::format("actor:  %s\nscript: %s\n", m_owner->getFullName().c_str(), m_owner->className.c_str());
  s += eString::format("gadget: %s %s", getTypeInfo()->name, m_name.c_str());
  return s;
}

void Gadget::error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  eString text = formatMessage(fmt, args);
  va_end(args);
  // The finished text is passed as an argument, not as the format, because it may contain percent
  // signs.
  eFatal("%s", text.c_str());
}

void Gadget::printNote(const char* label, int color, const char* fmt, va_list args) const {
  eString text = formatMessage(fmt, args);
  consoleColorWhite();
  printf("%s\n", NOTE_RULE);
  setConsoleColor(color);
  printf("%s%s\n", label, text.c_str());
  consoleColorWhite();
  printf("%s\n", NOTE_RULE);
  consoleColorDefault();
  fflush(stdout);
}

void Gadget::info(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  printNote("INFO: ", CONSOLE_LIGHT_GREEN, fmt, args);
  va_end(args);
}

void Gadget::warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  printNote("WARNING: ", CONSOLE_LIGHT_YELLOW, fmt, args);
  va_end(args);
}

Gadget* Gadget::findSiblingGadget(State* state, const eTypeInfo* type) const {
  Script* script = m_owner ? m_owner->script() : nullptr;
  if (!script) return nullptr;
  // Inner states win over enclosing ones, and each state's extends bases are tried before its
  // parent. Within one state the first declaration whose gadget is of the type is taken.
  for (State* s = state; s; s = s->getParentState(script)) {
    for (State* b = s; b; b = b->extendsBase()) {
      for (const GadgetDecl& decl : b->gadgetDecls()) {
        if (decl.slot < 0 || decl.slot >= m_owner->gadgets.count()) continue;
        Gadget* g = m_owner->gadgets[decl.slot].get();
        if (!g || !g->isKindOf(type)) continue;
        if (!g->isBegun())
          eFatal("Gadget not initialized correctly. Check hierarchy! State: %s. Gadget: %s.",
                 state->getQualifiedName(script).c_str(), type->name);
        return g;
      }
    }
  }
  return nullptr;
}
