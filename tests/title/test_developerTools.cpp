// The level makers' tools: the property documentation's page and signatures, the property dumper, and the debug
// gadgets (the yaw plotter, the bug finder, the material converter, the grey collision meshes).
#include <gtest/gtest.h>

#include <sstream>

#include "TitleTestUtil.h"
#include "core/lang/Message.h"
#include "engine/gadgets/DebugGadgets.h"
#include "engine/gadgets/AddNode.h"
#include "engine/gadgets/PropDumper.h"
#include "engine/gadgets/PropertyDocs.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "framework/DebugMenu.h"
#include "framework/GameSession.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/SavePanel.h"
#include "session/SaveStore.h"
#include "title/GameShellLinks.h"
#include "title/MetaGame.h"
#include "title/StageManager.h"
#include "title/playerStatistic.h"

// One number packs the result and argument types: 6 reads as a float result without arguments, 151
// as no result and one float.
TEST(PropertyDocs, SignaturesNameTheResultTheMethodAndTheArguments) {
  EXPECT_EQ(signatureText("setVelocityXYExtra", 151), "void&nbsp;&nbsp;&nbsp;setVelocityXYExtra( float )");
  EXPECT_EQ(signatureText("getValue", 6), "float&nbsp;&nbsp;&nbsp;getValue()");
  // nativeSignature packs the result first, then the arguments in the order they are written, and
  // the text must show them in that order.
  EXPECT_EQ(signatureText("showPoints", nativeSignature(TYPE_VOID, TYPE_NODE, TYPE_INT, TYPE_FLOAT)),
            "void&nbsp;&nbsp;&nbsp;showPoints( node, int, float )");
}

TEST(PropertyDocs, ThePageListsTheGadgetsAndTheirDeclarationsWithoutClosingItsBody) {
  std::ostringstream page;
  // The page goes to the stream and the progress messages to stdout, so the two are caught and
  // checked separately.
  const std::string console = printedBy([&] { generateHtmlDocumentation(page); });
  const std::string html = page.str();
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this line.
  EXPECT_EQ(console.rfind("generating html documentation. please wait...\n", 0), 0u);
  EXPECT_NE(console.find(" - class eMetaGame\n"), std::string::npos);
  // "done.\n" is six characters, so this compares exactly the last line printed.
  EXPECT_EQ(console.substr(console.size() - 6), "done.\n");
  EXPECT_EQ(html.rfind("<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\n"
                       "<META NAME=\"Generator\" CONTENT=\"gantrell engine\">\n</HEAD>\n<BODY LINK=\"#0000ff\">\n",
                       0),
            0u);
  EXPECT_NE(html.find("<A HREF=\"#hierarchical\"> wersja hierarchiczna </A><UL>\n"), std::string::npos);
  EXPECT_NE(html.find("<LI>\n<FONT SIZE=2><B>bool&nbsp;&nbsp;&nbsp;hasSequenceFinished()</B></FONT></LI> \n"),
            std::string::npos);
  // A message is listed with the type of its argument, and an enumerator, as in the next check,
  // with its number.
  EXPECT_NE(html.find("<LI>\n<FONT SIZE=2><B>targetKilled</B> (Actor) </FONT></LI> \n"), std::string::npos);
  EXPECT_NE(html.find("<LI>\n<FONT SIZE=2><B>TAG_TYPE_PERCENT</B> (value: 2) </FONT></LI> \n"), std::string::npos);
  // The class path runs from the root to the class itself, and each step is a link to the section
  // of that class.
  EXPECT_NE(html.find("<A HREF=\"#Gadget\">Gadget</A>::<A HREF=\"#eWorldMap\">eWorldMap</A>::<A HREF=\"#eWorldMapMP\">"
                      "eWorldMapMP</A>\n"),
            std::string::npos);
  // A property taken over from a base class is listed under that class's name and links to its
  // section instead of being described again.
  EXPECT_NE(html.find("<P><B><I>Inherited from eWorldMap</I></B></P>\n<UL>\n<LI>\n<FONT SIZE=2><B><A HREF=\"#eWorldMap\">"
                      "showTooltip</A></B> (default: false) </FONT></LI> \n"),
            std::string::npos);
  EXPECT_EQ(html.substr(html.size() - 8), "</HTML>\n");
  EXPECT_EQ(html.find("</BODY>"), std::string::npos);
  // Node classes have sections, but the flat index lists gadget classes only.
  const size_t hierarchy = html.find("<A NAME=\"hierarchical\">");
  // find returns the first match, so a position behind the anchor means that the flat index ahead
  // of it has no such link.
  EXPECT_GT(html.find("<A HREF=\"#eTransform\"><FONT SIZE=2>eTransform"), hierarchy);
  EXPECT_NE(html.find("<A NAME=\"eTransform\"></A>eTransform</B></P>"), std::string::npos);
}

