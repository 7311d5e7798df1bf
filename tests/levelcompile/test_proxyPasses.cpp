// Proxy conversions and multi-transform combining: grass proxies into tinted instances, tree proxies into
// forests, and the merging and lifting of the instanced nodes.
#include <gtest/gtest.h>

#include <string>

#include "core/FatalMessage.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/Primitives.h"
#include "engine/levelcompile/ProxyConversions.h"
#include "engine/levelcompile/combineMultiTransforms.h"
#include "engine/material/Material.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Each test starts with an empty scene named "$" as the current one. SetUp keeps the scene that
// was current before as a plain pointer and TearDown puts it back, so the passes under test do not
// see nodes left by another test.
class ProxyPasses : public testing::Test {
 protected:
  void SetUp() override {
    m_previous = eScene::current();
    scene = new eScene;
    scene->setName("$");
    eScene::setCurrent(scene.get());
  }
  void TearDown() override { eScene::setCurrent(m_previous); }

  // A loaded proxy of the file: a transform holding a copy of the object.
  eProxy* proxy(eGroup* parent, const char* name, const char* file, const ePoint3& at, uint32_t mask = 0xFFFFFFFF) {
    auto* p = new eProxy(name);
    p->setDefinitionPath(file);
    p->setCategory(eProxy::CATEGORY_GEOPROXY);
    p->setVisMask(mask);
    p->setPosition(at);
    // The world transform is copied from the local one by hand. That is right only while the
    // parent has no transform of its own, which holds for the groups and the environment used
    // here.
    p->setWorldSRP(p->local());
    new eGroup("object", p);
    // The conversion depends on this flag: clearing it on one proxy is enough to stop it, as
    // AnUnresolvedProxyLeavesItsGroupAlone shows.
    p->setFlags(eProxy::LOADED);
    parent->attachChild(p);
    return p;
  }

  eRefPtr<eScene> scene;

 private:
  eScene* m_previous = nullptr;
};

// Joins the names in child order with one blank between them, so a single string compare checks
// the names, their order and their number.
std::string childNames(eGroup* g) {
  std::string s;
  for (int i = 0; i < g->childCount(); ++i) s += std::string(i ? " " : "") + g->child(i)->name().c_str();
  return s;
}

// Masks 1, 2, 1 split the three grass proxies into two nodes. g1 and g3 share the first, g2 gets
// the second, and each node stands where its first proxy stood. The stone proxy and the plain
// group keep their places.
TEST_F(ProxyPasses, GrassProxiesOfTwoMasksBecomeTwoInstancedNodesAtTheirFirstProxies) {
  auto* group = new eGroup("meadow", scene.get());
  new eGroup("before", group);
  proxy(group, "g1", "grass.ar", {0, 0, 0}, 1);
  proxy(group, "g2", "grass.ar", {10, 0, 0}, 2);
  proxy(group, "g3", "grass.ar", {20, 0, 0}, 1);
  proxy(group, "other", "stone.ar", {30, 0, 0}, 1);
  convertProxyToPX_OCC(group, nullptr, "grass.ar");
  EXPECT_EQ(childNames(group), "before MX-grass.ar/1 MX-grass.ar/2 other");
  auto* first = static_cast<eMultiTransform*>(group->child(1));
  ASSERT_EQ(first->instanceCount(), 2);
  EXPECT_EQ(first->visMask(), 1u);
  // Instance 1 is g3 at x = 20, not g2 at x = 10, because g2 has the other mask. Row 3 of the
  // matrix holds the translation.
  EXPECT_FLOAT_EQ(first->instance(1).at(3, 0), 20) << "the instance matrix is the proxy's local transform";
  EXPECT_EQ(eMultiTransform::instanceTag(first->instance(0)), NO_GROUND_COLOUR);
  // Only one copy of the object is kept however many proxies were merged; g3 adds a matrix but not
  // a second child.
  EXPECT_EQ(first->childCount(), 1) << "the first proxy's object moved in";
  EXPECT_EQ(static_cast<eMultiTransform*>(group->child(2))->instanceCount(), 1);
}

