// Random routines built from the sequences the machine fuses run to the same cells, results and reports with
// and without fused instructions.
#include <random>

#include "VmTestUtil.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr int INT_LOCALS = 4;    // cells 0-3
constexpr int FLOAT_LOCALS = 4;  // cells 4-7
constexpr int COUNTER = 8;       // the loop counter
constexpr int LOCALS = 9;
constexpr int FIELDS = 8;        // 0-3 int, 4-7 float
constexpr int RESULT_FIELD = FIELDS;

const uint8_t INT_OPERATIONS[] = {OP_IADD, OP_ISUB, OP_IMUL, OP_IAND, OP_IOR, OP_IXOR};
const uint8_t FLOAT_OPERATIONS[] = {OP_FADD, OP_FSUB, OP_FMUL, OP_FDIV};
const uint8_t COMPARES[] = {OP_ILT, OP_ILE, OP_IGT, OP_IGE, OP_INE, OP_IEQ};

// Writes random stack-neutral statements of loads, constants, operations, stores, field accesses, compares with
// branches, a call, and jumps into the middle of fusable sequences.
class RandomRoutine {
 public:
  explicit RandomRoutine(uint32_t seed) : m_random(seed) {}

  BytecodeWriter statements(int count, int depth = 0) {
    BytecodeWriter code;
    for (int i = 0; i < count; ++i) code.append(statement(depth));
    return code;
  }

 private:
  int pick(int n) { return int(m_random() % uint32_t(n)); }
  bool isFloat() { return pick(2) == 1; }
  int local(bool f) { return f ? INT_LOCALS + pick(FLOAT_LOCALS) : pick(INT_LOCALS); }
  int field(bool f) { return f ? 4 + pick(4) : pick(4); }
  uint8_t operation(bool f) { return f ? FLOAT_OPERATIONS[pick(4)] : INT_OPERATIONS[pick(6)]; }
  void constant(BytecodeWriter& code, bool f) {
    if (f)
      code.op(OP_PUSH_F).f32(float(int(m_random() % 2001) - 1000) / 64.0f);
    else
      code.op(OP_PUSH_I).i32(int32_t(m_random() % 201) - 100);
  }
  // One operand pushed: a local, a field or a constant.
  void operand(BytecodeWriter& code, bool f) {
    const int kind = pick(3);
    if (kind == 0)
      code.op(OP_LOAD).local(local(f));
    else if (kind == 1)
      code.op(OP_GET_FIELD).index(field(f));
    else
      constant(code, f);
  }
  void store(BytecodeWriter& code, bool f) {
    if (pick(2))
      code.op(OP_STORE).local(local(f));
    else
      code.op(OP_PUT_FIELD).index(field(f));
  }

  BytecodeWriter statement(int depth) {
    BytecodeWriter code;
    const bool f = isFloat();
    switch (pick(depth < 2 ? 7 : 5)) {
      case 0:  // a op b, stored
        operand(code, f);
        operand(code, f);
        code.op(operation(f));
        store(code, f);
        break;
      case 1:  // (a op b) op c, stored
        operand(code, f);
        operand(code, f);
        code.op(operation(f));
        operand(code, f);
        code.op(operation(f));
        store(code, f);
        break;
      case 2: {  // a branch over the middle instruction: the rest runs on the value pushed before it
        operand(code, f);
        BytecodeWriter skipped;
        operand(skipped, f);
        code.jump(OP_B, skipped.size()).append(skipped);
        operand(code, f);
        code.op(operation(f));
        store(code, f);
        break;
      }
      case 3:  // the result of the call g(a), which returns its parameter
        code.op(OP_GET_OBJ).op(OP_LOAD).local(local(false));
        code.op(OP_FN_INVOKE).index(0).index(1).byte(TYPE_INT);
        store(code, false);
        break;
      case 4:  // (local op constant) op constant in a local
        code.op(OP_LOAD).local(local(f));
        constant(code, f);
        code.op(operation(f));
        constant(code, f);
        code.op(operation(f)).op(OP_STORE).local(local(f));
        break;
      default: {  // if (local compare constant) statements
        BytecodeWriter body = statements(1 + pick(3), depth + 1);
        code.op(OP_LOAD).local(local(false)).op(OP_PUSH_I).i32(int32_t(m_random() % 21) - 10);
        code.op(COMPARES[pick(6)]).jump(pick(2) ? OP_BF : OP_BT, body.size()).append(body);
        break;
      }
    }
    return code;
  }

  std::mt19937 m_random;
};

// One class with the function g(a) = a, its fields, and an actor per run.
class FusedInstructions : public testing::Test {
 protected:
  FusedInstructions() {
    script->setName("Fused");
    script->addState(script.get());
    for (int i = 0; i <= RESULT_FIELD; ++i)
      script->addField(("f" + std::to_string(i)).c_str(), typeOf(i >= 4 && i < 8 ? TYPE_FLOAT : TYPE_INT), 0, 0);
    BytecodeWriter identity;
    identity.op(OP_LOAD).local(-1).op(OP_RETURN);
    eRefPtr<Fnct> g = makeFnct("g", identity, 0, TYPE_INT, Fnct::FIRST_FUNCTION, {TYPE_INT});
    script->functions().append(g);
    script->functionMap().append(0);
  }
  ~FusedInstructions() override { Fnct::fuseSequences = true; }

