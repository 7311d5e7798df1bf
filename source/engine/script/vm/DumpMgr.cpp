/*
 * Turns filter text into lists of lower-case wildcard patterns and writes the verdict of those
 * lists into the dump bits of an actor's runFlags. Setting a filter changes only its list; an
 * actor follows it once updateActorFlags runs, which dumpSceneScripts does for the actors its
 * traversal reaches. A change of the animation bit also creates or ends a gadget held in
 * m_dumpers. Separately, dumpClassText and dumpStateText print a compiled class by recursing
 * through its states with one ClassTextDumper, whose methods share the state stack and the section
 * flag.
 */
#include "engine/script/vm/DumpMgr.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "core/lang/ClassTable.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Script.h"

eDumpMgr theDumpMgr;

namespace {
constexpr int SCENE_DUMP_RULE_WIDTH = 78;

const char* const s_kindNames[] = {"ACTOR_NAME", "SCRIPT_NAME", "CLASS_NAME"};

// '*' matches any run of characters, '?' any one character; case-sensitive.
bool wildcardMatch(const char* name, const char* pattern) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      if (!*pattern) return true;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star) {
      // A mismatch after a star lets the latest star take one more character and retries behind
      // it. For "abcd" and "*cd", 'a' and 'b' fail against 'c' and move resume to "cd", which then
      // matches to the end.
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return !*pattern;
}

eString lowered(const eString& s) {
  eString t = s;
  t.toLower();
  return t;
}

// Also enters the actors' states, so that the actors their gadgets hold are flagged too.
class eDumpMgrTraverseScene : public eTraverseAction2 {
 public:
  explicit eDumpMgrTraverseScene(eDumpMgr& mgr) : m_mgr(mgr) {}
  int visit(eNode* node) override {
    if (node->isKindOf<Actor>()) {
      m_mgr.updateActorFlags(static_cast<Actor*>(node));
      walkActorStates(node);
    }
    return CONTINUE;
  }

 private:
  eDumpMgr& m_mgr;
};

// Prints a compiled class as indented text, keeping the stack of the states being printed.
class ClassTextDumper {
 public:
  // Without a script, string constants and field names print empty and functions print as the
  // marker line.
  ClassTextDumper(std::ostream& os, const Script* script) : m_os(os), m_script(script) {}

  void dumpState(const State* s, int indent);

 private:
  void dumpDeclarations(const State* s, int indent, bool nodes);
  void dumpProperty(const Property* p, int indent);
  eString fieldText(char kind, int cell) const;
  eString stringAt(int i) const {
    return m_script && i >= 0 && i < m_script->stringConstCount() ? m_script->stringConst(i) : eString();
  }
  // Opens a section: the line end that ends the "{" line or leaves a blank line.
  void openSection() {
    m_os << "\n";
    m_anySection = true;
  }
  std::ostream& line(int indent) { return m_os << eString::eStringFill(' ', indent).c_str(); }

  std::ostream& m_os;
  const Script* m_script;
  eArray<const State*> m_stack;
  bool m_anySection = false;
};

