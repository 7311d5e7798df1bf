// The compile driver: class keys and the cache, the base-class rule, the diagnostics that end a compile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "engine/script/compiler/Deadlock.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/vm/ScriptType.h"

using testing::HasSubstr;

TEST(ClassKey, TheKeyEndsAtTheFirstQuestionMarkAfterTheLeadingCharacter) {
  const struct {
    const char* key;
    const char* cut;
  } cases[] = {
      {"scripts/Actor.def", "scripts/Actor.def"},
      {"scripts/door.def?open=1", "scripts/door.def"},
      {"?actor a {}", "?actor a {}"},
      {"?actor a {}?speed=2", "?actor a {}"},
      {"", ""},
  };
  // The search for the end starts behind the first character, since a leading question mark
  // introduces an inline class. "?actor a {}?speed=2" therefore loses only "?speed=2", and an
  // empty key stays empty.
  for (const auto& c : cases) EXPECT_STREQ(cutClassKey(c.key).c_str(), c.cut) << c.key;
}

TEST(ClassKey, FileKeysMatchRegardlessOfCaseAndSeparatorInlineKeysExactly) {
  EXPECT_EQ(classCacheName("Scripts\\ACTOR.def"), classCacheName("scripts/Actor.def"));
  // An inline key is the source text itself, where a change of case makes a different class, so it
  // is compared as it stands.
  EXPECT_FALSE(classCacheName("?actor A {}") == classCacheName("?actor a {}"));
  // This form of the key also drops the extension, besides using lower case and forward slashes.
  EXPECT_STREQ(classKeyOfFile("Scripts\\Enemies\\Foo.def").c_str(), "scripts/enemies/foo");
}

TEST(CompileDriver, TheRootClassHasNoBaseAndEveryOtherClassBuildsOnIt) {
  CompilerFiles files;
  // The class is named like the root apart from its case, but it lives in another file. It must
  // still get the root as its base, so the file decides and not the name.
  files.write("scripts/actor2.def", "actor ACTOR {\n}\n");
  eRefPtr<Script> root = findScriptClass("scripts/Actor.def");
  eRefPtr<Script> lower = findScriptClass("scripts/actor2.def");
  EXPECT_EQ(root->extendsScript(), nullptr);
  EXPECT_EQ(lower->extendsScript(), root.get());
  // The same object has to come back, not an equal one: the other spelling of the path must hit
  // the cache.
  EXPECT_EQ(findScriptClass("SCRIPTS\\actor.DEF").get(), root.get());
}

TEST(CompileDriver, ExtendsNamesAreRelativeToTheClassFolderUnlessDotted) {
  CompilerFiles files;
  files.write("scripts/enemies/Foo.def", "actor Foo {\n}\n");
  files.write("scripts/enemies/Bar.def", "actor Bar extends Foo {\n}\n");
  files.write("a/b.def", "actor B {\n}\n");
  // The dot stands for a folder step: a.b is looked up as a/b.def from the top and not below
  // scripts/enemies, while the plain name Foo above is found beside Bar.
  files.write("scripts/enemies/Baz.def", "actor Baz extends a.b {\n}\n");
  EXPECT_EQ(findScriptClass("scripts/enemies/Bar.def")->extendsScript(),
            findScriptClass("scripts/enemies/Foo.def").get());
  EXPECT_EQ(findScriptClass("scripts/enemies/Baz.def")->extendsScript(), findScriptClass("a/b.def").get());
  // A class at the top has no folder to put in front, so Low resolves to Low.def.
  files.write("Top.def", "actor Top extends Low {\n}\n");
  files.write("Low.def", "actor Low {\n}\n");
  EXPECT_EQ(findScriptClass("Top.def")->extendsScript(), findScriptClass("Low.def").get());
}

TEST(CompileDriver, AFailedCompileLeavesNoHalfBuiltClassInTheCache) {
  CompilerFiles files;
  files.write("scripts/half.def", "actor Half {\n  int _n = \"text\"\n}\n");
  // The second attempt is the real check. If the first had left its class in the cache, this one
  // would find it and answer "<no error>".
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THAT(compileError("scripts/half.def"), HasSubstr("can't [auto]convert from 'str' to 'int' (assign)."))
        << attempt;
}

