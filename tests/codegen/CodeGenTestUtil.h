/*
 * Builds syntax trees by hand in the state the checks leave them in, with types and bindings
 * filled in, and runs the code generator on them without a parser. The node helpers only allocate;
 * a tree passed to generate belongs to the fixture from then on and is freed in its destructor.
 * Generated bytes come back as a vector, to be compared with expectations put together by cat,
 * i32Bytes and f32Bytes. Diagnostics pile up outside the fixture, so a test that expects several
 * messages has to discard them in between.
 */
#pragma once
// Checked trees built by hand, as the checks leave them, and the code the generator emits for them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/CodeGen.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

using Bytes = std::vector<uint8_t>;

// The cell-count variants of the load, store and drop instructions.
constexpr uint8_t OP_POP3 = OP_POP + 2;
constexpr uint8_t OP_GET_FIELD3 = OP_GET_FIELD + 2;
constexpr uint8_t OP_PUT_FIELD3 = OP_PUT_FIELD + 2;

inline ScriptType* T(int code) { return builtinScriptType(code); }

// The diagnostics collected so far, as the stage summary reports them; "" when there are none.
inline std::string diagnostics() {
  // Checked first, because the summary is read as a fatal message and there would be none to catch
  // without diagnostics.
  if (diagnosticCount() == 0) return "";
  return fatalMessageOf([] { stageSummary("test", "test"); });
}

