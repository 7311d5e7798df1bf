// Whole classes through the compiler: the code their routines get, generated code run for an actor, and the
// generator's diagnostics with their positions.
#include <gmock/gmock.h>

#include <string>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"

namespace {
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Fixture for compiling classes and running their code. The destructor drops the diagnostics,
// resources and script classes, which live outside the fixture, because the tests declare the
// class name Actor over and over.
class CompiledClass : public testing::Test {
 protected:
  ~CompiledClass() override {
    discardDiagnostics();
    eResourceStorage::instance().clearAll();
    releaseScriptClasses();
  }

  // The root class "Actor" with the body, as an inline class.
  static std::string key(const char* body) { return std::string("?actor Actor {\n") + body + "\n}\n"; }

  // Turns a compile failure into text to match. Only eErrorfException is caught; success answers
  // the literal "<no error>", so a table can hold good and bad classes and compare them alike.
  static std::string compileErrorOf(const std::string& key) {
    try {
      findScriptClass(key.c_str());
    } catch (const eErrorfException& e) {
      return e.getMessage().c_str();
    }
    return "<no error>";
  }
  static std::string compileError(const char* body) { return compileErrorOf(key(body)); }

  // Copies the routine's bytes so they can be compared whole. A null routine gives an empty
  // vector, so indexing the result needs a routine that exists.
  static std::vector<uint8_t> codeOf(const Fnct* f) {
    return f ? std::vector<uint8_t>(f->code, f->code + f->codeLength) : std::vector<uint8_t>();
  }

  // Runs the class's <enter> routine for a new actor; answers the actor.
  eRefPtr<Actor> runEnter(Script* script) {
    eRefPtr<Actor> actor = new Actor;
    actor->setScript(script);
    // Cells are appended in the script's own order, so the field index in the bytecode finds its
    // field, already holding its default.
    for (int i = 0; i < script->cellCount(); ++i) actor->cells.append(script->cellDefaults()[i]);
    actor->activePath[0] = script;
    actor->activeDepth = 1;
    // The request is dropped on return, so a shift asked for by the routine would not be carried
    // out here.
    ShiftRequest request;
    runCode(request, script->routine(State::BLOCK_ENTER), actor.get(), script, false, 0);
    return actor;
  }