TEST(CompileDriver, ReleasingTheClassesRecreatesTheBuiltInAndNativeTypes) {
  CompilerFiles files;
  findScriptClass("scripts/Actor.def");
  ASSERT_NE(actorScriptType, nullptr);
  // The storage is emptied before the classes are released, the same order as in the destructor of
  // CompilerFiles. Type pointers fetched earlier must not be used after this, as the next compile
  // creates the types anew.
  eResourceStorage::instance().clearAll();
  releaseScriptClasses();
  EXPECT_EQ(actorScriptType, nullptr);
  EXPECT_EQ(scriptTypeList.count(), 0);
  findScriptClass("scripts/Actor.def");
  ASSERT_NE(actorScriptType, nullptr);
  EXPECT_EQ(findScriptTypeByName("Actor"), actorScriptType);
  EXPECT_NE(nullScriptType, nullptr);
}

// Each class ends its compile with a fatal report holding the lines.
TEST(CompileDriver, DiagnosticsThatEndACompile) {
  std::string many = "actor Many {\n";
  // The loop makes exactly 1024 states, and the report speaks of 1025 because the class itself
  // counts as a state. The first state is marked default, so the missing choice of a start state
  // is not what ends this compile.
  for (int i = 1; i <= MAX_DEADLOCK_STATES; ++i)
    many += std::string(i == 1 ? "  default" : " ") + " state s" + std::to_string(i) + " {\n  }\n";
  many += "}\n";
  std::string deep = "actor Deep {\n";
  // Twelve nested states already exceed the limit of 12 levels, since the actor around them takes
  // a level too.
  for (int level = 1; level <= 12; ++level) deep += "default state s" + std::to_string(level) + " {\n";
  deep += std::string(12, '}') + "\n}\n";
  // The deadlock case has two sub-states of a without a default, so nothing says which one to
  // enter. In the circular case the class extends t, which is its own file name.
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> lines;
  } cases[] = {
      {"junk", "actor Junk {\n}\n}\n", {"scripts/t.def(3,0):  junk at the end of file.", "parse - 1 error(s)"}},
      {"conversion",
       "actor Conv {\n  enter {\n    int i = \"text\"\n  }\n}\n",
       {"can't [auto]convert from 'str' to 'int' (assign).", "code generator - 1 error(s)"}},
      {"deadlock",
       "actor Lock {\n  default state a {\n    state b {\n    }\n    state c {\n    }\n  }\n}\n",
       {"Possible deadlock in state 'Lock::a'.\nFile: scripts/t.def\n\nUse <default> modifier or <shift> keyword "
        "to resolve problem."}},
      {"shift only in a function",
       "actor Fn {\n  void go() {\n    shift a\n  }\n  state a {\n  }\n}\n",
       {"Possible deadlock in state 'Fn'."}},
      {"too many states", many, {"scripts/t.def: too many states (1025, max 1024)."}},
      {"too deep", deep, {"actor too deep: max 12 levels."}},
      {"circular", "actor Loop extends t {\n}\n",
       {"scripts/t.def(1,19):  Possible circular extends (infinity recursion).", "parse - 1 error(s)"}},
  };
  for (const auto& c : cases) {
    // All cases use the same file name, so the files object is made anew for each one. Its
    // destructor releases the classes, and the next source is compiled instead of being taken from
    // the cache.
    CompilerFiles files;
    files.write("scripts/t.def", c.source);
    const std::string message = compileError("scripts/t.def");
    for (const std::string& line : c.lines) EXPECT_THAT(message, HasSubstr(line)) << c.name;
    // The error leaves the compiler as an exception, so the nesting depth must be brought back to
    // 0 on that way out, or the next compile would start at a wrong depth.
    EXPECT_EQ(compileDepth, 0) << c.name;
  }
}