// One proxy that is not loaded blocks the whole group: g1 is loaded, yet it stays a proxy too, so
// the group is converted completely or not at all.
TEST_F(ProxyPasses, AnUnresolvedProxyLeavesItsGroupAlone) {
  auto* group = new eGroup("meadow", scene.get());
  proxy(group, "g1", "grass.ar", {0, 0, 0});
  proxy(group, "g2", "grass.ar", {0, 0, 0})->clearFlags(eProxy::LOADED);
  convertProxyToPX_OCC(group, nullptr, "grass.ar");
  EXPECT_EQ(childNames(group), "g1 g2");
}

// Two planes lie at the same place, one drawn and one for collision only. The probe's box is bound
// to an actor and reaches 500 units up and down, so both planes are within its reach and the pass
// has to pick the drawn one.
TEST_F(ProxyPasses, TheGroundColourComesFromTheMeshUnderThePoint) {
  eRefPtr<eMaterial> material(new eMaterial);
  auto* ground = new egeo::Plane("ground", scene.get(), material.get(), 100, 100, true, 1, egeo::Plane::FACING_Z);
  // All vertices get one colour, so the expected result does not depend on which triangle is hit
  // or where.
  for (int i = 0; i < ground->geoSet()->colours()->count(); ++i)
    (*ground->geoSet()->colours())[i] = ePoint4{0.5f, 0.25f, 0, 1};
  ground->geoSet()->buildAABBTree();
  auto* hidden = new egeo::Plane("collision only", scene.get(), material.get(), 100, 100, true, 1,
                                 egeo::Plane::FACING_Z);
  hidden->setFlags(eTriMesh::INVISIBLE);
  auto* owner = new Actor("ALBoxOwner", scene.get());
  eRefPtr<eALBox> probe(new eALBox);
  probe->bindToNode(owner, eALBoxCoords{{-10, -10, -500, 10, 10, 500}});
  for (eTriMesh* mesh : {static_cast<eTriMesh*>(ground), static_cast<eTriMesh*>(hidden)}) {
    // The bound has to be computed before it is read two lines down. A plane facing Z is flat, so
    // its box is widened by one unit at both ends to give it some thickness.
    mesh->computeBoxBound();
    eRefPtr<eALBox> box(new eALBox);
    const eBox3& b = mesh->boxBound();
    box->bindToNode(mesh, eALBoxCoords{{b.min.x, b.min.y, b.min.z - 1, b.max.x, b.max.y, b.max.z + 1}});
  }
  // (0.5, 0.25, 0) lightened keeps its hue: red twice green, no blue.
  const uint32_t colour = groundColourAt(probe.get(), ePoint3{5, 5, 0});
  const int red = int(colour & 0xFF), green = int(colour >> 8 & 0xFF), blue = int(colour >> 16 & 0xFF);
  // The channels are packed with red in the lowest byte, then green, then blue. Vertex red is
  // twice vertex green, and lightening keeps that ratio; the tolerance of 2 covers the rounding of
  // green, which the doubling makes larger. Vertex green 0.25 is about 64 of 255, the limit that
  // the next check uses.
  EXPECT_NEAR(red, 2 * green, 2) << std::hex << colour;
  EXPECT_GT(green, 64) << "lighter than the vertex colour";
  EXPECT_EQ(blue, 0);
  // The planes are 100 units wide, so a point at 5000 misses both of them.
  EXPECT_EQ(groundColourAt(probe.get(), ePoint3{5000, 5000, 0}), NO_GROUND_COLOUR) << "nothing below or above";
  // The same point gave a colour a moment ago. The flag is set after the boxes were bound, so it
  // has to be read when the colour is asked for.
  ground->setFlags(eTriMesh::INVISIBLE);
  EXPECT_EQ(groundColourAt(probe.get(), ePoint3{5, 5, 0}), NO_GROUND_COLOUR) << "collision-only meshes give none";
}