  TestFiles files;
};

TEST_F(CompiledClass, RoutinesGetTheGeneratorsCode) {
  eRefPtr<Script> script = findScriptClass(key("int _n\nenter {\n  _n = 5\n}").c_str());
  ASSERT_TRUE(script);
  const Fnct* enter = script->routine(State::BLOCK_ENTER);
  ASSERT_NE(enter, nullptr);
  // The int 5 follows its opcode as four bytes, lowest first, then comes the store with field
  // index 0. No closing opcode follows; codeLength marks the end.
  EXPECT_EQ(codeOf(enter), std::vector<uint8_t>({OP_PUSH_I, 5, 0, 0, 0, OP_PUT_FIELD, 0}));
  EXPECT_FALSE(enter->flags & Fnct::FLAG_NO_CODE);
  EXPECT_FALSE(script->flags() & State::FLAG_NEW);
}

TEST_F(CompiledClass, GeneratedCodeRunsForAnActor) {
  struct Case {
    const char* body;
    int32_t expected;  // the first field after <enter>
    const char* printed = "";
  };
  // In the first row the loop stops at 5, twice gives 10 and adding 1 gives 11. The cast to short
  // keeps the low 16 bits, 70000 - 65536 = 4464; _v % _v is 1 + 4 + 9 = 14; -7 / 2 drops its
  // fraction towards zero; 3 * 1.5 = 4.5 becomes 4.
  const Case cases[] = {
      {"int _n\nint twice(int a) {\n  return a * 2\n}\n"
       "enter {\n  while (_n < 5) _n++\n  _n = twice(_n) + 1\n  println(\"n=\", _n)\n}",
       11, "n=11\n"},
      {"int _n\nenter { for (int i = 0, i < 4, i++) _n = _n + i }", 6},
      {"int _n\nenter { _n = (short) 70000 }", 4464},
      {"int _n\nvec3f _v\nenter {\n  _v = vec3f(1, 2, 3)\n  _n = (int) (_v % _v)\n}", 14},
      {"int _n\nenter { _n = -7 / 2 }", -3},
      {"int _n\nenter { _n = 1 > 2 || 3 > 2 }", 1},
      {"int _n\nenter { while (true) {\n  _n++\n  if (_n > 3) return\n} }", 4},
      {"int _n\nfloat f(float a) { return a * 1.5 }\nenter { _n = (int) f(3) }", 4},
  };
  for (const Case& c : cases) {
    eRefPtr<Script> script = findScriptClass(key(c.body).c_str());
    // Capture starts after compiling and ends before the checks, so it holds just the run's output
    // and swallows no failure message.
    CaptureStdout();
    eRefPtr<Actor> actor = runEnter(script.get());
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(cellToInt(actor->cells[0]), c.expected) << c.body;
    EXPECT_EQ(out, c.printed) << c.body;
  }
}

TEST_F(CompiledClass, EveryStatementFormCompiles) {
  // These bodies are compiled but not run. Some rest on type rules: a point minus a point is a
  // vector, and f(1, 2) passes an int for a float.
  const char* const bodies[] = {
      "float _f\nenter { _f = 1 + 2.5 * 3 }",
      "vec3f _v\nenter {\n  _v = vec3f(1, 2, 3) + vec3f(0, 1, 0)\n  _v.x = _v.y * 2\n}",
      "pt3f _p\nvec3f _v\nfloat _d\nenter {\n  _p = _p + _v\n  _v = _p - _p\n  _d = _v % _v\n}",
      "int _n\nenter { if (_n > 0 && _n < 10) _n = 1 else _n = 2 }",
      "int _n\nenter { for (int i = 0, i < 3, i++) _n = _n + i }",
      "int _n\nenter { while (true) {\n  _n++\n  if (_n > 3) return\n} }",
      "state a { enter { shift b } }\nstate b {}",
      "int _n\nlatent void wait() { yield }\n_n = 1\nwait()",
      "enter { after (0.5) println(\"late\") }",
      "short _s\nenter {\n  _s = (short) 70000\n  _s++\n}",
      "bool _b\nenter { _b = !_b }",
      "enter { println(1, 2.0, true, \"x\", vec3f(1, 2, 3)) }",
      "int _n\nenter { _n = (int) sqrtf(16) }",
      "int _n\nenter { _n = _n >>> 2 | 1 }",
      "int _n\nint f(int a, float b) { return a + (int) b }\nenter { _n = f(1, 2) }",
      "default state s { update { owner } }",
  };
  for (const char* body : bodies) {
    EXPECT_EQ(compileError(body), "<no error>") << body;
    discardDiagnostics();
  }
}

// An overridden state is a separate State in the derived class, and the base keeps its own
// routine. A state that extends a sibling takes over the sibling's children and routines.
TEST_F(CompiledClass, DerivedClassesOverrideCopiesOfTheirBaseStates) {
  files.writeRemote("scripts/Actor.def", "actor Actor {\n}\n");
  files.writeRemote("scripts/Enemy.def",
                    "actor Enemy {\n int _hp\n default state walk {\n  enter { _hp = 1 }\n  default state inner {}\n }\n"
                    " state run extends walk {}\n}\n");
  files.writeRemote("scripts/Boss.def",
                    "actor Boss extends Enemy {\n default overridden state walk {\n  enter { _hp = 2 }\n }\n}\n");
  eRefPtr<Script> enemy = findScriptClass("scripts/Enemy.def");
  eRefPtr<Script> boss = findScriptClass("scripts/Boss.def");
  ASSERT_TRUE(enemy && boss);
  EXPECT_EQ(boss->extendsScript(), enemy.get());
  State* enemyWalk = enemy->findChild("walk");
  State* bossWalk = boss->findChild("walk");
  ASSERT_TRUE(enemyWalk && bossWalk);
  EXPECT_NE(bossWalk, enemyWalk);
  // Byte 0 is the push opcode and byte 1 the low byte of the int, so the value assigned to _hp
  // shows there.
  EXPECT_EQ(codeOf(enemyWalk->routine(State::BLOCK_ENTER))[1], 1);
  EXPECT_EQ(codeOf(bossWalk->routine(State::BLOCK_ENTER))[1], 2);
  EXPECT_FALSE(bossWalk->flags() & State::FLAG_NEW);

  State* run = enemy->findChild("run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->extendsBase(), enemyWalk);
  // The body of run is empty, so this child can only come from walk. The count is asserted because
  // the next lines index the list.
  ASSERT_EQ(run->children().count(), 1);
  EXPECT_EQ(run->children()[0]->name(), eString("inner"));
  EXPECT_EQ(run->children()[0]->level(), 2);
  // The routine itself is shared, not a copy with equal bytes.
  EXPECT_EQ(run->routine(State::BLOCK_ENTER), enemyWalk->routine(State::BLOCK_ENTER));

  files.writeRemote("scripts/Bad.def", "actor Bad extends Enemy {\n state walk {}\n}\n");
  EXPECT_THAT(compileErrorOf("scripts/Bad.def"),
              HasSubstr("overriding state 'walk' requires explicit <overridden> modifier."));
}

// Class-typed locals, new and shifts deep inside routines are declared as those at a routine's top.
TEST_F(CompiledClass, DeclarationsDeepInRoutinesAreReached) {
  struct Case {
    const char* body;
    const char* error;  // part of the compile error, or "<no error>"
  };
  // The unknown type sits at a routine's top, then inside an if and a while, then in an else
  // branch. A shift to an undeclared state only has to name that state in its error.
  const Case cases[] = {
      {"int _n\nvoid f() {\n  Nope a\n}", "Type 'Nope' not found"},
      {"int _n\nvoid f() {\n  if (_n > 0) {\n    while (_n < 3) {\n      _n = _n + 1\n      Nope a\n    }\n  }\n}",
       "Type 'Nope' not found"},
      {"int _n\nenter {\n  if (_n > 0) _n = 1 else {\n    Nope a = new Nope\n  }\n}", "Type 'Nope' not found"},
      {"int _n\nenter {\n  while (_n < 3) {\n    _n = _n + 1\n    if (_n == 2) {\n      shift a\n    }\n  }\n}\n"
       "state a {}",
       "<no error>"},
      {"int _n\nenter {\n  while (_n < 3) {\n    if (_n == 2) {\n      shift nowhere\n    }\n  }\n}", "nowhere"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(compileError(c.body), HasSubstr(c.error)) << c.body;
    discardDiagnostics();
  }
}

TEST_F(CompiledClass, GeneratorErrorsCarryTheirPositionAndStage) {
  const std::string message = compileError("short _s\nenter {\n  _s = 40000\n}");
  EXPECT_THAT(message, ContainsRegex(R"(\(4,[0-9]+\):  can't \[auto\]convert from 'int' to 'short' \(assign\)\.)"));
  EXPECT_THAT(message, HasSubstr("code generator - 1 error(s)"));
  EXPECT_EQ(compileError("short _s\nenter {\n  _s = 4000\n}"), "<no error>");
}

}  // namespace
