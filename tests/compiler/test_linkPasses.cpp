// The link passes on a compiled class: defaults in the declaring state, shadow links, shared properties.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "engine/script/runtime/Property.h"

namespace {
const Property* findProperty(const Script* script, const State* state, const char* name) {
  // A property stores its name as an index into the string constants of a script, so the script
  // given must be one whose table fits the properties of the state. Indices outside the table are
  // skipped. Only this state is searched, not its sub-states or parents, and no match gives null.
  for (const eRefPtr<Property>& p : state->properties())
    if (p->nameIndex() >= 0 && p->nameIndex() < script->stringConstCount() &&
        script->stringConst(p->nameIndex()) == name)
      return p.get();
  return nullptr;
}
}  // namespace

TEST(LinkPasses, ASubStateAssignmentGetsADefaultInTheDeclaringStateAndShadowsIt) {
  CompilerFiles files;
  files.write("scripts/p.def", "actor P {\n  default state a {\n    default state b {\n"
                               "      prop anim.startFrame = 5.0\n    }\n  }\n}\n");
  eRefPtr<Script> script = findScriptClass("scripts/p.def");
  const State* a = script->findChild("a");
  ASSERT_NE(a, nullptr);
  const State* b = a->findChild("b");
  ASSERT_NE(b, nullptr);
  const Property* assigned = findProperty(script.get(), b, "startFrame");
  // The script is passed twice because it is itself the outermost state, and that is where the
  // default is expected.
  const Property* fallback = findProperty(script.get(), script.get(), "startFrame");
  ASSERT_NE(assigned, nullptr);
  ASSERT_NE(fallback, nullptr);
  // The state in between gets no property of its own. The chain runs from 5.0 in b straight to 0.0
  // in the class and ends there with null.
  EXPECT_EQ(findProperty(script.get(), a, "startFrame"), nullptr);
  EXPECT_EQ(fallback->kind(), Property::KIND_FLOAT);
  EXPECT_EQ(fallback->getFloat(nullptr), 0.0f);
  EXPECT_FALSE(fallback->isAssignedHere());
  EXPECT_EQ(assigned->getFloat(nullptr), 5.0f);
  EXPECT_EQ(assigned->shadowed(), fallback);
  EXPECT_EQ(fallback->shadowed(), nullptr);
}

TEST(LinkPasses, AnInheritedStateKeepsTheBaseClassPropertyWhenEqual) {
  CompilerFiles files;
  files.write("scripts/base.def", "actor Base {\n  default state a {\n    prop anim.startFrame = 5.0\n  }\n}\n");
  files.write("scripts/same.def", "actor Same extends Base {\n}\n");
  eRefPtr<Script> base = findScriptClass("scripts/base.def");
  eRefPtr<Script> same = findScriptClass("scripts/same.def");
  const Property* inBase = findProperty(base.get(), base->findChild("a"), "startFrame");
  const Property* inSame = findProperty(same.get(), same->findChild("a"), "startFrame");
  ASSERT_NE(inBase, nullptr);
  // The pointers are compared, not the values: the derived class shares the property object of its
  // base. Its name index must therefore mean the same string in both tables.
  EXPECT_EQ(inSame, inBase);
}
