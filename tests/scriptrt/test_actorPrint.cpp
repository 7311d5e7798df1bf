/*
 * Prints an actor whose animation track is playing and checks which stream gets which text: the
 * animation state goes to std::clog, the node line and the tracks to the stream passed in. A
 * second print with the static dumpSubtree flag off must leave the log empty.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "ScriptTestUtil.h"
#include "engine/scene/Scene.h"

namespace {
// Collects what is written to the log stream while it lives.
class LogCapture {
 public:
  LogCapture() : m_old(std::clog.rdbuf(m_text.rdbuf())) {}
  ~LogCapture() { std::clog.rdbuf(m_old); }
  std::string text() const { return m_text.str(); }

 private:
  std::ostringstream m_text;
  std::streambuf* m_old;
};
}  // namespace

TEST(ActorPrint, TheAnimationStateGoesToTheLogAndTheSubtreeToTheStream) {
  eRefPtr<eScene> scene(new eScene);
  eRefPtr<Script> script(newClass("Door"));
  Actor* door = new Actor("door", scene.get());
  door->setScript(script.get());
  door->anim().addTrack(new eTrack("swing", 0, 20, LOOP_REPEAT));
  door->anim().playTrack(0, 0, 0, 0);

  std::ostringstream out;
  std::string log;
  {
    LogCapture capture;
    door->print(out, 0);
    log = capture.text();
  }
  // rfind with position 0 can match just at the start, so this is a prefix test.
  EXPECT_EQ(log.rfind("Animate: [rate: ", 0), 0u) << log;
  EXPECT_NE(out.str().find("& Actor[Actor]: door, script: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Tracks: "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Animate: "), std::string::npos) << out.str();

  Actor::dumpSubtree = false;
  {
    LogCapture capture;
    door->print(out, 0);
    log = capture.text();
  }
  // The flag is static, so it is put back for later tests.
  Actor::dumpSubtree = true;
  EXPECT_EQ(log, "");
}