TEST(PropertyDocs, ThePropDumperPrintsThePropertiesThatHaveFields) {
  eLogf_SetThrowExceptions(true);
  eRefPtr<ePlayerStatisticGadget> target(new ePlayerStatisticGadget);
  target->setName("stats");
  // Set on the object before the dump, so the printed true has to be read from the object itself.
  target->force2ndPlayer = true;
  eRefPtr<PropDumper> dumper(new PropDumper);
  // The object to dump travels as the reference inside the message; the dumper has no property for
  // it here. An answer of 1 means that the message was handled.
  eRefPtr<eRefMsg> msg(new eRefMsg("dumpProps", target.get()));
  std::string printed;
  int answer = 0;
  printed = printedBy([&] { answer = dumper->receiveMsg(msg.get()); });
  EXPECT_EQ(answer, 1);
  EXPECT_NE(printed.find("ePlayerStatisticGadget"), std::string::npos);
  EXPECT_NE(printed.find(" stats"), std::string::npos);
  EXPECT_NE(printed.find("  bool force2ndPlayer = true\n"), std::string::npos);
}

TEST(PropertyDocs, APropertyWithoutAFieldIsOnThePageButNotInTheDump) {
  eLogf_SetThrowExceptions(true);
  std::ostringstream page;
  printedBy([&] { generateHtmlDocumentation(page); });
  const std::string html = page.str();
  // Searching from the class's own anchor keeps a nodeName that belongs to an earlier section from
  // satisfying the check.
  const size_t section = html.find("<A NAME=\"eAddNode\"></A>");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(html.find("<B>nodeName</B>", section), std::string::npos);

  eRefPtr<eAddNode> target(new eAddNode);
  eRefPtr<PropDumper> dumper(new PropDumper);
  eRefPtr<eRefMsg> msg(new eRefMsg("dumpProps", target.get()));
  const std::string printed = printedBy([&] { dumper->receiveMsg(msg.get()); });
  // The field's current value is printed although nothing has set it. nodeName, which the page
  // does list, must be absent because no field stands behind it.
  EXPECT_NE(printed.find("  bool createXformForParticle = false\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("nodeName"), std::string::npos) << printed;
}

namespace {
// Gives each test its own scene with one actor in it. Both are held by reference, so they stay
// alive until the fixture goes.
struct DebugGadgets : TitleData {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<Actor> actor{new Actor};
  void SetUp() override {
    TitleData::SetUp();
    // The current scene is global, so it is set here for the gadgets under test. It has to be
    // cleared in TearDown, before the reference held by this fixture is dropped, or it would point
    // to a dead scene.
    eScene::setCurrent(scene.get());
    scene->attachChild(actor.get());
  }
  void TearDown() override {
    eScene::setCurrent(nullptr);
    TitleData::TearDown();
  }
};
}  // namespace

TEST_F(DebugGadgets, TheBugFinderPrintsAJumpOfTheLimitButNotBelowIt) {
  auto* arm = new eTransform("armL", actor.get());
  eRefPtr<eBugFinder> finder(new eBugFinder);
  // Part of a name is enough: "arm" finds the transform "armL".
  finder->xformName = "arm";
  finder->posLimit = 10;
  printedBy([&] {
    // begin looks up the transform and fails if there is none; restart follows it before the first
    // postUpdate.
    finder->begin(actor.get(), nullptr);
    finder->restart();
  });
  EXPECT_EQ(finder->watched(), arm);
  // Moving from 0 to 9.99 stays under the limit of 10 and prints nothing, but the position is
  // remembered for the next call.
  arm->setPosition(ePoint3{9.99f, 0, 0});
  EXPECT_EQ(printedBy([&] { finder->postUpdate(); }), "");
  // The jump is measured from the last position: 9.99 to 19.99 is 10, which reaches the limit. The
  // report contains the position before the jump, (9.99, 0, 0).
  arm->setPosition(ePoint3{19.99f, 0, 0});
  const std::string jump = printedBy([&] { finder->postUpdate(); });
  EXPECT_EQ(jump.rfind("[BF]: frm #", 0), 0u);
  EXPECT_NE(jump.find("\n         P: (9.99, 0, 0)"), std::string::npos) << jump;
  finder->end();

  eRefPtr<eBugFinder> lost(new eBugFinder);
  lost->xformName = "leg";
  EXPECT_NE(fatalOf([&] { lost->begin(actor.get(), nullptr); }).find("no xform."), std::string::npos);
}

TEST_F(DebugGadgets, TheYawPlotterPlotsOnItsPageOfTheGraphKey) {
  eRefPtr<eYawPlotter> plotter(new eYawPlotter);
  plotter->begin(actor.get(), nullptr);
  plotter->restart();
  // A cleared channel has a null label, so a label found after the update must come from the
  // plotter. The loop clears it again after each count for the same reason.
  setDebugGraphChannel(0, nullptr, 0);
  // The key's presses cycle through 13 pages and the plotter draws on page 2: 2 and 15 both leave
  // 2, while 3 leaves 3 and must plot nothing.
  for (int presses : {2, 15, 3}) {
    setKeyPressCount(DEBUG_GRAPH_KEY, presses);
    scene->update(1, 0);
    plotter->update(nullptr);
    const bool plotted = statisticsProbeLabels[0] != nullptr;
    EXPECT_EQ(plotted, presses % 13 == 2) << presses;
    setDebugGraphChannel(0, nullptr, 0);
  }
  // The press count is global and would otherwise choose a page in later tests.
  setKeyPressCount(DEBUG_GRAPH_KEY, 0);
}

TEST_F(DebugGadgets, TheMaterialConverterWarnsOfAnUnknownSurfaceAndPaintsTheEarwalkMeshes) {
  eRefPtr<eMaterial> earwalk(new eMaterial), plain(new eMaterial);
  // The surface is changed in a local variable and has to be handed back with setSurface to take
  // effect on the material.
  eSurfaceProps surface = earwalk->surface();
  surface.word = eMtlConverter::EARWALK_CODE;
  earwalk->setSurface(surface);
  auto* wall = new egeo::Box("wall", actor.get(), earwalk.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  auto* floor = new egeo::Box("floor", actor.get(), plain.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  eRefPtr<eMtlConverter> converter(new eMtlConverter);
  // "ice" is not a known surface, so the converter warns and goes on with EARWALK. Only the wall's
  // material carries that code; the floor's must be left alone.
  converter->type = "ice";
  const std::string printed = printedBy([&] { converter->begin(actor.get(), nullptr); });
  EXPECT_NE(printed.find("converting material: ice\n"), std::string::npos);
  EXPECT_NE(printed.find("unknown surface 'ice': using EARWALK."), std::string::npos);
  EXPECT_NE(printed.find("node: "), std::string::npos);
  // Must hold before the next line asks for layer 0, so it ends the test when there is none.
  ASSERT_GT(earwalk->layerCount(), 0);
  EXPECT_NE(earwalk->layer(0), nullptr);
  EXPECT_EQ(plain->layerCount(), 0);
  (void)wall;
  (void)floor;
}

TEST_F(DebugGadgets, CollisionOnlyMeshesLoseTheirTexturesAndOthersKeepThem) {
  eRefPtr<eMaterial> seen(new eMaterial), hidden(new eMaterial);
  seen->setNumTextures(1);
  hidden->setNumTextures(1);
  new egeo::Box("seen", actor.get(), seen.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  auto* collision = new egeo::Box("collision", actor.get(), hidden.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  // A first run while neither mesh is collision-only: it must not change anything, so the loss of
  // the layer below is due to the switch alone.
  applyGrayMaterialToCollisionOnlyMeshes(scene.get());
  EXPECT_EQ(hidden->layerCount(), 1) << "no mesh is collision-only yet";
  // This is what makes the box count as collision-only: the next run takes the texture layer from
  // its material and leaves the other box's alone.
  collision->setShowEdges(true);
  applyGrayMaterialToCollisionOnlyMeshes(scene.get());
  EXPECT_EQ(hidden->layerCount(), 0);
  EXPECT_EQ(seen->layerCount(), 1);
}

TEST_F(DebugGadgets, TheDebugMenusLevelPageHoldsFiftyLevels) {
  // Sets the global links to the session, the save store and the cheat code. The fixture's
  // TearDown does not clear them, so the end of this test has to.
  linkGameShell();
  std::string lines;
  // Fills the list to exactly MAX_LEVELS, the longest one the page still takes without an error.
  for (int i = 0; i < eDebugMenu::MAX_LEVELS; ++i) lines += "level" + std::to_string(i) + "\n";
  levels(lines);
  eDebugMenu menu;
  EXPECT_EQ(fatalOf([&] { menu.build(false, eString()); }), "<no error>");
  EXPECT_EQ(menu.levelGroup.itemCount(), eDebugMenu::MAX_LEVELS) << "the title and every level but the front end";
  // One level more must stop the build with a fatal error instead of writing past the page's last
  // item.
  levels(lines + "one_more\n");
  EXPECT_EQ(fatalOf([&] { menu.build(false, eString()); }), "Too many levels. Increase MAX_LEVELS.");
  setGameSession(nullptr);
  setSaveStore(nullptr);
  setSaveHost(nullptr);
  installCheatCode(nullptr);
}
