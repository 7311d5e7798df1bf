#pragma once
// A class, an actor and an assembler helper for running hand-assembled routines on the script machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/platform/Log.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"
#include "core/FatalMessage.h"

inline const ScriptType* typeOf(int code) { return builtinScriptType(code); }

// while (test) body: the test, "bf" past the loop, the body, "bk" back to the test.
inline BytecodeWriter whileLoop(const BytecodeWriter& test, const BytecodeWriter& body) {
  for (int bfBytes = 1; bfBytes <= 2; ++bfBytes)
    for (int bkBytes = 1; bkBytes <= 2; ++bkBytes) {
      const int back = test.size() + 1 + bfBytes + body.size() + 1 + bkBytes;
      const int over = body.size() + 1 + bkBytes;
      if (BytecodeWriter::indexSize(back) != bkBytes || BytecodeWriter::indexSize(over) != bfBytes) continue;
      BytecodeWriter code;
      code.append(test).jump(OP_BF, over).append(body).jump(OP_BK, back);
      return code;
    }
  return BytecodeWriter();
}

inline eRefPtr<Fnct> makeFnct(const char* name, const BytecodeWriter& code, int localCells = 0,
                              int returnType = TYPE_VOID, uint16_t kind = Fnct::BLOCK_HANDLE,
                              std::initializer_list<int> params = {}) {
  eRefPtr<Fnct> f = new Fnct(name, typeOf(returnType));
  f->localCells = uint16_t(localCells);
  f->blockKind = kind;
  for (int p : params) f->params.append(typeOf(p));
  f->setCode(code.data(), code.size());
  return f;
}

// A class "Test" whose root is active, with int fields, and an actor "hero" bound to it.
class VmTest : public testing::Test {
 protected:
  static constexpr int FIELD_COUNT = 8;

  VmTest() {
    script->setName("Test");
    script->addState(script.get());
    for (int i = 0; i < FIELD_COUNT; ++i) script->addField(("f" + std::to_string(i)).c_str(), typeOf(TYPE_INT), 0, 0);
    actor = makeActor("hero");
  }

  eRefPtr<Actor> makeActor(const char* name) {
    eRefPtr<Actor> a = new Actor;
    a->setName(name);
    a->setScript(script.get());
    for (int i = 0; i < script->cellCount(); ++i) a->cells.append(0);
    a->activePath[0] = script.get();
    a->activeDepth = 1;
    return a;
  }

  // Adds a named function of the class at the next function index, mapped by the root state.
  Fnct* addFunction(const char* name, const BytecodeWriter& code, std::initializer_list<int> params, int returnType,
                    int localCells = 0) {
    const int index = script->functions().count();
    eRefPtr<Fnct> f = makeFnct(name, code, localCells, returnType, uint16_t(Fnct::FIRST_FUNCTION + index), params);
    script->functions().append(f);
    script->functionMap().append(uint16_t(index));
    return f.get();
  }

  int run(Fnct* f, Actor* a = nullptr, State* state = nullptr) {
    ShiftRequest request;
    return runCode(request, f, a ? a : actor.get(), state ? state : script.get(), false, 0);
  }
  int run(const BytecodeWriter& code, int localCells = 0) {
    eRefPtr<Fnct> f = makeFnct("test", code, localCells);
    return run(f.get());
  }

  int32_t field(int i, Actor* a = nullptr) const { return cellToInt((a ? a : actor.get())->cells[i]); }
  float floatField(int i) const { return cellToFloat(actor->cells[i]); }
  int stackUse() const { return int(actor->stackTop - actor->stack); }
  int frameUse() const { return int(actor->frameTop - actor->frames); }

  eRefPtr<Script> script = new Script;
  eRefPtr<Actor> actor;
};
