// Visibility switches: the zones that the names make, the actions they get, and the levels they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "engine/levelcompile/Quib2VS.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"

namespace {
// The members are public because the table of broken levels builds its scenes in plain functions
// that receive the fixture as an argument.
class VisibilitySwitches : public testing::Test {
 public:
  void SetUp() override {
    m_previous = eScene::current();
    scene = new eScene;
    eScene::setCurrent(scene.get());
  }
  void TearDown() override {
    // Has to run while the member still points to the scene of the test: references that form a
    // ring would keep its nodes alive after the last outside reference is gone.
    breakCycles();
    eScene::setCurrent(m_previous);
  }
  // The refused levels' zones hold references to their own ancestors.
  void breakCycles() {
    forEachNode(scene.get(), [](eNode* n) {
      // The cast below is valid only for zones, and the walk also passes through groups, proxies
      // and actors.
      if (!n->isKindOf<eZone>()) return;
      static_cast<eZone*>(n)->enterActions().clear();
      static_cast<eZone*>(n)->leaveActions().clear();
    });
  }

  eGroup* layer(const char* name, eGroup* parent = nullptr) { return new eGroup(name, parent ? parent : scene.get()); }
  eBoxZone* zone(const char* name, eGroup* parent = nullptr, float y0 = 0, float y1 = 50) {
    auto* z = new eBoxZone(0, y0, 0, 10, y1, 10);
    z->setName(name);
    (parent ? parent : static_cast<eGroup*>(scene.get()))->attachChild(z);
    return z;
  }
  // createVS, its output and its fatal message ("" without one).
  std::string run(std::string* fatal = nullptr) {
    // The capture is ended in the next line but one even when the level is refused, because
    // fatalMessageOf turns the fatal error into a string. It gives "<no error>" when there was
    // none, which becomes "" here.
    testing::internal::CaptureStdout();
    const std::string message = fatalMessageOf([&] { createVS(scene.get(), "singlePlayer"); });
    const std::string out = testing::internal::GetCapturedStdout();
    if (fatal) *fatal = message == "<no error>" ? "" : message;
    return out;
  }

  eRefPtr<eScene> scene;

