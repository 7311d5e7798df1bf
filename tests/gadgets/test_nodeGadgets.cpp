// Node adding and object linking: a transform or an existing node added while a state runs; an actor carried
// under a bone and put down where the carrier stands.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/gadgets/AddNode.h"
#include "engine/gadgets/ObjectLinker.h"

namespace {
// No nodeName is given, so the new node goes directly under the actor. The arName serves as its
// name.
constexpr const char* ADDER = R"(?actor Adder {
  gadget eAddNode add(type = 1)
  prop add.arName = "holder"
}
)";

constexpr const char* CARRIER = R"(?actor Carrier {
  gadget eObjectLinker carry
  prop carry.boneName = "hand"
  void drop() {
    carry.unlinkObject()
  }
}
)";
}  // namespace

TEST(AddNode, AddsATransformWhileBegunAndRemovesItAtTheEnd) {
  ScriptedScene s;
  Actor* a = s.add(ADDER);
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* add = static_cast<eAddNode*>(a->findGadget(eAddNode::staticTypeInfo()));
  ASSERT_TRUE(add->target());
  EXPECT_STREQ(add->target()->name().c_str(), "holder");
  EXPECT_EQ(add->target()->parent(), a);
  // The reference keeps the node alive after the end has detached it, so that its parent can still
  // be read.
  eRefPtr<eNode> added = add->target();
  a->end();
  EXPECT_EQ(added->parent(), nullptr);
}

TEST(AddNode, AMissingGroupOrTypeIsFatal) {
  ScriptedScene s;
  Actor* a = s.add("?actor Lost {\n  gadget eAddNode add(type = 1)\n  prop add.nodeName = \"nowhere\"\n}\n");
  ASSERT_TRUE(a);
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(a); }).substr(0, 32), "No eGroup was found: 'nowhere'.\n");
  // Here neither arName nor type is given, and the start stops with a message about them and not
  // about a group.
  Actor* b = s.add("?actor Untyped {\n  gadget eAddNode add\n}\n");
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(b); }).substr(0, 40), "arName or type not initialized correctly");
  // This test sets up no host with a hero, so $hero finds nobody and fails just as an unknown node
  // name does.
  Actor* c = s.add("?actor Heroless {\n  gadget eAddNode add(type = 1)\n  prop add.nodeName = \"$hero\"\n}\n");
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(c); }).substr(0, 30), "No eGroup was found: '$hero'.\n");
}

TEST(ObjectLinker, CarriesUnderTheBoneAndPutsDownAtTheCarrier) {
  ScriptedScene s;
  // The shelf is the box's first parent, and putting the box down has to return it there.
  eGroup* shelf = new eGroup("shelf", s.scene.get());
  Actor* carrier = s.add(CARRIER);
  ASSERT_TRUE(carrier);
  eTransform* hand = new eTransform("hand", carrier);
  // The transform named env is hidden while the carrier holds something and shown again after the
  // drop.
  eTransform* env = new eTransform("env", carrier);
  carrier->setPositionXYZ(100, 0, 0);
  carrier->computeWorldSRP();
  ScriptedScene::start(carrier);
  auto* carry = static_cast<eObjectLinker*>(carrier->findGadget(eObjectLinker::staticTypeInfo()));

  eRefPtr<eTransform> box(new eTransform("box", shelf));
  box->setPositionXYZ(5, 5, 5);
  box->computeWorldSRP();
  eMsg ask("attachAndHide");
  // The message lives on the stack. The test holds a reference of its own so that a counted
  // release by a receiver does not try to delete it.
  ask.ref();
  // The sender of the message is the object to be carried.
  ask.setSender(box.get());
  carrier->receiveMsg(&ask);
  // The message only asks for the link; the update carries it out. The drop below works the same
  // way, with the request visible until the next update.
  carry->update(nullptr);
  EXPECT_TRUE(carry->isLinked());
  EXPECT_EQ(box->parent(), hand);
  EXPECT_FALSE(env->hasFlags(eNode::SHOWN));
  EXPECT_EQ(box->collisionMask(), eObjectLinker::CARRIED_NO_COLLIDE_MASK);

  ScriptedScene::call(carrier, "drop");
  EXPECT_TRUE(carry->isUnlinkRequested());
  carry->update(nullptr);
  EXPECT_FALSE(carry->isLinked());
  EXPECT_EQ(box->parent(), shelf);
  EXPECT_TRUE(env->hasFlags(eNode::SHOWN));
  // The box takes the carrier's position and not its old 5, 5, 5. The shelf has no transform of
  // its own, so the local position equals the world one.
  EXPECT_EQ(box->local().pos, (ePoint3{100, 0, 0}));
  EXPECT_EQ(carry->carried(), nullptr);
}

TEST(ObjectLinker, AnEarlyUnlinkRequestIsClearedByTheNextLink) {
  ScriptedScene s;
  Actor* carrier = s.add(CARRIER);
  ASSERT_TRUE(carrier);
  new eTransform("hand", carrier);
  ScriptedScene::start(carrier);
  auto* carry = static_cast<eObjectLinker*>(carrier->findGadget(eObjectLinker::staticTypeInfo()));
  // Nothing is carried yet, so the request stays pending. It survives attachAndHide too, and is
  // cleared only by the update that makes the link; if it were kept, it would ask for the new
  // object to be dropped at once.
  carry->unlinkObject();
  eRefPtr<eTransform> box(new eTransform("box", s.scene.get()));
  carry->attachAndHide(box.get());
  EXPECT_TRUE(carry->isUnlinkRequested());
  carry->update(nullptr);
  EXPECT_TRUE(carry->isLinked());
  EXPECT_FALSE(carry->isUnlinkRequested());
  box->setPositionXYZ(7, 0, 0);
  // Unlike a drop, the restart works at once without an update, and the box keeps x = 7 instead of
  // taking the carrier's position.
  carry->restart();  // a restart puts it down keeping its local placement
  EXPECT_EQ(box->parent(), s.scene.get());
  EXPECT_EQ(box->local().pos.x, 7);
}
