// A compiled script driving the scene through the declared vocabulary: it takes a group apart, moves groups
// among their siblings, runs a zone's enter actions and changes the class the zone tracks.
#include <gtest/gtest.h>

#include <string>

#include "compiler/CompilerTestUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Starting from the children a, b, c and d, the script detaches b by name and a by index, moves d
// (now at index 1) to crate and lets the root find and detach c. That leaves shelf empty, so
// println writes 0. The "../" paths reach the siblings of the actor.
constexpr const char* KEEPER_CLASS = R"(?actor Keeper {
  node eGroup root("/")
  node eGroup shelf("../shelf")
  node eGroup crate("../crate")
  node eBoxZone zone("../zone")
  enter {
    shelf.detachChild("b")
    shelf.detachChild(eNode(shelf.getIthChild(0)))
    crate.attachChild1(shelf.getIthChild(1))
    root.findAndDetachChild("c")
    println(shelf.numChildren())
    crate.reattachAsFirst()
    shelf.reattachMe()
    zone.execEnterActions()
    zone.setActorClass("Keeper")
  }
  when world.zoneEntered() {
    println("zone entered")
  }
}
)";

// The name is read into _name while it is "crate" and the box is then renamed, so the last println
// shows whether the string in the field outlives the change. It must print "crate 0.5 lid".
constexpr const char* MOVER_CLASS = R"(?actor Mover {
  node eTransform box("../box")
  pt3f _p
  str _name
  enter {
    box.setPosP(pt3f(1, 2, 3))
    box.setRotQ(quatf(0, 0, 1, 0))
    box.setSclF(2.0)
    me.setInitialPos(box.getPos())
    me.setInitialRot(box.getRot())
    _p = me.getInitialPos()
    println(_p.z, " ", box.getScl(), " ", me.numTracks())
    box.setName("crate")
    box.setAlpha(0.5)
    _name = box.getName()
    box.setName("lid")
    println(_name, " ", box.getAlpha(), " ", box.getName())
    eGroup(box.getParent()).hide()
  }
}
)";

// Names are joined by single spaces in child order; a group without children gives an empty
// string.
std::string childNames(const eGroup* group) {
  std::string names;
  for (int i = 0; i < group->childCount(); ++i) names += std::string(i ? " " : "") + group->child(i)->name().c_str();
  return names;
}
}  // namespace

TEST(ScriptUse, AScriptDetachesAndReattachesNodesAndRunsAZonesEnterActions) {
  CompilerFiles files;
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  eGroup* shelf = new eGroup("shelf", scene.get());
  // These references keep the nodes alive after the script detaches them, so that their parent can
  // still be checked at the end.
  eRefPtr<eNode> a = new eNode("a", shelf), b = new eNode("b", shelf), c = new eNode("c", shelf),
                 d = new eNode("d", shelf);
  eGroup* crate = new eGroup("crate", scene.get());
  eRefPtr<eBoxZone> zone = new eBoxZone(0, 0, 0, 1, 1, 1);
  zone->setName("zone");
  // The index -1 appends. The scene's children are then shelf, crate, zone, and Keeper once the
  // actor is attached.
  zone->attachTo(scene.get(), -1);
  eRefPtr<eNode> node = createActor(KEEPER_CLASS);
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* keeper = static_cast<Actor*>(node.get());
  keeper->attachTo(scene.get(), -1);
  // Two actions with different targets: the first comes back to the script as its zoneEntered
  // handler, the second hides the crate without involving the script.
  zone->addEnterAction(eAction(keeper, "zoneEntered", nullptr, 0, false));
  zone->addEnterAction(eAction(crate, "hide", nullptr, 0, false));

  testing::internal::CaptureStdout();
  keeper->begin();
  keeper->startScript();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\nzone entered\n");

  EXPECT_EQ(childNames(shelf), "");
  EXPECT_EQ(childNames(crate), "d");
  for (const eRefPtr<eNode>& detached : {a, b, c}) EXPECT_EQ(detached->parent(), nullptr) << detached->name().c_str();
  // crate.reattachAsFirst() moves crate to the front and shelf.reattachMe() moves shelf to the
  // end, turning "shelf crate zone Keeper" into this order.
  EXPECT_EQ(childNames(scene.get()), "crate zone Keeper shelf");
  EXPECT_FALSE(crate->hasFlags(eNode::SHOWN));
  // execEnterActions runs the actions alone; nothing is entered in the list of nodes inside the
  // zone.
  EXPECT_TRUE(zone->insideList().isEmpty());
  EXPECT_STREQ(zone->getSensor()->className().c_str(), "Keeper");
  keeper->end();
  // The current scene is reset before the local reference to the scene goes out of scope.
  eScene::setCurrent(nullptr);
}

TEST(ScriptUse, PointsQuaternionsStringsAndNodesCrossTheNativeMethods) {
  CompilerFiles files;
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  eGroup* room = new eGroup("room", scene.get());
  eTransform* box = new eTransform("box", room);
  eRefPtr<eNode> node = createActor(MOVER_CLASS);
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* mover = static_cast<Actor*>(node.get());
  mover->attachTo(room, -1);

  testing::internal::CaptureStdout();
  mover->begin();
  mover->startScript();
  // 3 is the z of the position that went from the box through the initial position into _p, 2 is
  // the scale set on the box, and 1 is the number of tracks.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 2 1\ncrate 0.5 lid\n");

  EXPECT_EQ(box->local().pos, (ePoint3{1, 2, 3}));
  EXPECT_EQ(box->local().rot, (eQuat{0, 0, 1, 0}));
  // The script copied these from the box, so equal values show that points and quaternions pass
  // unchanged both as results and as arguments.
  EXPECT_EQ(mover->initialSRP().pos, (ePoint3{1, 2, 3}));
  EXPECT_EQ(mover->initialSRP().rot, (eQuat{0, 0, 1, 0}));
  EXPECT_FALSE(room->hasFlags(eNode::SHOWN));
  mover->end();
  eScene::setCurrent(nullptr);
}

// Both refusals must leave the tree as it was and print a warning with the two paths. Attaching
// room below shelf would close a cycle, since shelf is a child of room.
TEST(ScriptUse, AGroupRefusesToTakeItselfOrAnAncestorAsAChild) {
  CompilerFiles files;
  eRefPtr<eScene> scene = new eScene;
  // The scene's name is the first part of the paths in the expected warnings, as in "$/room".
  scene->setName("$");
  eScene::setCurrent(scene.get());
  eGroup* room = new eGroup("room", scene.get());
  eGroup* shelf = new eGroup("shelf", room);
  eRefPtr<eNode> node = createActor(R"(?actor Climber {
  node eGroup room("../room")
  node eGroup shelf("../room/shelf")
  enter {
    shelf.attachChild1(room)
    shelf.attachChild1(shelf)
  }
}
)");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* climber = static_cast<Actor*>(node.get());
  climber->attachTo(scene.get(), -1);
  testing::internal::CaptureStdout();
  climber->begin();
  climber->startScript();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: eGroup::attachChild1(): '$/room' cannot be attached below itself ('$/room/shelf').\n"
            "WARNING: eGroup::attachChild1(): '$/room/shelf' cannot be attached below itself ('$/room/shelf').\n");
  EXPECT_EQ(room->parent(), scene.get());
  EXPECT_EQ(shelf->parent(), room);
  EXPECT_EQ(childNames(shelf), "");
  climber->end();
  eScene::setCurrent(nullptr);
}