 private:
  eScene* m_previous = nullptr;
};

// "message>target" for every action of the table.
std::vector<std::string> actions(eActionTable& table) {
  // Keeps the order of the table, so the tests that compare the whole list also fix the order in
  // which actions are added. An action without a target object is written with "-".
  std::vector<std::string> out;
  for (int i = 0; i < table.count(); ++i) {
    eRefCounter* t = table.at(i).target();
    out.push_back(std::string(table.at(i).message().c_str()) + ">" +
                  (t ? static_cast<eNode*>(t)->name().c_str() : "-"));
  }
  return out;
}

using Strings = std::vector<std::string>;

// The two early exits in their order: layers are looked for first, start zones second. In both
// cases the pass prints one line and returns without an error.
TEST_F(VisibilitySwitches, ALevelWithoutLayersOrStartZonesIsLeftAlone) {
  zone("ZS:a");
  EXPECT_EQ(run(), "createVS: no vzones...\n");
  // Called before the member is given a new scene, since it reaches the old zones through that
  // member.
  breakCycles();
  scene = new eScene;
  eScene::setCurrent(scene.get());
  layer("VS-a");
  EXPECT_EQ(run(), "createVS: no startZones...\n");
  EXPECT_EQ(scene->visNodeCount(), 0);
}

// The old zone becomes the box that enables and a second zone is made for the one that disables. A
// minus before a layer's name swaps the two messages for that layer, and the blank after ';' is
// not taken as part of the name.
TEST_F(VisibilitySwitches, ASwitchBecomesTwoBoxesThatEnableAndDisableItsLayers) {
  layer("VS-hall");
  layer("VS-yard");
  layer("VS-cave");
  eBoxZone* start = zone("ZS:hall");
  eBoxZone* sw = zone("SW:yard; -cave", nullptr, 0, 50);
  EXPECT_EQ(run(), "createVS: 1 startZones, 1 switches, 3\n");
  EXPECT_EQ(scene->visNodeCount(), 3);

  EXPECT_STREQ(sw->name().c_str(), "ESW:yard; -cave");
  const eBox3 e = sw->box();
  // The zone reaches from 0 to 50 along y, so its centre is 25. The first box becomes -80 to 20
  // and the second 30 to 130, which leaves a gap of 10 units between them where neither is
  // entered.
  EXPECT_FLOAT_EQ(e.min.y, 25 - 100 - 5) << "a box at least 100 deep on each side of the old centre";
  EXPECT_FLOAT_EQ(e.max.y, 25 - 5);
  eBoxZone* d = nullptr;
  // The second box is not returned by the pass, so it is looked up by its name among the scene's
  // children.
  for (int i = 0; i < scene->childCount(); ++i)
    if (scene->child(i)->name().equals("DSW:yard; -cave")) d = static_cast<eBoxZone*>(scene->child(i));
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->box().min.y, 25 + 5);
  EXPECT_FLOAT_EQ(d->box().max.y, 25 + 100 + 5);
  EXPECT_EQ(sw->colorMask(), 0x0000FFFFu);
  EXPECT_EQ(d->colorMask(), 0x00FFFF00u);
  EXPECT_EQ(actions(sw->enterActions()), (Strings{"enable>VS-yard", "disable>VS-cave"}));
  EXPECT_EQ(actions(d->enterActions()), (Strings{"disable>VS-yard", "enable>VS-cave"}));
  EXPECT_EQ(actions(start->enterActions()), (Strings{"enable>VS-hall", "disable>VS-yard", "disable>VS-cave"}))
      << "a start zone disables every layer it does not list";
}

// Actors and the hero's proxy are wrapped in a group of their own, and the actions aim at that
// group; a geoproxy stays where it was.
TEST_F(VisibilitySwitches, ForwardersAndWrappedLayers) {
  auto* actor = new Actor("VS-guard", scene.get());
  auto* hero = new eProxy("VS-heroSpot");
  hero->setCategory(eProxy::CATEGORY_HERO);
  scene->attachChild(hero);
  auto* bush = new eProxy("VS-bush");
  bush->setCategory(eProxy::CATEGORY_GEOPROXY);
  scene->attachChild(bush);
  // The pass leaves a level without start zones alone, so one is needed here, though the test
  // looks at the forwarder.
  zone("ZS:*");
  auto* group = new eGroup("MF:guard", scene.get());
  eBoxZone* forwarder = zone("inner", group);
  run();
  // The zone below takes over the name of its group, which is given another one, so "MF:guard" is
  // found only once afterwards.
  EXPECT_STREQ(group->name().c_str(), "xform of MF:guard");
  EXPECT_STREQ(forwarder->name().c_str(), "MF:guard");
  ASSERT_NE(actor->parent(), nullptr);
  EXPECT_STREQ(actor->parent()->name().c_str(), "#vs_dummy_group of VS-guard");
  EXPECT_STREQ(hero->parent()->name().c_str(), "#vs_dummy_group of VS-heroSpot");
  EXPECT_EQ(bush->parent(), scene.get()) << "geoproxies switch by themselves";
  EXPECT_EQ(actions(forwarder->enterActions()), (Strings{"enable>#vs_dummy_group of VS-guard"}));
  EXPECT_EQ(actions(forwarder->leaveActions()), (Strings{"disable>#vs_dummy_group of VS-guard"}));
}

// The level's name chooses the messages: run() passes "singlePlayer" and gets enable and disable,
// while this name gets "show" for the same start zone.
TEST_F(VisibilitySwitches, MultiplayerLevelsShowAndHide) {
  layer("VS-a");
  eBoxZone* start = zone("ZS:a");
  testing::internal::CaptureStdout();
  createVS(scene.get(), "mp_garden");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(actions(start->enterActions()), (Strings{"show>VS-a"}));
}

