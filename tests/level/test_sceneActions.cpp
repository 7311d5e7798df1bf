/*
 * Runs the scene-wide helper functions on a small fixed tree and checks their effect on nodes,
 * materials and textures. SetUp builds the tree drawn below, and each test hangs its own lights,
 * meshes or actors under it before calling a helper on the root. Helpers that report by printing
 * are checked by capturing stdout around the call. Some of them work through global hooks and
 * switches, which a test has to put back before it ends.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "LevelTestUtil.h"
#include "core/lang/ClassTable.h"
#include "engine/scene/ALBox.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Zone.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

namespace {

// root
//   Alpha (eTransform)
//     beta (eNode)
//     Gamma (ePivot)
//       beta (eNode)
//   zone (eBoxZone)
class SceneActionsTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    root = new eGroup("root", nullptr);
    alpha = new eTransform("Alpha", nullptr);
    root->attachChild(alpha);
    firstBeta = new eNode("beta", nullptr);
    alpha->attachChild(firstBeta);
    gamma = new ePivot("Gamma", nullptr);
    alpha->attachChild(gamma);
    secondBeta = new eNode("beta", nullptr);
    gamma->attachChild(secondBeta);
    zone = new eBoxZone(0, 0, 0, 1, 1, 1);
    root->attachChild(zone);
  }

  eRefPtr<eGroup> root;
  // These plain pointers do not keep their nodes alive; the tree under root does. A test that
  // detaches a node and still wants to look at it must hold its own eRefPtr.
  eTransform* alpha = nullptr;
  eNode* firstBeta = nullptr;
  ePivot* gamma = nullptr;
  eNode* secondBeta = nullptr;
  eZone* zone = nullptr;
};

TEST_F(SceneActionsTest, SearchesAnswerTheFirstMatchDepthFirst) {
  const eTypeInfo* transformType = &eClassTable::record(eClassRow::eTransform);
  const eTypeInfo* pivotType = &eClassTable::record(eClassRow::ePivot);
  EXPECT_EQ(findNode(root.get(), "beta"), firstBeta);
  // A search by full name minds the case, while the prefix searches below do not: "gam" finds
  // Gamma.
  EXPECT_EQ(findNode(root.get(), "BETA"), nullptr);
  EXPECT_EQ(findNode(gamma, "beta"), secondBeta);
  EXPECT_EQ(findNodeOfType(root.get(), transformType), alpha);
  // The start node itself is a candidate, and a derived class counts as a match: an ePivot answers
  // a search for eTransform.
  EXPECT_EQ(findNodeOfType(gamma, transformType), gamma);
  EXPECT_EQ(findNodeById(root.get(), pivotType->uid), gamma);
  EXPECT_EQ(findNodeById(root.get(), transformType->uid), alpha);
  EXPECT_EQ(findNodeByNameStartsWith(root.get(), "gam", nullptr), gamma);
  // Alpha fits the prefix but is no ePivot, so both conditions have to hold. A null type lifts the
  // type condition in the prefix searches.
  EXPECT_EQ(findNodeByNameStartsWith(root.get(), "AL", pivotType), nullptr);
  EXPECT_EQ(findNodeByNameAndType(root.get(), "Gamma", transformType), gamma);
  // Here a null type matches nothing, unlike in the prefix searches.
  EXPECT_EQ(findNodeByNameAndType(root.get(), "Gamma", nullptr), nullptr);
  eArray<eNode*> found;
  collectNodesByNameStartsWith(found, root.get(), "B", nullptr);
  ASSERT_EQ(found.count(), 2);
  EXPECT_EQ(found[0], firstBeta);
  EXPECT_EQ(found[1], secondBeta);
  // The count includes the start node: root, Alpha, two betas, Gamma and the zone.
  EXPECT_EQ(countNodes(root.get()), 6);
}

TEST_F(SceneActionsTest, DetachNodeRemovesEveryChildOfThatName) {
  // Detaching drops the parent's reference, so these two keep the nodes alive for the parent
  // checks afterwards.
  eRefPtr<eNode> keepFirst(firstBeta);
  eRefPtr<eNode> keepSecond(secondBeta);
  detachNode(root.get(), "beta");
  EXPECT_EQ(firstBeta->parent(), nullptr);
  EXPECT_EQ(secondBeta->parent(), nullptr);
  // Both betas are gone although they sit at different depths: 6 - 2 = 4.
  EXPECT_EQ(countNodes(root.get()), 4);
}

TEST_F(SceneActionsTest, CollisionIsSwitchedOffEverywhereButZonesAndTheRootWhenAsked) {
  turnCollisionOn(root.get());
  turnCollisionOff(root.get(), true, false);
  // For the root only the bits under 0xFF00 are checked, for the nodes below it the whole mask.
  EXPECT_EQ(root->collisionMask() & 0xFF00, 0);
  EXPECT_EQ(alpha->collisionMask(), eNode::COLLIDES_WITH_NOTHING);
  EXPECT_EQ(secondBeta->collisionMask(), eNode::COLLIDES_WITH_NOTHING);
  EXPECT_EQ(zone->collisionMask(), 0);
  // The zone loses its collision bits but keeps its box.
  EXPECT_NE(zone->getALBox(), nullptr);

  turnCollisionOn(root.get());
  // The value travels down all three levels to secondBeta, whose whole mask then equals it.
  propagateNoCollideFlags(root.get(), 0x0100);
  EXPECT_EQ(secondBeta->collisionMask(), 0x0100);
}

TEST_F(SceneActionsTest, RemoveLightingLiftsEnvironmentChildrenAndDropsLights) {
  auto* env = new eEnvironment("env");
  // Index 1 puts the environment between beta and Gamma, so the test can tell whether its children
  // take over exactly that place.
  alpha->attachChild(env, 1);
  env->attachChild(new eNode("lit1", nullptr));
  env->attachChild(new eNode("lit2", nullptr));
  auto* light = new eDirectionalLight("lamp", nullptr);
  // With this beta gone the lamp is Gamma's only child, and a child count of 0 at the end proves
  // that the light was removed.
  secondBeta->detach();
  gamma->attachChild(light);
  testing::internal::CaptureStdout();
  removeLighting(root.get(), "f.ar");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ta_killing root/Alpha/env from f.ar\n");
  // The environment is replaced by its two children: 3 - 1 + 2 = 4, in the order beta, lit1, lit2,
  // Gamma.
  ASSERT_EQ(alpha->childCount(), 4);
  const char* names[] = {"beta", "lit1", "lit2", "Gamma"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(alpha->child(i)->name().c_str(), names[i]);
  EXPECT_EQ(gamma->childCount(), 0);
}

TEST_F(SceneActionsTest, TextureWalksSeeEachBitmapOnce) {
  eRefPtr<eBitmap> shared(new eBitmap(64, 32, eBitmap::RGBA8));
  eRefPtr<eBitmap> tiny(new eBitmap(4, 4, eBitmap::RGBA8));
  eRefPtr<eMaterial> blended(new eMaterial(shared.get()));
  blended->setBlend(true);
  eRefPtr<eMaterial> other(new eMaterial(tiny.get()));
  // Three meshes share two materials, so a walk that counted per mesh would add the 64x32 bitmap
  // twice.
  for (eMaterial* m : {blended.get(), blended.get(), other.get()})
    gamma->attachChild(createTriMeshNode(m, "mesh", createQuadGeoSet(1, 1, {0, 0, 0, 0}, false).get()).get());

  // At four bytes a pixel this is 8192 + 64 = 8256 bytes. The printed statistics show it as 9 kB
  // and 1 mB, not rounded down.
  EXPECT_EQ(totalTexturesSize(root.get(), false), 64 * 32 * 4 + 4 * 4 * 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(totalTexturesInfo(root.get(), false), 2);
  const std::string stats = testing::internal::GetCapturedStdout();
  EXPECT_NE(stats.find("      size:  RGBA:     9 kB [    1 mB]  PAL:     4 kB [    1 mB]\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("     count:  2\n\n"), std::string::npos) << stats;

  testing::internal::CaptureStdout();
  // The 64x32 bitmap becomes palettized; the 4x4 one is left as it is and accounts for the single
  // line of output.
  quantizeTextures(root.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "not quantizing: \n");
  EXPECT_TRUE(shared->isPalettized());
  EXPECT_FALSE(tiny->isPalettized());

  makeTexturesOpaque(root.get());
  EXPECT_FALSE(blended->isTransparent());
  // The format is checked on the tiny bitmap because the shared one is palettized by now.
  EXPECT_EQ(tiny->format(), eBitmap::RGBX8);
}

TEST_F(SceneActionsTest, GeoSetDumpsListTheArrays) {
  eRefPtr<eTriMesh> mesh = createTriMeshNode(nullptr, "quad", createQuadGeoSet(2, 2, {0, 0, 0, 0}, false).get());
  gamma->attachChild(mesh.get());
  std::ostringstream os;
  dumpNodeGeoSet(os, mesh.get(), "label");
  const std::string text = os.str();
  // A search with rfind from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind("\n\nlabel: root/Alpha/Gamma/quad\n", 0), 0u) << text;
  // One strip of four vertices gives 4 - 2 = 2 triangles.
  EXPECT_NE(text.find("4 verts\n2 tris\ntype: LinearStripSet - sla: 1 items\n#0: 4\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" - point array: 4 items\n#0: "), std::string::npos) << text;
  EXPECT_EQ(computeNumTrisInSubScene(root.get()), 2);

  dumpGeoSetToFile("dump.txt", mesh.get(), "label");
  // The relative name ends up in the game directory, and the file holds the same text as the
  // stream dump.
  EXPECT_EQ(TestFiles::read(files.gameDirectory() / "dump.txt"), text);
}

TEST_F(SceneActionsTest, SingleMaterialsAreFoundPerKind) {
  eRefPtr<eMaterial> opaque(new eMaterial);
  eRefPtr<eMaterial> blendedA(new eMaterial);
  eRefPtr<eMaterial> blendedB(new eMaterial);
  eRefPtr<eMaterial> layered(new eMaterial(new eBitmap(2, 2, eBitmap::RGBA8)));
  // A second texture layer makes this material unfit for either slot, as the last case shows.
  layered->appendTexture(layered->layer(0));
  for (eMaterial* m : {blendedA.get(), blendedB.get()}) m->setBlend(true);
  auto meshes = [&](std::initializer_list<eMaterial*> materials) {
    eRefPtr<eGroup> group(new eGroup("g", nullptr));
    for (eMaterial* m : materials)
      group->attachChild(createTriMeshNode(m, "mesh", createQuadGeoSet(1, 1, {0, 0, 0, 0}, false).get()).get());
    return group;
  };
  struct Case {
    std::initializer_list<eMaterial*> materials;
    eMaterial* opaque;
    eMaterial* blended;
  };
  // One opaque material used twice still counts as single. Two different blended ones leave the
  // blended slot null without touching the opaque result.
  const Case cases[] = {
      {{opaque.get(), opaque.get(), blendedA.get()}, opaque.get(), blendedA.get()},
      {{opaque.get(), blendedA.get(), blendedB.get()}, opaque.get(), nullptr},
      {{layered.get()}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Both slots start out filled, so an expected null shows that the function wrote it and did
    // not merely leave the slot alone.
    eMaterial* pair[2] = {blendedB.get(), blendedB.get()};
    // The group returned by meshes is a temporary; it lives until the end of this statement and so
    // outlasts the call.
    findSingleMaterials(pair, meshes(c.materials).get());
    EXPECT_EQ(pair[0], c.opaque);
    EXPECT_EQ(pair[1], c.blended);
  }
}

TEST_F(SceneActionsTest, UploadingTexturesGivesEachMultiTransformItsSingleMaterials) {
  eRefPtr<eMaterial> opaque(new eMaterial);
  auto* multi = new eMultiTransform;
  root->attachChild(multi);
  multi->attachChild(createTriMeshNode(opaque.get(), "mesh", createQuadGeoSet(1, 1, {0, 0, 0, 0}, false).get()).get());
  // The stale entry must be cleared: the only mesh is opaque, so slot 0 gets its material and slot
  // 1 becomes null.
  multi->singleMaterials[1] = opaque.get();
  testing::internal::CaptureStdout();
  uploadTextures(root.get());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(multi->singleMaterials[0], opaque.get());
  EXPECT_EQ(multi->singleMaterials[1], nullptr);
}

TEST_F(SceneActionsTest, GeometrySizeCountsASharedGeoSetOnce) {
  eRefPtr<eMaterial> material(new eMaterial);
  eRefPtr<eGeoSet> set = createQuadGeoSet(1, 1, {0, 0, 0, 0}, false);
  for (int i = 0; i < 2; ++i) gamma->attachChild(createTriMeshNode(material.get(), "quad", set.get()).get());
  testing::internal::CaptureStdout();
  EXPECT_EQ(computeGeometrySize(root.get(), true), set->getMemorySize());
  // Meshes are counted one by one, but vertices, faces and bytes once per geo set: the 2 faces are
  // the two triangles of the single shared quad.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "2 meshes, " + std::to_string(set->vertexCount()) + " verts, 2 faces, " +
                std::to_string(set->getMemorySize()) + " bytes\n");
}

TEST_F(SceneActionsTest, ReloadScriptsReportsEachFailureAndGoesOn) {
  gamma->attachChild(new Actor("first", nullptr));
  gamma->attachChild(new Actor("second", nullptr));
  // The static lets the lambda reach the list without a capture. It outlives one run of the test,
  // hence the clear.
  static std::vector<std::string> reloaded;
  reloaded.clear();
  theSceneActionHooks.reloadScript = [](eNode* actor) {
    reloaded.push_back(actor->name().c_str());
    // Only the first actor fails, so finding "second" in the list proves that the loop went on.
    if (reloaded.size() == 1) eFatal("broken script");
  };
  testing::internal::CaptureStdout();
  reloadScripts(root.get());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(eLogf_ThrowsExceptions());
  // The call ends with throwing switched off. That switch and the hooks are global, so both are
  // set back here for the tests that follow.
  eLogf_SetThrowExceptions(true);
  theSceneActionHooks = eSceneActionHooks();
  EXPECT_EQ(reloaded, (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(out.find("broken script\n"), std::string::npos) << out;
}

}  // namespace
