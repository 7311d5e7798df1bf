// The start countdown: its events, its localised words, their growth and fade, ready-only mode and repeated
// starts.
#include "ScriptedGadgets.h"
#include "engine/gadgets/ReadySteadyGo.h"

namespace {
constexpr const char* STARTER = R"(?actor Starter {
  gadget eReadySteadyGo rsg
  enter {
    rsg.start()
  }
  void again() {
    rsg.start()
  }
  when rsg.ready() {
    println("ready")
  }
  when rsg.go() {
    println("go")
  }
}
)";

// The frames (scene steps of 1) after which the script printed something, as "frame:line".
std::string events(eScene* scene, eReadySteadyGo* rsg, int frames) {
  std::string seen;
  scene->anim().setLastDelta(1);
  for (int f = 1; f <= frames; ++f) {
    StdoutCapture out;
    rsg->update(nullptr);
    std::string text = out.take();
    if (!text.empty()) seen += std::to_string(f) + ":" + text;
  }
  return seen;
}

Actor* starter(ScriptedScene& s, const char* mode) {
  std::string text = STARTER;
  text.replace(text.find("rsg\n"), 3, std::string("rsg") + mode);
  static std::string keep;
  keep = text;
  return s.add(keep.c_str());
}
// Gives each language tag as its text in brackets.
class LanguageHost : public TestHost {
 public:
  eWString convertLanguageTag(const char* tag) const override {
    return eWString::eWStringFromString(eString("[") + tag + "]");
  }
};
}  // namespace

TEST(ReadySteadyGo, ReadyAtOnceGoAfterSixtyAndTheEndAfterEighty) {
  LanguageHost host;
  ScriptedScene s;
  Actor* a = starter(s, "(go_tag = \"misc_start\")");
  ASSERT_TRUE(a);
  EXPECT_EQ(ScriptedScene::start(a), "rsg.start()\n");
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  EXPECT_EQ(rsg->text(0), eWString::eWStringFromChars("[misc_ready]"));
  EXPECT_EQ(rsg->text(2), eWString::eWStringFromChars("[misc_start]"));
  EXPECT_EQ(events(s.scene.get(), rsg, 5), "1:ready\n");
  EXPECT_FLOAT_EQ(rsg->word(0).alpha, 1);  // opaque until t = 5
  EXPECT_FLOAT_EQ(rsg->word(0).scale, 1);
  events(s.scene.get(), rsg, 10);
  EXPECT_FLOAT_EQ(rsg->word(0).alpha, 0.6f);
  EXPECT_FALSE(rsg->word(1).alpha > 0.99f && rsg->word(1).scale > 0);
  EXPECT_EQ(events(s.scene.get(), rsg, 46), "46:go\n");  // elapsed 61: the last word at t = 11
  EXPECT_TRUE(rsg->isRunning());
  events(s.scene.get(), rsg, 19);  // elapsed 80: the last word just invisible
  EXPECT_TRUE(rsg->isRunning());
  events(s.scene.get(), rsg, 1);
  EXPECT_FALSE(rsg->isRunning());
  EXPECT_FALSE(rsg->word(2).shown);

  a->restart(&a->anim());
  ScriptedScene::call(a, "again");
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "61:go\n");  // no second "ready"
  EXPECT_FALSE(rsg->isRunning());
}

TEST(ReadySteadyGo, ReadyOnlyModeSendsOnlyReadyAndEveryStartEnds) {
  ScriptedScene s;
  Actor* a = starter(s, "(readyOnlyMode = true)");
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "1:ready\n");
  EXPECT_FALSE(rsg->isRunning());
  for (int k = 0; k < eReadySteadyGo::STAGE_COUNT; ++k) EXPECT_FALSE(rsg->word(k).shown);
  ScriptedScene::call(a, "again");
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "");
  EXPECT_FALSE(rsg->isRunning());
}
