/*
 * Checks what several gadget class handlers declare to scripts, and that the objects behind them
 * agree. The first test walks a table of handlers, collects the declarations of each through
 * DeclaredProperties and compares names and default strings. The second builds the objects, reads
 * their initial members, and then writes properties through the same handlers to see the values
 * arrive in the members.
 */
#include <gtest/gtest.h>

#include "bones/BonesTestUtil.h"
#include "engine/model/BoneCtrl.h"
#include "engine/model/IKLimb.h"
#include "engine/model/ModelLink.h"

namespace {

TEST(ScriptDeclarations, PropertiesAndDefaults) {
  struct Case {
    const char* cls;
    int (*handler)(eObject*, eMsg*);
    std::vector<std::pair<std::string, std::string>> props;
  };
  const Case cases[] = {
      {"eLookAtCtrl",
       &eLookAtCtrl::classHandler,
       {{"enabled", "false"},
        {"pitchPostRotated", "false"},
        {"pitchAxis", "1"},
        {"boneName", "Dummy01"},
        {"interpolationFactor", "0.200000"},
        {"applyInWorld", "false"},
        {"quib3", "false"}}},
      {"eSetRotation", &eSetRotation::classHandler, {{"maxTime", "10.000000"}, {"pitchAxis", "1"}}},
      {"eGiraffeNeck", &eGiraffeNeck::classHandler, {{"neckName", "Dummy01"}}},
      {"eModelLinkCtor",
       &eModelLinkCtor::classHandler,
       {{"source", ""}, {"target", "modelLinkTarget"}, {"lazyUpdate", "false"}}},
      {"eIKLimbDemo",
       &eIKLimbDemo::classHandler,
       {{"ab", "30.000000"},
        {"bc", "20.000000"},
        {"g.x", "40.000000"},
        {"g.y", "0.000000"},
        {"g.z", "0.000000"},
        {"xform", ""},
        {"sph", "true"},
        {"sa", "0.000000"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cls);
    DeclaredProperties d(k.handler);
    // Only the listed names are looked up, so a property that the handler declares beyond this
    // list does not fail the test.
    for (const auto& [name, value] : k.props) {
      // This has to stop the test: operator[] on the next line would insert an empty entry for an
      // absent name and report it as a wrong default.
      ASSERT_TRUE(d.props.count(name)) << name;
      EXPECT_EQ(d.props[name].defaultValue, value) << name;
    }
  }
  DeclaredProperties spin(&eSetRotation::classHandler);
  EXPECT_EQ(spin.procs, std::vector<std::string>{"setRotation"});
}

TEST(ScriptDeclarations, MemberDefaultsMatchTheDeclarations) {
  eRefPtr<eIKLimbDemo> demo(new eIKLimbDemo);
  EXPECT_EQ(demo->limb().lengthA, 30);
  EXPECT_EQ(demo->limb().lengthB, 20);
  const ePoint3 g = demo->goal();
  EXPECT_NEAR(g.x, 40, 1e-5);
  setProperty(demo.get(), &eIKLimbDemo::classHandler, "ab", 12.0f);
  EXPECT_EQ(demo->limb().lengthA, 12);
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  setProperty(look.get(), &eLookAtCtrl::classHandler, "enabled", true);
  EXPECT_TRUE(look->isEnabled());
}

}  // namespace