  // The routine's cells, result and report with fused instructions on or off.
  struct Outcome {
    std::vector<ScriptCell> cells;
    std::string fault;
    std::string output;
    int result = 0;
  };
  Outcome run(const BytecodeWriter& code, int localCells, bool fused) {
    Fnct::fuseSequences = fused;
    eRefPtr<Fnct> f = makeFnct("routine", code, localCells);
    Fnct::fuseSequences = true;
    eRefPtr<Actor> actor = new Actor;
    actor->setName("runner");
    actor->setScript(script.get());
    for (int i = 0; i < script->cellCount(); ++i)
      actor->cells.append(i >= 4 && i < 8 ? cellFromFloat(0.75f * float(i)) : cellFromInt(i * 7 - 20));
    actor->activePath[0] = script.get();
    actor->activeDepth = 1;
    Outcome o;
    CaptureStdout();
    o.fault = fatalMessageOf([&] {
      ShiftRequest request;
      o.result = runCode(request, f.get(), actor.get(), script.get(), false, 0);
    });
    o.output = GetCapturedStdout();
    for (int i = 0; i < actor->cells.count(); ++i) o.cells.push_back(actor->cells[i]);
    return o;
  }

  // An overflow report's stack picture shows the frames' saved cells, which hold where the run's allocations
  // lie; the sanitizer's allocator does not hand the freed routine's memory to the next run, so there only the
  // lines after the picture are compared.
  static std::string comparable(const std::string& output) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool KEEP_PICTURE = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool KEEP_PICTURE = false;
#else
    constexpr bool KEEP_PICTURE = true;
#endif
#else
    constexpr bool KEEP_PICTURE = true;
#endif
    const size_t picture = output.find(" | ");
    if (KEEP_PICTURE || picture == std::string::npos) return output;
    const size_t end = output.find('\n', picture);
    return end == std::string::npos ? std::string() : output.substr(end);
  }

  void expectSame(const BytecodeWriter& code, int localCells, uint32_t seed) {
    const Outcome fused = run(code, localCells, true);
    const Outcome plain = run(code, localCells, false);
    EXPECT_EQ(fused.fault, plain.fault) << "seed " << seed;
    EXPECT_EQ(comparable(fused.output), comparable(plain.output)) << "seed " << seed;
    EXPECT_EQ(fused.cells, plain.cells) << "seed " << seed;
    if (fused.fault == "<no error>") {
      EXPECT_EQ(fused.result, plain.result) << "seed " << seed;
    }
  }

  eRefPtr<Script> script = new Script;
};

// Locals take their first values, the statements loop a few times, and every local ends in a field.
BytecodeWriter loopedRoutine(RandomRoutine& random, uint32_t seed) {
  BytecodeWriter code;
  for (int i = 0; i < INT_LOCALS; ++i) code.op(OP_PUSH_I).i32(int32_t(seed % 17) - 8 + i).op(OP_STORE).local(i);
  for (int i = 0; i < FLOAT_LOCALS; ++i)
    code.op(OP_PUSH_F).f32(0.5f + float(i)).op(OP_STORE).local(INT_LOCALS + i);
  BytecodeWriter test, body = random.statements(8);
  test.op(OP_LOAD).local(COUNTER).op(OP_PUSH_I).i32(5).op(OP_ILT);
  body.op(OP_LOAD).local(COUNTER).op(OP_PUSH_I).i32(1).op(OP_IADD).op(OP_STORE).local(COUNTER);
  code.append(whileLoop(test, body));
  for (int i = 0; i < INT_LOCALS; ++i)
    code.op(OP_GET_FIELD).index(RESULT_FIELD).op(OP_LOAD).local(i).op(OP_IXOR).op(OP_PUT_FIELD).index(RESULT_FIELD);
  for (int i = 0; i < FLOAT_LOCALS; ++i) code.op(OP_LOAD).local(INT_LOCALS + i).op(OP_PUT_FIELD).index(4 + i);
  return code;
}

TEST_F(FusedInstructions, RandomRoutinesEndTheSameWithAndWithoutFusion) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    RandomRoutine random(seed);
    expectSame(loopedRoutine(random, seed), LOCALS, seed);
  }
}

// Near the top of the stack a fused sequence reports the overflow where its instructions one by one would.
TEST_F(FusedInstructions, NearTheStackLimitTheReportsAreTheSame) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RandomRoutine random(seed);
    const BytecodeWriter code = random.statements(6);
    for (int locals = MACHINE_STACK_CELLS - 8; locals <= MACHINE_STACK_CELLS; ++locals)
      expectSame(code, locals, seed * 100 + uint32_t(locals));
  }
}

// Fields past the actor's cells are reported as the instruction by itself reports them.
TEST_F(FusedInstructions, AFieldOutOfRangeIsReportedAtItsInstruction) {
  BytecodeWriter sequences[3];
  sequences[0].op(OP_GET_FIELD).index(40).op(OP_PUSH_I).i32(1).op(OP_IADD).op(OP_POP);
  sequences[1].op(OP_GET_FIELD).index(40).op(OP_LOAD).local(0).op(OP_IADD).op(OP_POP);
  sequences[2].op(OP_PUSH_I).i32(1).op(OP_PUSH_I).i32(2).op(OP_IADD).op(OP_PUT_FIELD).index(40);
  for (const BytecodeWriter& code : sequences) {
    const Outcome fused = run(code, 1, true);
    EXPECT_NE(fused.fault.find("field cell out of range"), std::string::npos) << fused.fault;
    expectSame(code, 1, 0);
  }
}
}  // namespace
