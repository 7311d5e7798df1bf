// The view switch installer's prefix pass: one switch per group with matching meshes, the second player's view.
#include "ScriptedGadgets.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/LightControl.h"

namespace {
constexpr const char* CAR = "?actor Car {\n  gadget eInstallViewSwitch views(prefix1 = \"p1_\" prefix2 = \"p2_\")\n}\n";

// Joins the child names in order, so one comparison checks the names, their order and their
// number.
std::string names(const eGroup* g) {
  std::string s;
  for (int i = 0; i < g->childCount(); ++i) s += std::string(i ? " " : "") + g->child(i)->name().c_str();
  return s;
}
// Only the name and the place in the tree matter to this pass, so the mesh has no content and an
// empty box. The constructor attaches it to the parent.
eTriMesh* mesh(const char* name, eGroup* parent) { return new eTriMesh(name, parent, nullptr, eBox3{}); }
}  // namespace

TEST(InstallViewSwitch, SortsPrefixedMeshesUnderASwitchInEachGroup) {
  ScriptedScene s;
  Actor* car = s.add(CAR);
  ASSERT_TRUE(car);
  // The name must be set before the start, since the view is chosen from its last digit: 2 gives
  // view 1.
  car->setName("car2");
  eGroup* body = new eGroup("body", car);
  mesh("p1_hull", body);
  mesh("wheel", body);
  mesh("p2_hull", body);
  eGroup* cab = new eGroup("cab", car);
  mesh("p2_seat", cab);
  ScriptedScene::start(car);
  for (eGroup* g : {body, cab}) {
    ASSERT_TRUE(g->child(0)->isKindOf<eViewSwitch>()) << g->name().c_str();
    EXPECT_EQ(static_cast<eViewSwitch*>(g->child(0))->view(), 1);  // the name ends in 2
  }
  const auto* bodySwitch = static_cast<eGroup*>(body->child(0));
  // The wheel has neither prefix and stays in the body, behind the switch, which takes the first
  // place.
  EXPECT_EQ(names(body), "eViewSwitch wheel");
  EXPECT_EQ(names(bodySwitch), "g1 g2");
  EXPECT_EQ(names(static_cast<eGroup*>(bodySwitch->child(0))), "p1_hull");
  EXPECT_EQ(names(static_cast<eGroup*>(bodySwitch->child(1))), "p2_hull");
  // The cab has no mesh for the first prefix, yet its switch still has two children, so the second
  // player's group keeps index 1.
  EXPECT_EQ(names(static_cast<eGroup*>(static_cast<eGroup*>(cab->child(0))->child(1))), "p2_seat");

  Actor* again = s.add(CAR);  // a subtree that already holds a switch is not entered again
  eGroup* done = new eGroup("done", again);
  auto* view = new eViewSwitch;
  view->setName("eViewSwitch");
  done->attachChild(view);
  // The mesh has a matching prefix and would be sorted into a group if the pass went below the
  // existing switch.
  mesh("p1_hull", view);
  ScriptedScene::start(again);
  EXPECT_EQ(names(done), "eViewSwitch");
  EXPECT_EQ(names(view), "p1_hull");
  EXPECT_EQ(static_cast<eViewSwitch*>(view)->view(), 0);
}
