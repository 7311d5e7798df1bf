/*
 * Builds script classes, states, declarations and small bytecode routines by hand, so runtime
 * tests need no compiler. Start with newClass, then add states, gadgets, nodes and fields to it
 * before giving the class to an actor. The declaring helpers return the slot or field index that
 * the tests later use for lookups. LogGadget records the runtime's calls in one log shared by all
 * its instances.
 */
#pragma once
// Script classes built by hand, fatal-error texts and option messages for the runtime's tests.
#include <functional>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"
#include "core/FatalMessage.h"

// What a class handler answers to the option.
inline int offerOption(const eTypeInfo* type, const char* option) {
  // The extra reference keeps balanced ref and unref calls in the handler from bringing the count
  // of this stack object to zero.
  eRefMsg msg("parseOption", new eString2(eString(option)));
  msg.ref();
  // The option goes to the class itself, so the handler gets no object and must cope with null.
  return type->classHandler()(nullptr, &msg);
}

// A class as the compiler leaves it: entry 0 of its own state table.
inline Script* newClass(const char* name, Script* base = nullptr) {
  // The caller takes over the new class and should hold it in an eRefPtr.
  Script* s = new Script;
  s->setName(name);
  s->setFileName(name);
  s->setExtendsScript(base);
  s->addState(s);
  return s;
}

// The state goes both into the class's flat table and under its parent. For a top-level state the
// parent is the script itself.
inline State* addState(Script* script, State* parent, const char* name) {
  State* s = new State(name);
  script->addState(s);
  parent->addChild(s);
  return s;
}

inline int declareGadget(Script* script, State* state, const eTypeInfo* type, const char* name) {
  // Slots are numbered over the whole class, not per state, so gadgets declared in different
  // states never share one.
  int slot = script->gadgetCount();
  script->setGadgetCount(slot + 1);
  GadgetDecl decl;
  decl.name = name;
  decl.type = type;
  decl.slot = slot;
  state->gadgetDecls().append(decl);
  return slot;
}

inline int declareNode(Script* script, State* state, const char* name, const eTypeInfo* type, const char* path,
                       Script* actorClass = nullptr) {
  int slot = script->nodeCount();
  script->setNodeCount(slot + 1);
  state->nodeDecls().append(new NodeDesc(name, type, slot, actorClass, state != script));
  // The path is found by slot, so it must be appended in step with the node count.
  script->nodePaths().append(path);
  return slot;
}

// Returns the field's index, which is not its cell: a vec4f fills four cells, so later fields lie
// further on.
inline int addField(Script* script, const char* name, int typeCode, uint16_t modifiers) {
  return script->addField(name, builtinScriptType(typeCode), 0, modifiers);
}

// A routine of the code the writer holds.
inline Fnct* routine(const BytecodeWriter& code, int blockKind = Fnct::BLOCK_HANDLE) {
  Fnct* f = new Fnct("test", builtinScriptType(TYPE_VOID));
  f->blockKind = uint16_t(blockKind);
  f->setCode(code.data(), code.size());
  return f;
}

// A routine that adds 1 to the int field at the cell.
inline Fnct* countingRoutine(int cell, int blockKind = Fnct::BLOCK_HANDLE) {
  BytecodeWriter w;
  // Loads the cell, pushes 1, adds and stores, so a cell at 0 holds 1 after one run and the stack
  // is left level.
  w.op(OP_GET_FIELD, cell).op(OP_PUSH_I1).op(OP_IADD).op(OP_PUT_FIELD, cell);
  return routine(w, blockKind);
}

// A gadget that logs what the runtime asks of it, declares two properties and a listener.
class LogGadget : public Gadget {
 public:
  static eTypeInfo* staticTypeInfo() {
    static eTypeInfo s_type("LogGadget", 0x7F100001u, Gadget::staticTypeInfo(), &eCreateInstance<LogGadget>,
                            &LogGadget::classHandler, eTypeInfo::CLASS);
    return &s_type;
  }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  // May be called without an object, so property and listener requests are answered without
  // touching it.
  static int classHandler(eObject* object, eMsg* msg);
  static int onPing(eObject* receiver, eMsg* msg);

  void begin(Actor* actor, State* state) override {
    Gadget::begin(actor, state);
    log.push_back("begin " + std::string(name().c_str()));
  }
  void end() override {
    log.push_back("end " + std::string(name().c_str()));
    Gadget::end();
  }
  void restart() override { log.push_back("restart " + std::string(name().c_str())); }
  void launch() override { log.push_back("launch " + std::string(name().c_str())); }

  float speed = 0;
  float polled = 7;
  int pings = 0;
  // Shared by all instances and never cleared here, so a test must empty it before it starts.
  static inline std::vector<std::string> log;
};

inline int LogGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    LogGadget probe;
    // The distance in bytes from the Gadget part to the field, measured on a real object because
    // offsetof is not guaranteed for a class with virtual functions.
    int speedPlace = int(reinterpret_cast<char*>(&probe.speed) - reinterpret_cast<char*>(static_cast<Gadget*>(&probe)));
    e->enumFloatProp("speed", speedPlace, 2.5f);
    // This place is not an offset to polled, so the declared default 3 is not written and the
    // member stays at 7.
    e->enumFloatProp("polled", 1, 3);
    e->enumListener("ping", &LogGadget::onPing, nullptr);
    return -1;
  }
  return defaultClassHandler(object, msg);
}

inline int LogGadget::onPing(eObject* receiver, eMsg*) {
  ++static_cast<LogGadget*>(receiver)->pings;
  // The sender gets this value back, and 1 means the message was taken.
  return 1;
}
