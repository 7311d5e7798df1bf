// What the passes leave on the tree for the code generator: types, bindings, frame cells, operator rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/CompilerTestUtil.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/checkClass.h"
#include "engine/script/compiler/checkSemantic.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/ScriptType.h"

namespace {

// One class parsed and run through both passes, its tree kept for inspection.
class CheckedClass {
 public:
  // The source text serves as class key and file name too. The compile context is registered by
  // address before parsing, so both passes and the later inspection work on this object's own
  // m_ctx. The class is the last node of the top-level list; its first child names the base class.
  explicit CheckedClass(const char* source) : m_key(source) {
    ++compileDepth;
    ++scriptTypeGeneration;
    m_ctx.key = m_key;
    setCompileContext(&m_ctx);
    setCompiledFileName(source);
    tree = parseScript(source);
    SyntaxNode* actor = lastSibling(tree);
    Script* base = resolveBaseClass(actor->child(0)->name, actor->child(1), m_key);
    checkSemantic(m_ctx, tree, actor, base, m_key);
  }
  // Undoes the constructor's global changes. The tree is freed while the context is still set, and
  // node pointers obtained from all() are dead afterwards.
  ~CheckedClass() {
    freeTree(tree);
    setCompileContext(nullptr);
    --scriptTypeGeneration;
    --compileDepth;
  }

  // Every node of the kind, in tree order.
  std::vector<SyntaxNode*> all(int kind) const {
    std::vector<SyntaxNode*> found;
    collect(tree, kind, found);
    return found;
  }

  SyntaxNode* tree = nullptr;

 private:
  // Visits a node, then its child slots, then its next sibling. A parent therefore comes before
  // its children and siblings keep their source order, which is what lets the tests pick nodes by
  // index. An empty slot is a null list and ends at once.
  static void collect(SyntaxNode* list, int kind, std::vector<SyntaxNode*>& found) {
    for (SyntaxNode* node = list; node; node = node->next) {
      if (node->kind == kind) found.push_back(node);
      for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i) collect(node->child(i), kind, found);
    }
  }

  eString m_key;
  ScriptCompileContext m_ctx;
};

// Takes bits 24 to 27 of the binding; the shift binds tighter than the mask. For example,
// 0x03000006 gives 3, while the low 16 bits still hold 6.
int storageClass(const SyntaxNode* node) { return node->binding >> 24 & 0xF; }

}  // namespace

TEST(Bindings, ParametersSitBelowTheFrameAndLocalsCountUp) {
  CompilerFiles files;
  CheckedClass checked("?actor L {\n void f(vec4f a, vec4f b, vec4f c, int d) { int x vec3f v float y y = d }\n}\n");
  std::vector<SyntaxNode*> params = checked.all(NODE_PARAM);
  ASSERT_EQ(params.size(), 4u);
  // The parameters take 4 + 4 + 4 + 1 = 13 cells and end at -1, so a starts at -13, b at -9, c at
  // -5 and d at -1.
  EXPECT_EQ(params[0]->binding, -13);
  EXPECT_EQ(params[1]->binding, -9);
  EXPECT_EQ(params[3]->binding, -1);
  std::vector<SyntaxNode*> locals = checked.all(NODE_LOCAL);
  ASSERT_EQ(locals.size(), 3u);
  // x takes cell 0, v cells 1 to 3 and y cell 4, which gives the 5 local cells checked below.
  EXPECT_EQ(locals[0]->binding, 0);
  EXPECT_EQ(locals[1]->binding, 1);
  EXPECT_EQ(locals[2]->binding, 4);
  auto* fnct = static_cast<Fnct*>(checked.all(NODE_REGULAR_FN)[0]->boundObject());
  ASSERT_NE(fnct, nullptr);
  EXPECT_EQ(fnct->localCells, 5);
  std::vector<SyntaxNode*> vars = checked.all(NODE_VAR);
  // The assignment y = d yields its target first and then d, so index 1 is the read of the
  // parameter.
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[1]->binding, -1) << "d";
  EXPECT_EQ(vars[1]->type->code, TYPE_INT);
}

TEST(Bindings, VariablesOperatorsAndCallsCarryTheirStorageAndTypes) {
  CompilerFiles files;
  CheckedClass checked(
      "?actor B {\n int _f\n vec3f v vec3f w float d vec2f u quatf q pt3f p int i\n"
      " d = v % w\n p = q * p\n d = u.y\n _f = i + 2\n d = dt\n d = sinf(d)\n i = (int) d\n"
      " model_node m(\"mesh\")\n m.disable()\n}\n");
  std::vector<SyntaxNode*> ops = checked.all(NODE_BIN_OP);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0]->value, OP_DOT_33);
  EXPECT_EQ(ops[0]->type->code, TYPE_FLOAT);
  EXPECT_EQ(ops[1]->value, OP_MUL_Q3);
  EXPECT_EQ(ops[1]->type->code, TYPE_PT3F);
  // The vector and quaternion operators carry a specific operator row, while the plain int
  // addition leaves the value at 0.
  EXPECT_EQ(ops[2]->value, 0);
  EXPECT_EQ(ops[2]->type->code, TYPE_INT);

  std::vector<SyntaxNode*> accesses = checked.all(NODE_ACCESS);
  ASSERT_EQ(accesses.size(), 1u);
  EXPECT_EQ(accesses[0]->value, 1);
  EXPECT_EQ(accesses[0]->type->code, TYPE_FLOAT);
  // v takes cells 0 to 2, w 3 to 5, d 6 and u 7 to 8. The access keeps the first cell of u, and
  // the component index 1 for y stays apart in the value.
  EXPECT_EQ(accesses[0]->binding, 7) << "the cell of u";

  for (SyntaxNode* var : checked.all(NODE_VAR)) {
    if (std::string(var->name) == "_f") {
      EXPECT_EQ(storageClass(var), BIND_FIELD);
    } else if (std::string(var->name) == "dt") {
      EXPECT_EQ(storageClass(var), BIND_DT);
      EXPECT_EQ(var->type->code, TYPE_FLOAT);
    }
  }
  std::vector<SyntaxNode*> calls = checked.all(NODE_FN_INVOKE);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(storageClass(calls[0]), BIND_BUILTIN);
  EXPECT_EQ(calls[0]->binding & 0xFFFF, 6) << "sinf";
  EXPECT_EQ(calls[0]->type->code, TYPE_FLOAT);
  // A call on a model_node becomes an operation instead of a builtin call: its code sits in bits
  // 16 to 23 and the low 16 bits stay 0.
  EXPECT_EQ(storageClass(calls[1]), BIND_OPERATION);
  EXPECT_EQ(calls[1]->binding >> 16 & 0xFF, BINDING_OP_MDL_HIDE);
  EXPECT_EQ(calls[1]->binding & 0xFFFF, 0);
}