// Prints the header line, the sections in a fixed order and then the children by recursion. The
// state is on m_stack for the whole call, so the header can give its path and the children's paths
// include it; the append and the pop must stay paired.
void ClassTextDumper::dumpState(const State* s, int indent) {
  m_stack.append(s);
  const bool isRoot = s->isKindOf<Script>();
  line(indent);
  if (s->flags() & State::FLAG_DEFAULT) m_os << "default ";
  if (s->flags() & State::FLAG_TERMINAL) m_os << "terminal ";
  m_os << (isRoot ? "actor" : "state") << " " << s->name().c_str() << " level=" << int(s->level())
       << ", index=" << s->index();
  if (!s->animName().isEmpty()) m_os << "( \"" << s->animName().c_str() << "\" / " << s->animIndex() << " )";
  m_os << " // -- ";
  for (int i = 0; i < m_stack.count(); ++i) m_os << (i ? "::" : "") << m_stack[i]->name().c_str();
  if (!s->children().isEmpty()) m_os << ", " << s->children().count() << " child(ren)";
  m_os << "\n";
  // The brace line is left open: the first section or the children end it with a newline, and a
  // state that has neither closes on the same line as "{}".
  line(indent) << "{";

  const bool outerSections = m_anySection;
  m_anySection = false;
  const int inner = indent + 4;
  dumpDeclarations(s, inner, false);
  dumpDeclarations(s, inner, true);
  if (!s->properties().isEmpty()) {
    openSection();
    line(inner) << "/* " << s->properties().count() << " properties */\n";
    for (const eRefPtr<Property>& p : s->properties()) dumpProperty(p.get(), inner);
  }
  static const char* const blockWords[Fnct::BLOCK_COUNT] = {"enter",      "update",         "leave", "beginSession",
                                                            "endSession", "restartSession", "inline"};
  for (int k = 0; k < Fnct::BLOCK_COUNT; ++k) {
    if (Fnct* code = s->routine(k)) {
      openSection();
      line(inner) << blockWords[k] << "\n";
      code->dump(m_os, indent + 8, false, m_script, s);
    }
  }
  if (!s->functionMap().isEmpty()) {
    openSection();
    line(inner) << "fn = ";
    for (int i = 0; i < s->functionMap().count(); ++i) m_os << (i ? ", " : "") << s->functionMap()[i];
    m_os << "\n";
    // A function whose slot equals the parent's at the same position is inherited and gets its
    // head line but no body. With a parent map of 4, 7 and a map here of 4, 9, slot 4 prints as a
    // head and slot 9 in full.
    const State* parent = s->getParentState(m_script);
    for (int i = 0; i < s->functionMap().count(); ++i) {
      const uint16_t slot = s->functionMap()[i];
      Fnct* f = slot == State::NO_ROUTINE || !m_script ? nullptr : m_script->function(slot);
      if (!f) {
        line(inner) << "<FN_INNER_MARKER>\n";
        continue;
      }
      f->dumpHead(m_os, inner);
      if (!parent || parent->functionSlot(i) != slot) f->dump(m_os, indent + 8, false, m_script, s);
    }
  }
  if (!s->shiftTable().isEmpty()) {
    openSection();
    line(inner) << "shiftTargets = ";
    for (int i = 0; i < s->shiftTable().count(); ++i)
      m_os << (i ? ", " : "") << s->shiftTable()[i].target << "/cp=" << s->shiftTable()[i].commonAncestor;
    m_os << "\n";
  }
  if (!s->handlers().isEmpty()) {
    openSection();
    line(inner) << "/* " << s->handlers().count() << " whens */\n";
    for (const eRefPtr<When>& w : s->handlers()) {
      line(inner) << w->getTypeInfo()->name << "." << stringAt(w->message()).c_str() << "\n";
      if (w->handler()) {
        line(inner) << "when\n";
        w->handler()->dump(m_os, inner, false, m_script, s);
      }
    }
  }

  if (!s->children().isEmpty()) {
    m_os << "\n";
    for (const eRefPtr<State>& c : s->children()) dumpState(c.get(), inner);
    line(indent);
  } else if (m_anySection) {
    line(indent);
  }
  m_os << "}\n";
  m_anySection = outerSections;
  m_stack.pop();
}

// Walks the chain of extended states twice: once for the total, so that the heading appears only
// when there is something to list and its number covers inherited entries, and once to print.
// Numbering starts again at 1 for each state of the chain.
void ClassTextDumper::dumpDeclarations(const State* s, int indent, bool nodes) {
  int total = 0;
  for (const State* b = s; b; b = b->extendsBase()) total += nodes ? b->nodeDecls().count() : b->gadgetDecls().count();
  if (total == 0) return;
  openSection();
  line(indent) << "/* " << total << (nodes ? " node(s) */\n" : " gadget(s) */\n");
  for (const State* b = s; b; b = b->extendsBase()) {
    if (b != s) line(indent) << "// -- inherited from " << b->name().c_str() << "\n";
    if (nodes) {
      for (int i = 0; i < b->nodeDecls().count(); ++i) {
        const NodeDesc* d = b->nodeDecls()[i].get();
        line(indent) << "#" << i + 1 << ": [" << (d->type() ? d->type()->name : "") << "]: " << d->name().c_str()
                     << " (id = " << d->slot() << ")\n";
      }
    } else {
      for (int i = 0; i < b->gadgetDecls().count(); ++i) {
        const GadgetDecl& d = b->gadgetDecls()[i];
        line(indent) << "#" << i + 1 << ": [" << (d.type ? d.type->name : "") << "]: " << d.name.c_str() << "\n";
      }
    }
  }
}

