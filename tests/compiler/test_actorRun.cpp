// A compiled class driving an actor: the enter blocks, a state code that yields, a shift, class settings.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

namespace {
// The yield splits the code of the state: "knock" belongs to one frame and "knock again" to a
// later one. The state open is not left while frames run, so the text in its leave block must not
// appear in the output.
constexpr const char* DOOR_CLASS = R"(actor Door {
  int _knocks
  enter {
    println("enter Door")
  }
  default state closed {
    enter {
      println("enter closed")
    }
    _knocks = _knocks + 1
    println("knock")
    yield
    println("knock again")
    shift open
  }
  state open {
    enter {
      println("enter open")
    }
    leave {
      println("never")
    }
  }
}
)";
}  // namespace

TEST(ActorRun, EnterStateCodeYieldAndShiftRunInOrder) {
  CompilerFiles files;
  files.write("scripts/door.def", DOOR_CLASS);
  eRefPtr<eNode> node = createActor("scripts/door.def");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  Actor* door = static_cast<Actor*>(node.get());
  // The capture starts before begin(), so the enter lines are part of the compared text.
  testing::internal::CaptureStdout();
  door->begin();
  door->startScript();
  // Four frames are more than the yield and the shift need. The exact comparison therefore also
  // proves that nothing is printed a second time once open has been entered.
  for (int frame = 0; frame < 4; ++frame) door->onAnimTime(1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "enter Door\nenter closed\nknock\nknock again\nenter open\n");
  EXPECT_STREQ(door->name().c_str(), "Door");
  EXPECT_STREQ(door->className.c_str(), "scripts/door.def");
  door->end();
}

TEST(ActorRun, AClassWithoutMeshGetsOneEndlessDefaultTrack) {
  CompilerFiles files;
  eRefPtr<eNode> node = createActor("?actor Bare {\n}\n");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  const eAnimate& anim = static_cast<Actor*>(node.get())->anim();
  ASSERT_EQ(anim.trackCount(), 1);
  EXPECT_STREQ(anim.tracks()[0]->name.c_str(), "default");
  EXPECT_EQ(anim.tracks()[0]->loopType, LOOP_QUARTZ);
}

TEST(ActorRun, APrototypeInUseIsHandedOutAsAClone) {
  CompilerFiles files;
  files.write("scripts/door.def", DOOR_CLASS);
  eRefPtr<Actor> first = getActorPrototype("scripts/door.def");
  // The first reference is still held here, so the prototype counts as in use and a different
  // actor comes back. Both share one Script, so the class is not compiled into a second object.
  eRefPtr<Actor> second = getActorPrototype("scripts/door.def");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->script(), second->script());
}

TEST(ActorRun, ARemoteCopyRunsNoStateCodeUnlessItsClassIsSimulated) {
  struct Case {
    const char* modifier;
    bool remoteCopy;
    const char* printed;
  };
  // In the cases that print, the update block runs before the state code. The second frame prints
  // only "update", because the state code has already run to its end.
  const Case cases[] = {
      {"", true, ""},
      {"", false, "update\nstate code\nupdate\n"},
      {"simulated ", true, "update\nstate code\nupdate\n"},
  };
  CompilerFiles files;
  int fileNumber = 0;
  for (const Case& c : cases) {
    // Every case gets its own file name, because a class is cached under its key and a repeated
    // name would bring back the class of the case before.
    const std::string file = "scripts/copy" + std::to_string(fileNumber++) + ".def";
    files.write(file, std::string(c.modifier) + R"(actor Copy {
  default state idle {
    update {
      println("update")
    }
    println("state code")
  }
}
)");
    eRefPtr<eNode> node = createActor(file.c_str());
    ASSERT_TRUE(node && node->isKindOf<Actor>());
    Actor* copy = static_cast<Actor*>(node.get());
    // A static local can be read by a lambda without captures, so the hook below needs none.
    static bool remoteCopy;
    remoteCopy = c.remoteCopy;
    isRemoteCopyHook = [](const Actor*) { return remoteCopy; };
    copy->begin();
    copy->startScript();
    // Capturing starts after startScript(), so only the output of the two frames is compared.
    testing::internal::CaptureStdout();
    copy->onAnimTime(1);
    copy->onAnimTime(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.modifier << c.remoteCopy;
    // The hook is global, so it is cleared before the next pass creates its actor and before other
    // tests run.
    isRemoteCopyHook = nullptr;
    copy->end();
  }
}