TEST_F(VisibilitySwitches, BrokenSwitchesStopTheLevelWithTheirTexts) {
  const struct {
    const char* what;
    void (*build)(VisibilitySwitches& t);
    const char* fatal;
  } cases[] = {
      {"a switch without its layer",
       [](VisibilitySwitches& t) {
         t.layer("VS-a");
         t.zone("ZS:a");
         t.zone("SW:b");
       },
       "'b' not found [switch: SW:b]"},
      {"a blank before ';'",
       [](VisibilitySwitches& t) {
         // Only the ';' ends a name, so the blank before it belongs to the name and 'a ' is not
         // the layer 'a'.
         t.layer("VS-a");
         t.zone("ZS:a ;a");
       },
       "'a ' not found [switch: ZS:a ;a]"},
      {"a switch inside the layer it disables",
       [](VisibilitySwitches& t) {
         // The switch lies inside the layer that it turns off, so it would disable itself and
         // could not be entered again to undo that.
         eGroup* a = t.layer("VS-a");
         t.zone("ZS:a");
         t.zone("SW:a", a);
       },
       "circularDep:\n\nstartPt: $/VS-a/ESW:a\n + $/VS-a\nendPt: $/VS-a/ESW:a\n\n"
       "Please detach this switch/startZone/forwarder from any layer."},
      {"a diamond: two layers' switches both reach the zone in a third",
       [](VisibilitySwitches& t) {
         // No zone here leads back to itself. The switch in VS-c is reached from the start zone
         // twice, over VS-a and over VS-b, and a second way to the same zone is already refused.
         // The text shows the way over VS-b.
         eGroup* a = t.layer("VS-a");
         eGroup* b = t.layer("VS-b");
         eGroup* c = t.layer("VS-c");
         t.layer("VS-d");
         t.zone("SW:c", a);
         t.zone("SW:c", b);
         t.zone("SW:d", c);
         t.zone("ZS:a;b");
       },
       "circularDep:\n\nstartPt: $/ZS:a;b\n + $/VS-b\n + $/VS-c\nendPt: $/VS-c/ESW:d\n\n"
       "Please detach this switch/startZone/forwarder from any layer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused level before this one may hold rings of references, so they are cut before the
    // scene is replaced.
    breakCycles();
    scene = new eScene;
    scene->setName("$");
    eScene::setCurrent(scene.get());
    c.build(*this);
    std::string fatal;
    run(&fatal);
    EXPECT_EQ(fatal, c.fatal);
  }
}

// Calls the check by itself, without createVS. The enter action aims at the parent and the leave
// action at the zone itself; both tables are searched and each hit counts, which makes 2.
TEST_F(VisibilitySwitches, AZoneAimedAtItsOwnAncestorIsALoop) {
  scene->setName("$");
  auto* room = new eGroup("room", scene.get());
  eBoxZone* z = zone("trap", room);
  z->addEnterAction(eAction(room, "disable", nullptr, 0, false));
  z->addLeaveAction(eAction(z, "disable", nullptr, 0, false));
  testing::internal::CaptureStdout();
  const std::string fatal = fatalMessageOf([&] { checkForLoop(scene.get()); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fatal, "2 loop(s) found. Remove circular dependency.");
  // Compares only the part before the error text, which is printed to the same output; if that
  // text is not there, the whole output is compared.
  EXPECT_EQ(out.substr(0, out.find("\nError")),
            "(1) LOOP: [eBoxZone] \n       \"$/room/trap\"\n   has circular dep to \n       \"$/room\"\n"
            "(2) LOOP: [eBoxZone] \n       \"$/room/trap\"\n   has circular dep to \n       \"$/room/trap\"\n");
}
}  // namespace