// Low byte first, the order in which the generator writes immediates. 4000 is 0x0FA0 and gives A0
// 0F 00 00. The shifts work on an unsigned copy, so negative values are well defined.
inline Bytes i32Bytes(int32_t v) {
  const uint32_t u = uint32_t(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
inline Bytes f32Bytes(float f) {
  // Copies the bit pattern instead of converting the value: 2.5 is 0x40200000 and gives 00 00 20
  // 40.
  uint32_t u;
  memcpy(&u, &f, 4);
  return i32Bytes(int32_t(u));
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A class with fields int _i (cell 0), vec3f _v (cells 1-3), short _s (cell 4), float _f (cell 5).
class CodeGenFixture : public testing::Test {
 protected:
  // Field indices, not cells. The two part after _v, which fills three cells: _s has index 2 but
  // cell 4, and _f has index 3 but cell 5.
  enum Field { FIELD_I, FIELD_V, FIELD_S, FIELD_F };

  CodeGenFixture() {
    ctx.script = new Script;
    // The script is its own root state and is added first, which gives it index 0. The order of
    // the addField calls below fixes both the indices and the cells.
    script()->addState(script());
    script()->addField("_i", T(TYPE_INT), 0, 0);
    script()->addField("_v", T(TYPE_VEC3F), 0, 0);
    script()->addField("_s", T(TYPE_SHORT), 0, 0);
    script()->addField("_f", T(TYPE_FLOAT), 0, 0);
    ctx.currentState = script();
  }
  ~CodeGenFixture() override {
    // Leftover diagnostics would otherwise show up in the next test.
    discardDiagnostics();
    for (SyntaxNode* n : m_trees) freeTree(n);
  }

  Script* script() { return ctx.script.get(); }

  // Generates the statements as the body of a routine of the root state.
  Bytes generate(SyntaxNode* statements, int blockKind = Fnct::BLOCK_ENTER, int returnType = TYPE_VOID,
                 State* state = nullptr) {
    // Taken over before anything can fail, so the tree is freed even when the generator ends in a
    // fatal error. A tree must not be passed in twice, or it would be freed twice.
    m_trees.push_back(statements);
    CodeGenerator g(ctx);
    g.beginRoutine(state ? state : script(), blockKind, T(returnType));
    g.generateStatements(statements);
    // The bytes are copied out because the generator is local to this call.
    return Bytes(g.code(), g.code() + g.position());
  }

  static SyntaxNode* node(int kind, ScriptType* type, SyntaxNode* c0 = nullptr, SyntaxNode* c1 = nullptr,
                          SyntaxNode* c2 = nullptr, SyntaxNode* c3 = nullptr) {
    SyntaxNode* n = makeNode(kind, c0, c1, c2, c3);
    n->type = type;
    return n;
  }
  static SyntaxNode* lit(int32_t v, int code = TYPE_INT) {
    SyntaxNode* n = node(NODE_LITERAL, T(code));
    n->value = v;
    return n;
  }
  static SyntaxNode* litf(float f) {
    SyntaxNode* n = node(NODE_LITERAL, T(TYPE_FLOAT));
    n->setFloatValue(f);
    return n;
  }
  static SyntaxNode* lits(const char* text) {
    SyntaxNode* n = node(NODE_LITERAL, T(TYPE_STR));
    n->setText(text);
    return n;
  }
  static SyntaxNode* local(int cell, int code, const char* name = "x") {
    SyntaxNode* n = node(NODE_VAR, T(code));
    // The cell is kept in the low 16 bits. Parameters have negative cells, and the cast through
    // uint16_t keeps their sign out of the storage class byte: -1 becomes 0xFFFF.
    n->binding = int32_t(uint16_t(int16_t(cell)));
    n->name = name;
    return n;
  }
  static SyntaxNode* var(int storageClass, int index, ScriptType* type, const char* name = "v") {
    SyntaxNode* n = node(NODE_VAR, type);
    // The storage class sits in the top byte and the index below it.
    n->binding = int32_t(uint32_t(storageClass) << 24 | uint32_t(index));
    n->name = name;
    return n;
  }
  static SyntaxNode* field(int index, int code) { return var(VAR_FIELD, index, T(code), "_field"); }
  // A vector component of a variable, with the variable's binding, as the checks leave it.
  static SyntaxNode* access(SyntaxNode* object, int component) {
    SyntaxNode* n = node(NODE_ACCESS, T(TYPE_FLOAT), object, ident("c"));
    n->binding = object->binding;
    n->value = component;
    return n;
  }
  static SyntaxNode* assign(SyntaxNode* target, SyntaxNode* value) {
    return node(NODE_ASSIGN, T(TYPE_VOID), target, value);
  }
  static SyntaxNode* bin(int op, SyntaxNode* l, SyntaxNode* r, int resultCode) {
    SyntaxNode* n = node(NODE_BIN_OP, T(resultCode), l, r);
    n->op = uint8_t(op);
    return n;
  }
  static SyntaxNode* un(int op, SyntaxNode* operand) {
    SyntaxNode* n = node(NODE_UN_OP, operand->type, operand);
    n->op = uint8_t(op);
    return n;
  }
  static SyntaxNode* postfix(int op, SyntaxNode* target) {
    SyntaxNode* n = node(NODE_POSTFIX, T(TYPE_VOID), target);
    n->op = uint8_t(op);
    return n;
  }
  static SyntaxNode* cast(int code, SyntaxNode* operand) { return node(NODE_CAST, T(code), operand); }
  static SyntaxNode* list(std::initializer_list<SyntaxNode*> items) {
    // Chains the items through next and returns the first; an empty list gives null, which stands
    // for no arguments.
    SyntaxNode* first = nullptr;
    SyntaxNode* last = nullptr;
    for (SyntaxNode* n : items) {
      (first ? last->next : first) = n;
      last = n;
    }
    return first;
  }
  static SyntaxNode* ident(const char* name) {
    SyntaxNode* n = makeNode(NODE_IDENTIFIER);
    n->name = name;
    return n;
  }
  // A call bound by the checks; a free call when target is null.
  static SyntaxNode* call(int storageClass, int index, const char* name, SyntaxNode* target, SyntaxNode* args,
                          ScriptType* type, void* bound = nullptr) {
    // The arguments are the third child in both forms. A free call puts the name first and leaves
    // the second child null.
    SyntaxNode* n = target ? node(NODE_FN_INVOKE, type, target, ident(name), args)
                           : node(NODE_FN_INVOKE, type, ident(name), nullptr, args);
    // For messages the callers pack an opcode into the index as well: OP_MDL_SHOW << 16 | 2 is the
    // opcode with operand 2.
    n->binding = int32_t(uint32_t(storageClass) << 24 | uint32_t(index));
    n->setBoundObject(bound);
    return n;
  }

  ScriptCompileContext ctx;

 private:
  std::vector<SyntaxNode*> m_trees;
};
