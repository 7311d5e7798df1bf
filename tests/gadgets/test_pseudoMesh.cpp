// The camouflage switch: its structure, and the child each local player's view shows.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/gadgets/PseudoMesh.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"

namespace {
// The default camouflage model, as the resource cache keeps it.
void storeGrass() {
  // The group is registered under the file name and the loader function together, so a request
  // with the same pair finds it in the storage.
  eRefPtr<eGroup> grass(new eGroup("grass", nullptr));
  eResourceStorage::instance().addNamed("trawka_maskujaca.ar", &loadObjectsResource, grass.get());
}

std::string camouflaged(const char* properties) {
  return std::string("?actor Bush {\n  gadget ePseudoMesh mask(") + properties + ")\n}\n";
}
}  // namespace

TEST(PseudoMesh, BuildsTheSwitchOverTheContent) {
  ScriptedScene s;
  storeGrass();
  const std::string one = camouflaged(""), many = camouflaged("");
  Actor* single = s.add(one.c_str());
  // The content must be attached before the start, as that is when the gadget moves the actor's
  // children under its switch.
  eNode* body = new eNode("body", single);
  ScriptedScene::start(single);
  ASSERT_EQ(single->childCount(), 1);
  auto* sw = static_cast<eGroup*>(single->child(0));
  EXPECT_STREQ(sw->name().c_str(), "#pms");
  ASSERT_EQ(sw->childCount(), 2);
  // Child 0 is the real content and child 1 the camouflage; the numbers answered by chooseChild
  // refer to this order. A single node is placed under the switch as it is.
  EXPECT_EQ(sw->child(0), body);
  EXPECT_STREQ(sw->child(1)->name().c_str(), "grass");

  Actor* several = s.add(many.c_str());
  new eNode("a", several);
  new eNode("b", several);
  ScriptedScene::start(several);
  auto* content = static_cast<eGroup*>(static_cast<eGroup*>(several->child(0))->child(0));
  // Several nodes are first gathered in a group named #, so the real content is still one child of
  // the switch.
  EXPECT_STREQ(content->name().c_str(), "#");
  EXPECT_EQ(content->childCount(), 2);
  // Both actors keep a camouflage of their own.
  ASSERT_EQ(sw->childCount(), 2);
  EXPECT_STREQ(static_cast<eGroup*>(several->child(0))->child(1)->name().c_str(), "grass");
  auto* mask = static_cast<ePseudoMesh*>(several->findGadget(ePseudoMesh::staticTypeInfo()));
  EXPECT_EQ(mask->chooseChild(1), 0);  // not active: every view shows the real content
}

TEST(PseudoMesh, TheThrowersPlayerSeesItselfTheOthersTheCamouflage) {
  TestHost host;
  ScriptedScene s;
  storeGrass();
  // Any gadget can play the binoculars here, because the test supplies the function that says
  // whether they are in use. Only its slot in the actor matters.
  Actor* p1 = s.add("?actor P1 {\n  gadget eNodeContainer glasses\n}\n");
  Actor* p2 = s.add("?actor P2 {\n}\n");
  // The order of adding gives the view numbers: P1 has view 0 and P2 has view 1.
  host.players.append(p1);
  host.players.append(p2);
  eRefPtr<eActorThrower> thrower(new eActorThrower);
  thrower->begin(p2, nullptr);
  // The thrower table is global, so entries left by other tests are removed before this thrower is
  // added.
  theActorThrowerTable.clear();
  theActorThrowerTable.add(thrower.get());
  const std::string text = camouflaged("isActive = true");
  Actor* bush = s.add(text.c_str());
  ScriptedScene::start(bush);
  auto* mask = static_cast<ePseudoMesh*>(bush->findGadget(ePseudoMesh::staticTypeInfo()));
  // The bush has no thrower yet, so its index is -1, and an active mask treats that as fatal.
  EXPECT_EQ(fatalMessageOf([&] { mask->chooseChild(0); }).substr(0, 19), "Bad throwerID (-1).");
  bush->setThrowerIndex(int16_t(thrower->throwerSlot));
  // The thrower was begun with P2, so view 1 gets the real content, child 0, while view 0 gets the
  // camouflage, child 1.
  EXPECT_EQ(mask->chooseChild(1), 0);
  EXPECT_EQ(mask->chooseChild(0), 1);
  // The first player raises the binoculars in the slot they hold in its actor: it sees the real content too.
  int slot = 0;
  while (slot < p1->gadgets.count() && !p1->gadgets[slot]->name().equals("glasses")) ++slot;
  // The search stops at the count when no gadget has the name, which would make the slot invalid
  // for the lines below.
  ASSERT_LT(slot, p1->gadgets.count());
  const Gadget* glasses = p1->gadgets[slot].get();
  // A static local can be read by a lambda without captures, so the test can raise and lower the
  // binoculars after the function has been installed.
  static const Gadget* raised = nullptr;
  ePseudoMesh::isBinocularsInUse = [](const Gadget* g) { return g == raised; };
  // From here both the function and the slot are set, so the next answer depends only on whether
  // the gadget is raised.
  ePseudoMesh::binocularsSlot = slot;
  EXPECT_EQ(mask->chooseChild(0), 1) << "binoculars lowered";
  raised = glasses;
  EXPECT_EQ(mask->chooseChild(0), 0) << "binoculars raised";
  EXPECT_EQ(mask->chooseChild(2), 1) << "a view of no local player has no binoculars";
  // The function and the slot are static members shared by every mask, so they are put back before
  // the test ends and its actors go away.
  raised = nullptr;
  ePseudoMesh::isBinocularsInUse = nullptr;
  ePseudoMesh::binocularsSlot = -1;
  mask->restart();
  // With P2 removed the thrower's actor is no longer among the players, so no view can be matched
  // to it and the question becomes fatal.
  host.players.removeSwap(1);
  EXPECT_EQ(fatalMessageOf([&] { mask->chooseChild(0); }).substr(0, 45), "ePseudoMesh works only with player's factory.");
  theActorThrowerTable.clear();
  thrower->end();
}