// The kind is merely the letter to print; the search goes by cell, and the first field with that
// cell gives the name. Without a match the parentheses stay empty, as in "field f#3 ()".
eString ClassTextDumper::fieldText(char kind, int cell) const {
  eString name;
  if (m_script)
    for (const Script::Field& f : m_script->fields())
      if (f.cell() == cell) {
        name = stringAt(f.nameIndex());
        break;
      }
  return eString::format("field %c#%i (%s)", kind, cell, name.c_str());
}

void ClassTextDumper::dumpProperty(const Property* p, int indent) {
  line(indent) << "prop ";
  if (p->target() == State::CLASS_PROPERTY)
    m_os << "me";
  else
    m_os << "[gadget #" << p->target() << "]";
  if (p->applyOffset() != 0) m_os << " [ao: " << p->applyOffset() << "]";
  m_os << "." << stringAt(p->nameIndex()).c_str() << " = ";
  // The raw 32 bits are a field cell when a bool, float, int or string is bound, otherwise a
  // constant read by kind. The bits 0x3FC00000 print as 1.50 for a float, and an unbound bool
  // looks at the low byte alone, so 0x100 prints 0.
  const uint32_t v = p->rawValue();
  const bool bound = p->isFieldBound();
  switch (p->kind()) {
    case Property::KIND_BOOL:
      m_os << (bound ? fieldText('z', int(v)) : eString::eStringFromInt((v & 0xFF) != 0)).c_str();
      break;
    case Property::KIND_FLOAT:
      m_os << (bound ? fieldText('f', int(v)) : eString::format("%6.2f", cellToFloat(ScriptCell(int32_t(v))))).c_str();
      break;
    case Property::KIND_INT:
      m_os << (bound ? fieldText('i', int(v)) : eString::eStringFromInt(int32_t(v))).c_str();
      break;
    case Property::KIND_STRING:
      m_os << (bound ? fieldText('s', int(v)) : stringAt(int(v))).c_str();
      break;
    case Property::KIND_GADGET:
      m_os << "gadget #" << int32_t(v);
      break;
    case Property::KIND_NODE:
      m_os << "node #" << int32_t(v);
      break;
    default:
      break;
  }
  m_os << "\n";
}
}  // namespace

// ---- filter lists ----

const char* DumperFilterList::kindName(int kind) { return kind >= 0 && kind <= CLASS_NAME ? s_kindNames[kind] : "?"; }

// Replaces the list; null or empty text leaves it empty. The text "Bob"; door.def; Enemy gives the
// entries actor 'bob', script '*door.def' and class 'enemy'.
void DumperFilterList::parse(const char* text) {
  m_entries.freeStorage();
  const char* p = text ? text : "";
  for (;;) {
    const char* stop = strchr(p, ';');
    const int n = stop ? int(stop - p) : int(strlen(p));
    eString item = trimWhitespace(eString(p, size_t(n)), -1);
    if (!item.isEmpty()) {
      Entry e;
      // Quotes are tested first, so a quoted name that contains ".def" still selects by actor. The
      // length test keeps a lone quote mark from counting as both ends.
      if (item.length() >= 2 && item[0] == '"' && item[item.length() - 1] == '"') {
        e.kind = ACTOR_NAME;
        e.pattern = lowered(item.mid(1, item.length() - 2));
      } else {
        e.pattern = lowered(item);
        if (e.pattern.findString(".def") >= 0) {
          e.kind = SCRIPT_NAME;
          // The leading star lets a bare file name match behind a directory: "*door.def" fits
          // "scripts/door.def", and also "trapdoor.def".
          if (e.pattern[0] != '*') e.pattern = "*" + e.pattern;
        } else {
          e.kind = CLASS_NAME;
        }
      }
      printf("%s: '%s'\n", kindName(e.kind), e.pattern.c_str());
      m_entries.append(e);
    }
    if (!stop) break;
    p = stop + 1;
  }
  fflush(stdout);
}