// Asks for triangle 0 directly, without a probe. With proper corners it gives a colour; once all
// vertices sit on (3, 3, 0) the triangle has no area by which to weigh its corners, and the answer
// is NO_GROUND_COLOUR, not a division by zero.
TEST_F(ProxyPasses, ATriangleWithoutAreaGivesWhite) {
  eRefPtr<eMaterial> material(new eMaterial);
  eRefPtr<egeo::Plane> flat(new egeo::Plane("flat", nullptr, material.get(), 10, 10, true, 1, egeo::Plane::FACING_Z));
  for (int i = 0; i < flat->geoSet()->colours()->count(); ++i) (*flat->geoSet()->colours())[i] = ePoint4{1, 0, 0, 1};
  EXPECT_NE(groundColourOfHit(flat.get(), 0, ePoint3{1, 1, 0}), NO_GROUND_COLOUR);
  for (int i = 0; i < flat->geoSet()->positions()->count(); ++i) (*flat->geoSet()->positions())[i] = ePoint4{3, 3, 0, 1};
  EXPECT_EQ(groundColourOfHit(flat.get(), 0, ePoint3{3, 3, 0}), NO_GROUND_COLOUR);
}

// Reading and judging are separate steps. The parser returns how many values it read, and the
// check wants all seven and each in its range: usa 2 and colour 256 are both read as numbers but
// refused, while a text without usa stops at six.
TEST_F(ProxyPasses, TreeNamesCarryTheirColoursOrStopTheLevel) {
  const struct {
    const char* text;
    int values;
    bool valid;
  } cases[] = {
      {"a: (1, 2, 3), d: (4, 5, 6), usa: 1", 7, true},
      {"a: (1, 2, 3), d: (4, 5, 6), usa: 2", 7, false},
      {"a: (1, 2, 3), d: (4, 5, 256), usa: 0", 7, false},
      {"a: (1, 2, 3), d: (4, 5, 6)", 6, false},
      {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Zeroed first, so the fields that a short text does not reach hold a known value when the
    // check looks at them.
    eTreeMaterialInfo info{};
    const int n = parseTreeMaterialInfo(c.text, &info);
    EXPECT_EQ(n, c.values);
    EXPECT_EQ(isTreeMaterialInfoValid(n, info), c.valid);
  }
}

// One tree has a plain name and the other carries its colours after a '#'. Both end up in one
// forest node, which takes its light from the environment that the proxies hang under.
TEST_F(ProxyPasses, TreeProxiesBecomeAForestLitByItsEnvironment) {
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  // The constructor makes the sun a child of the environment; the addLight call below is still
  // needed to enter it in the list of lights.
  auto* sun = new eDirectionalLight("sun", env);
  // The length is 2, so the check for -1 at the end passes only if the pass normalises the
  // direction.
  sun->direction = ePoint3{0, 0, -2};
  sun->ambient[0] = sun->ambient[1] = sun->ambient[2] = 0.5f;
  sun->diffuse[0] = 0.8f;
  sun->setAlpha(0.5f);  // the light's multiplier
  env->addLight(sun);
  scene->setAmbientColor(0.5f, 0.5f, 0.5f, 1);
  proxy(env, "t1", "tree.ar", {0, 0, 0});
  proxy(env, "t2#a: (10, 20, 30), d: (40, 50, 60), usa: 0", "tree.ar", {100, 0, 0});
  convertProxyToForest(env, nullptr, "tree.ar");
  ASSERT_EQ(childNames(env), "sun FT-tree.ar/1");
  auto* forest = static_cast<eForest*>(env->child(1));
  ASSERT_EQ(forest->treeCount(), 2);
  EXPECT_FLOAT_EQ(forest->getTree(1).position.x, 100);
  // The values after "a:" become the ambient bytes and those after "d:" the diffuse bytes, so
  // ambient[2] is 30 and diffuse[0] is 40.
  EXPECT_EQ(forest->getTree(1).ambient[2], 30);
  EXPECT_EQ(forest->getTree(1).diffuse[0], 40);
  EXPECT_EQ(forest->getTree(1).diffuse[3], 255);
  const eBendLighting& light = forest->bendLighting();
  // 0.5 of the light times its multiplier 0.5 gives 0.25, and the scene's 0.5 brings it to 0.75.
  // The diffuse below has no scene part: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(light.ambient[0], 0.75f) << "half the light's ambient and the scene's";
  EXPECT_FLOAT_EQ(light.colours[0][0], 0.4f) << "half the light's diffuse";
  EXPECT_FLOAT_EQ(light.ambient[3], 1);
  EXPECT_FLOAT_EQ(light.directions[0][2], -1) << "the normalised direction of the light";

  // A name with a '#' but only three of the seven values is fatal; the proxy does not fall back to
  // default colours. The message begins with the node's full name.
  proxy(env, "t3#a: (1, 2, 3)", "tree.ar", {0, 0, 0});
  EXPECT_EQ(fatalMessageOf([&] { convertProxyToForest(env, nullptr, "tree.ar"); }),
            "t3#a: (1, 2, 3): bad material info in the name (3 values read).");
}

// Tags count up from 1 within each node, so after a merge the tag of an instance still tells its
// place in the node it came from.
eMultiTransform* grass(eGroup* parent, const char* name, int instances, uint32_t mask = 0xFFFFFFFF) {
  auto* mx = new eMultiTransform;
  mx->setName(name);
  mx->setVisMask(mask);
  mx->setInstanceCount(instances);
  for (int i = 0; i < instances; ++i) mx->setInstanceTag(i, uint32_t(i + 1));
  parent->attachChild(mx);
  return mx;
}

// Archive and mask must both match. Nodes 1 and 2 of the grass merge to 2 + 3 = 5 instances; the
// stone differs by archive and grass 3 by its mask.
TEST_F(ProxyPasses, SiblingsOfOneArchiveAndMaskMerge) {
  grass(scene.get(), "MX-grass.ar/1", 2);
  grass(scene.get(), "MX-stone.ar/1", 1);
  grass(scene.get(), "MX-grass.ar/2", 3);
  grass(scene.get(), "MX-grass.ar/3", 1, 4);
  // The reference held here is what keeps this node out of the merge, although its archive and
  // mask match the first one: somebody else still uses it.
  eRefPtr<eMultiTransform> shared(grass(scene.get(), "MX-grass.ar/4", 1));
  testing::internal::CaptureStdout();
  combineMultiTransforms(scene.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CombineMultiTransforms: 1 collapsed\n");
  EXPECT_EQ(childNames(scene.get()), "MX-grass.ar/1 MX-stone.ar/1 MX-grass.ar/3 MX-grass.ar/4");
  auto* merged = static_cast<eMultiTransform*>(scene->child(0));
  ASSERT_EQ(merged->instanceCount(), 5);
  // Instances 0 and 1 are the first node's own with tags 1 and 2, so index 2 is the first one
  // taken over, with its tag 1 intact.
  EXPECT_EQ(eMultiTransform::instanceTag(merged->instance(2)), 1u) << "the second node's instances follow";
}

// Four parents, each with a different outcome. A plain transform that holds nothing else
// dissolves, a group named as a "VS-" layer stays whole, so does a transform whose alpha was
// changed, and a group with other children gives up only some of its instanced nodes.
TEST_F(ProxyPasses, MultiTransformsLeavePlainGroupsForTheirParent) {
  auto* moved = new eTransform("moved", scene.get());
  moved->setPosition(ePoint3{100, 0, 0});
  grass(moved, "MX-grass.ar/1", 1);
  auto* kept = new eGroup("VS-layer", scene.get());
  grass(kept, "MX-grass.ar/2", 1);
  auto* animated = new eTransform("animated", scene.get());
  grass(animated, "MX-grass.ar/3", 1);
  animated->setAlpha(0.5f);
  auto* mixed = new eGroup("mixed", scene.get());
  new eGroup("mesh", mixed);
  grass(mixed, "MX-grass.ar/4", 1);
  grass(mixed, "MX-leaf.ar/1", 1);
  testing::internal::CaptureStdout();
  moveMultiTransformsUp(scene.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MoveMultiTransformsUp: 2 movedUp\n");
  // A lifted node goes right in front of the parent it leaves, or takes its place when that parent
  // vanishes.
  EXPECT_EQ(childNames(scene.get()), "MX-grass.ar/1 VS-layer animated MX-grass.ar/4 mixed");
  EXPECT_FLOAT_EQ(static_cast<eMultiTransform*>(scene->child(0))->instance(0).at(3, 0), 100)
      << "the transform is baked into the instances";
  // The tag is stored inside the instance matrix, so baking the parent's transform into that
  // matrix must leave it as it was.
  EXPECT_EQ(eMultiTransform::instanceTag(static_cast<eMultiTransform*>(scene->child(0))->instance(0)), 1u);
  EXPECT_EQ(childNames(mixed), "mesh MX-leaf.ar/1") << "only what the parent already holds an archive of";
}
}  // namespace