bool DumperFilterList::matches(const Actor* actor) const {
  for (const Entry& e : m_entries) {
    if (e.kind == ACTOR_NAME) {
      if (wildcardMatch(lowered(actor->name()).c_str(), e.pattern.c_str())) return true;
      continue;
    }
    // Script and class entries are tried along the whole extends chain, so a base class selects
    // the actors of classes derived from it. An actor without a script can match by actor name
    // alone.
    for (const Script* s = actor->script(); s; s = s->extendsScript()) {
      const eString& text = e.kind == SCRIPT_NAME ? s->fileName() : s->name();
      if (wildcardMatch(lowered(text).c_str(), e.pattern.c_str())) return true;
    }
  }
  return false;
}

// ---- the manager ----

bool eDumpMgr::matchActor(const DumperFilterList& list, const Actor* actor) { return list.matches(actor); }

void eDumpMgr::updateActorFlags(Actor* actor) {
  // Read before the flags change: the dumper is started or ended on a change of the bit, so
  // repeated calls with an unchanged list do not add a second one.
  const bool wasAnimDumped = (actor->runFlags & ANIM_DUMP) != 0;
  auto setFlag = [actor](uint32_t flag, bool on) { on ? actor->runFlags |= flag : actor->runFlags &= ~flag; };
  setFlag(MESSAGE_DUMP, matchActor(m_msgFilter, actor));
  setFlag(STATE_DUMP, matchActor(m_stateFilter, actor));
  setFlag(ANIM_DUMP, matchActor(m_animFilter, actor));
  const bool animDumped = (actor->runFlags & ANIM_DUMP) != 0;
  if (animDumped && !wasAnimDumped) {
    eObject* made = eClassTable::record(eClassRow::AnimDumper).createInstance();
    if (made) {
      eRefPtr<Gadget> dumper = static_cast<Gadget*>(made);
      dumper->begin(actor, actor->script());
      dumper->restart();
      m_dumpers.append(dumper);
    }
  } else if (!animDumped && wasAnimDumped) {
    // The dumper is found by its owner and ended while the list still holds it; the loop leaves at
    // once, since the removal changes the list it walks.
    for (int i = 0; i < m_dumpers.count(); ++i) {
      if (m_dumpers[i]->owner() == actor) {
        m_dumpers[i]->end();
        m_dumpers.removeSwap(i);
        break;
      }
    }
  }
  if ((actor->runFlags & STATE_DUMP) && actor->script() && actor->activeDepth > 0)
    stateDumpHook(actor, actor->activePath[actor->activeDepth - 1]);
}

void eDumpMgr::restartDumpers() {
  for (const eRefPtr<Gadget>& d : m_dumpers) d->restart();
}

void eDumpMgr::restartDumpersAfterSceneEnd() { restartDumpers(); }

void dumpSceneScripts() {
  printf("%s\n", eString::eStringFill('-', SCENE_DUMP_RULE_WIDTH).c_str());
  fflush(stdout);
  // Without a current scene the dashed line is all that happens; no flags change.
  if (eScene* scene = eScene::current()) {
    eDumpMgrTraverseScene action(theDumpMgr);
    scene->accept(action);
  }
}

void dumpSceneScriptsDefault() { dumpSceneScripts(); }

void messageDumpHook(Actor*, eMsg*) {}

void stateDumpHook(Actor*, State*) {}

void dumpClassText(const Script* script, std::ostream& os) { dumpStateText(script, script, os); }

// A new dumper starts with an empty stack, so the printed path begins at the given state even when
// that state lies deeper in the class.
void dumpStateText(const State* state, const Script* script, std::ostream& os) {
  ClassTextDumper dumper(os, script);
  dumper.dumpState(state, 0);
}
