/*
 * Checks how node trees become models and how those models are shared, skinned, morphed and saved.
 * Most tests build a small tree with the helpers of ModelTestUtil.h, flatten it with buildModel
 * and look up its xforms and meshes by name; the file tests first save actor scenes and then let
 * eModelSetArray load them as the variants of one set. An actor reaches its model through a model
 * cache, which takes part in cloning, drawing and model switches. Model sets live in a global list
 * that has to be cleared after use, and a skin bound to its own ancestor must let its bones go
 * before the tree can be freed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTestUtil.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelProxy.h"
#include "engine/model/ModelSet.h"
#include "engine/render/DrawContext.h"
#include "engine/gadgets/Anim.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/model/BoneCtrl.h"
#include "engine/model/Morph.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/SpatialEmiters.h"
#include "core/ArchiveBytes.h"

namespace {

// Lists the names in index order, so a comparison checks both which xforms were kept and where
// they stand.
std::vector<std::string> xformNames(const eModel& m) {
  std::vector<std::string> names;
  for (int i = 0; i < m.xformCount(); ++i) names.push_back(m.xformName(i).c_str());
  return names;
}

TEST(ModelBuild, KeepsTransformsThatMeshesBonesOrPlusNamesNeedWithTheirParents) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  eTransform* a = addTransform(root.get(), "a");
  addQuad(a, "rigid");
  eTransform* b = addTransform(root.get(), "b");
  eTransform* c = addTransform(b, "c");
  addTransform(root.get(), "unused");
  eTransform* d = addTransform(root.get(), "d");
  addTransform(d, "+keep");
  // The mesh hangs from the root while its bone lies under b, so skin and bone do not hold each
  // other's ancestors and no release is needed here.
  skinToOneBone(addQuad(root.get(), "skinned"), c);

  eRefPtr<eModel> m = buildModel(root.get());
  EXPECT_EQ(xformNames(*m), (std::vector<std::string>{"root", "a", "b", "c", "d", "+keep"}));
  // Only the first entry names std::pair; the list's element type is deduced from it and the
  // others can be plain braces.
  for (auto [child, parent] : {std::pair{"a", "root"}, {"b", "root"}, {"c", "b"}, {"d", "root"}, {"+keep", "d"}})
    EXPECT_EQ(m->xformName(m->xform(m->findXform(child)).parent), eString(parent)) << child;
  ASSERT_EQ(m->meshCount(), 2);
  EXPECT_EQ(m->mesh(m->findMesh("rigid")).xform, m->findXform("a"));
  const eModel::Mesh& skinned = m->mesh(m->findMesh("skinned"));
  ASSERT_TRUE(skinned.skin);
  // A skinned mesh is placed by its bones, so its own xform is the root's index 0, where the rigid
  // mesh follows a.
  EXPECT_EQ(skinned.xform, 0);
  EXPECT_EQ(skinned.skin->modelBones()[0].xform, m->findXform("c"));
  EXPECT_EQ(m->shadowMeshIndex(), -1);
  EXPECT_EQ(m->xform(m->findXform("+keep")).lodBits, eModel::LOD_ANY_SHOWN) << "evaluated whatever is shown";
}

TEST(ModelBuild, OpaqueMeshesComeFirstAndAControllerlessTransformKeepsItsLocalSRP) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  eRefPtr<eMaterial> blend = new eMaterial;
  blend->setFlags(uint8_t(eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
  // The blended quad is added first, so the order checked below can only come from the sorting.
  addQuad(root.get(), "glass")->setMaterial(blend.get());
  addQuad(addTransform(root.get(), "t", {1, 2, 3}), "solid");
  eRefPtr<eModel> m = buildModel(root.get());
  EXPECT_EQ(m->meshName(0), eString("solid"));
  EXPECT_EQ(m->meshName(1), eString("glass"));
  EXPECT_EQ(m->opaqueMeshCount(), 1);
  EXPECT_EQ(m->blendedMeshCount(), 1);
  // The transform has no controller of its own, yet srpCtrl must be set and give back its position
  // (1, 2, 3) at any time asked for; y is 2.
  eSRP srp = m->xform(m->findXform("t")).srpCtrl->evaluate(0);
  EXPECT_FLOAT_EQ(srp.pos.y, 2);
}

TEST(ModelBuild, LevelOfDetailBitsFollowTagsNodeReferencesAndTheShadow) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  addQuad(root.get(), "body / skin");
  eTransform* headBone = addTransform(root.get(), "headBone");
  addQuad(headBone, "head / skin");
  addQuad(root.get(), "hat_low / felt");
  addQuad(root.get(), "hat_high / felt");
  addQuad(root.get(), "Quib-shadow");
  // Blanks around an item and one comma at the end are accepted; an empty item between two commas
  // is an error, as ModelLimits shows.
  eRefPtr<Script> script = scriptWithNodeRefs({" head / skin , hat_low / felt,", "headBone"});
  eRefPtr<eModel> m = buildModel(root.get(), "m", script.get());
  struct Case {
    const char* mesh;
    uint16_t bits;
  };
  // The first reference gives 0x0002 and the second 0x0004. The head quad is named by the first
  // and lies under headBone, named by the second, so it has both. hat_low adds 0x2000 for its tag,
  // hat_high has 0x4000 and the shadow 0x8000; a mesh with no tag or reference gets 0x0001.
  for (const Case& c :
       {Case{"body / skin", 0x0001}, Case{"head / skin", 0x0002 | 0x0004}, Case{"hat_low / felt", 0x2000 | 0x0002},
        Case{"hat_high / felt", 0x4000}, Case{"Quib-shadow", 0x8000}})
    EXPECT_EQ(m->mesh(m->findMesh(c.mesh)).lodBits, c.bits) << c.mesh;
  EXPECT_EQ(m->shadowMeshIndex(), m->findMesh("Quib-shadow"));
  EXPECT_EQ(m->xform(m->findXform("headBone")).lodBits, 0x0006);
  // An xform carries the bits of the meshes below it, so that it is evaluated whenever one of them
  // is shown. The root therefore joins them all, while headBone has just the 0x0006 of the head.
  EXPECT_EQ(m->xform(0).lodBits, 0x0001 | 0x0002 | 0x0004 | 0x2000 | 0x4000 | 0x8000);
}

TEST(ModelBuild, PrintsTheXformTreeAndTheMeshes) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  eTransform* arm = addTransform(root.get(), "arm");
  // An alpha other than 1 gives the xform an alpha controller, which is what the printed tree
  // notes beside arm.
  arm->setAlpha(0.5f);
  addQuad(addTransform(arm, "hand"), "glove");
  addQuad(root.get(), "body");
  std::ostringstream text;
  buildModel(root.get())->print(text);
  const std::string rule = "// ----------------------------------------------------------------------------\n";
  EXPECT_EQ(
      text.str(),
      rule + "\nmodel 'm': 3 xforms\n\nroot\n  arm alphaCtrl\n    hand\n\nmodel 'm': 2 meshes\nglove\nbody\n" + rule);
}

TEST(ModelBuild, ACloneOfAModelActorGetsItsOwnCache) {
  // Building sets and instances prints to stdout; the capture keeps that out of the test log.
  testing::internal::CaptureStdout();
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  addQuad(addTransform(root.get(), "a"), "q");
  eRefPtr<eModelSet> set = new eModelSet;
  set->addModel(buildModel(root.get()).get());
  eRefPtr<Actor> actor(set->createInstance());
  // Changes the quality mask before the copy is made, so the check below shows that the setting
  // travels with the clone.
  getModelCache(actor.get())->setHighQualityLodBit(0);
  testing::internal::GetCapturedStdout();
  Cloner cloner;
  eRefPtr<Actor> copy(cloner.cloneAs(actor.get()));
  eModelCache* original = getModelCache(actor.get());
  eModelCache* cache = getModelCache(copy.get());
  ASSERT_NE(cache, nullptr);
  EXPECT_NE(cache, original);
  EXPECT_EQ(cache->model(), original->model());
  EXPECT_EQ(cache->capacity(), original->capacity());
  EXPECT_EQ(cache->qualityMask(), eModelCache::QUALITY_LOW);
  // The clone shares the model but not the evaluated matrices: a stamp of -1 means that nothing
  // has been evaluated in it yet.
  EXPECT_EQ(cache->stamp(), -1);
  EXPECT_EQ(cache->actor(), copy.get());
}

// Evaluated outside the actor's transform, as a shadow does for an actor that was not drawn, the model stands
// where its actor stands.
TEST(ModelBuild, AnUpdateWithTheActorEvaluatesTheModelAtTheActorsPlace) {
  testing::internal::CaptureStdout();
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  addQuad(addTransform(root.get(), "a"), "q");
  eRefPtr<eModelSet> set = new eModelSet;
  set->addModel(buildModel(root.get()).get());
  eRefPtr<Actor> actor(set->createInstance());
  testing::internal::GetCapturedStdout();
  // The actor is moved but never drawn, so the cache can get this place only from the actor
  // itself.
  actor->setPositionXYZ(100, 20, -5);
  eDrawContext ctx;
  ctx.frameNumber = 1;
  eModelCache* cache = getModelCache(actor.get());
  cache->updateWithActor(ctx);
  EXPECT_TRUE(cache->isCurrent(ctx));
  // Row 3 of a matrix holds the translation.
  EXPECT_FLOAT_EQ(cache->matrix(0).at(3, 0), 100);
  EXPECT_FLOAT_EQ(cache->matrix(0).at(3, 1), 20);
  EXPECT_FLOAT_EQ(cache->matrix(0).at(3, 2), -5);
  EXPECT_FLOAT_EQ(ctx.matrixStack.top().matrix.at(3, 0), 0) << "the stack is left as it was";
}

// ---- limits and faults, with their texts ----

eRefPtr<ePivot> chainOfTransforms(int n) {
  // The root counts as one of the n, so n = 1 is a bare pivot and n = 513 adds t1 to t512, each
  // under the one before.
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  eGroup* parent = root.get();
  for (int i = 1; i < n; ++i) parent = addTransform(parent, eString::format("t%i", i).c_str());
  return root;
}

TEST(ModelLimits, RefuseWithTheirTexts) {
  // One refusal: a label for the failure output, the code that must fail, and the whole text it
  // must fail with.
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"513 transforms", [] { buildModel(chainOfTransforms(513).get(), "big"); },
       "big: Too many xforms. max: 512, got: 513."},
      {"13 node references",
       [] {
         // No mesh or transform of this model is called a, so the count has to be refused before
         // the names are looked up.
         eRefPtr<Script> s = scriptWithNodeRefs({"a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a", "a"});
         buildModel(chainOfTransforms(1).get(), "m", s.get());
       },
       "Too many modelNodeRefs, max: 12, got: 13."},
      {"empty node reference item",
       [] {
         eRefPtr<ePivot> root = chainOfTransforms(1);
         addQuad(root.get(), "head");
         // The two commas enclose an empty item, which is looked up like a name and appears as ''
         // in the text.
         eRefPtr<Script> s = scriptWithNodeRefs({"head,,head"});
         buildModel(root.get(), "m", s.get());
       },
       "Mesh '' not found in model 'm'."},
      {"modifier that is no skin",
       [] {
         eRefPtr<ePivot> root = chainOfTransforms(1);
         addQuad(root.get(), "q")->setModifier(new eMorpherMod);
         buildModel(root.get());
       },
       "m: unsupported modifier 'eMorpherMod'."},
      {"65 bones",
       [] {
         eRefPtr<ePivot> root = chainOfTransforms(1);
         eTriMesh* q = addQuad(root.get(), "skin");
         // The bone is the mesh's own ancestor, so mesh and root would keep each other alive.
         // Declared after root, this guard is destroyed first, also when the fatal error unwinds
         // the lambda.
         BonesReleasedAtEnd skin{skinToOneBone(q, root.get())};
         // skinToOneBone has added the first bone, so 64 more make 65.
         for (int i = 1; i < 65; ++i) skin.skin->addBone(root.get(), eMatrix4::identity());
         buildModel(root.get());
       },
       "m: Too many bones in mesh 'skin'. max: 64, got: 65."},
      {"bone index past the bones",
       [] {
         eRefPtr<ePivot> root = chainOfTransforms(1);
         eTriMesh* q = addQuad(root.get(), "skin");
         // The skin has just one bone; the record of vertex 2 is then pointed at bone 64, which
         // has to be found by checking the records against the bone count.
         BonesReleasedAtEnd skin{skinToOneBone(q, root.get())};
         (*q->geoSet()->skinVertices())[2].bones[0] = 64;
         buildModel(root.get());
       },
       "m: bad skin in mesh 'skin': vertex 2 uses bone 64 of 1."},
      {"morph target shorter than its set",
       [] {
         eRefPtr<ePivot> root = chainOfTransforms(1);
         eTriMesh* q = addQuad(root.get(), "skin");
         ePhyTriMesh* skin = skinToOneBone(q, root.get());
         BonesReleasedAtEnd release{skin};
         eRefPtr<eMorpherMod> morpher = new eMorpherMod;
         morpher->addTarget(new eMorpherTarget(new e3fXArray(4), new e3fXArray(4)));
         // The quad has 4 vertices. The first target fits; this one has 2 positions, though its
         // normals are 4, and it is reported by its index 1.
         morpher->addTarget(new eMorpherTarget(new e3fXArray(2), new e3fXArray(4)));
         skin->setChained(morpher.get());
         buildModel(root.get());
       },
       "m: morph target 1 of mesh 'skin' has 2 vertices for 4."},
      {"21 virtual xforms",
       [] {
         eRefPtr<eModel> m = buildModel(chainOfTransforms(1).get());
         // Allocating alone does not occupy a slot, so each one is also set. The slots 0 to 19 are
         // filled this way and the call for i = 20 is refused.
         for (int i = 0; i < 21; ++i) m->setVirtualXformSlot(m->allocVirtualXformSlot("x", i), i);
       },
       "m/x: Too many virtual xforms. (max 20)"},
      {"missing xform", [] { buildModel(chainOfTransforms(1).get())->getXform("zz"); }, "no 'zz' xform in model 'm'."},
      {"models string without a model",
       [] {
         eRefPtr<Script> s = scriptWithNodeRefs({});
         eModelSet set;
         // A string of blanks names no model. The text quotes it unchanged, after the class name
         // Cls that scriptWithNodeRefs sets.
         set.parse("  ", s.get());
       },
       "Cls: Invalid <misc.models = \"  \">."},
      {"model file missing",
       [] {
         TestFiles files;
         eModelSet set;
         // Parsing takes a null script too; the error then starts with the actor's name and has no
         // class name.
         set.parse("ghost", nullptr);
       },
       "ghost: actor not found"},
      {"model name with another character",
       [] {
         TestFiles files;
         eModelSet set;
         // The minus sign is not part of a model name, so the name read is empty and the text
         // starts at the colon.
         set.parse("-x", nullptr);
       },
       ": actor not found"},
  };
  // The fatal errors and the set building print on both streams. The captures are ended only after
  // the loop, as gtest allows one capture of a stream at a time.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(fatalMessageOf(c.run), c.message) << c.what;
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // 512 is the last count accepted. The limit is applied to the transforms of the tree, not to
  // those kept: here only the root remains, as nothing needs the others.
  EXPECT_EQ(buildModel(chainOfTransforms(512).get())->xformCount(), 1);
}

TEST(ModelLimits, VirtualSlotsAreReusedPerXformAndTakenFromTheBottom) {
  eRefPtr<eModel> m = buildModel(chainOfTransforms(1).get());
  int first = m->allocVirtualXformSlot("a", 7);
  // Marks slot 0 as taken by xform 7; without it the next call would find the slot still free and
  // return 0 again.
  m->setVirtualXformSlot(first, 7);
  int second = m->allocVirtualXformSlot("b", 3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The same xform gets its slot back instead of a third one.
  EXPECT_EQ(m->allocVirtualXformSlot("a", 7), first);
}

TEST(ModelLimits, VariantsThatDisagreeOnASlotAreRefused) {
  // Only the address of the operation is registered here; it is never applied to a matrix.
  struct NoOp : eXformOp {
    void apply(eMatrix4&) override {}
  };
  // Builds the same tree under another model name, so the two variants differ only in what the
  // test changes in B by hand.
  auto variant = [](const char* name) {
    eRefPtr<ePivot> root = chainOfTransforms(1);
    addTransform(root.get(), "+other");
    addTransform(root.get(), "+x");
    return buildModel(root.get(), name);
  };
  eRefPtr<eModelSet> set = new eModelSet;
  set->addModel(variant("A").get());
  set->addModel(variant("B").get());
  theModelSets.append(set);
  eRefPtr<Actor> actor(set->createInstance());
  eModelCache* cache = getModelCache(actor.get());
  eModel* b = set->model(1);
  // A registration must end in the same slot in each variant, since the cache uses one number for
  // them all. A gives the operation slot 0, while B already claims 2 for +x.
  b->xform(b->findXform("+x")).opSlot = 2;
  // Slot 0 of B now belongs to +other, so +x gets slot 1 there but 0 in A.
  b->setVirtualXformSlot(0, b->findXform("+other"));
  NoOp op;
  testing::internal::CaptureStderr();
  EXPECT_EQ(fatalMessageOf([&] { cache->registerXformOp(&op, "+x"); }),
            "B/+x: invalid xform op initialization. i=1, prevOp=0, currOp=2");
  EXPECT_EQ(fatalMessageOf([&] { cache->registerVirtualXform("+x"); }),
            "B/+x: invalid virtual xform initialization. i=1, prevSlot=0, currSlot=1");
  testing::internal::GetCapturedStderr();
  // The set was appended to the global list by hand and would be found by later tests.
  eModelSetArray::clear();
}

// ---- model sets from files ----

class ModelSetFiles : public testing::Test {
 protected:
  // The two variants share the track run but at different places: second in a, first in b. Each
  // also has a track that the other lacks.
  void SetUp() override {
    writeModel("a", {"walk", "run"});
    writeModel("b", {"run", "jump"});
  }
  // The list of loaded sets is global; emptied here, the next test reads its own files again.
  void TearDown() override { eModelSetArray::clear(); }

  // An actor scene with one quad and the named tracks; with sounds, an emitter whose sound of each track plays a
  // sample named after the track.
  void writeModel(const char* name, std::initializer_list<const char*> tracks, bool sounds = false) {
    eRefPtr<eScene> scene = new eScene;
    auto* actor = new Actor(name, scene.get());
    addQuad(actor, "q");
    // The node is passed on only when sounds are asked for, and the scene then holds it through
    // the actor.
    auto* emitter = sounds ? new eSndEmiterOmni(1, 2) : nullptr;
    if (emitter) actor->attachChild(emitter);
    for (const char* t : tracks) {
      actor->anim().addTrack(new eTrack(t, 0, 10, 0));
      if (!emitter) continue;
      eSoundKey key;
      key.sampleName = t;
      eRefPtr<eSoundCtrl> sound = new eSoundCtrl;
      sound->addKey(key);
      // Sound i of the emitter belongs to track i of the actor, so the two lists are filled in the
      // same order and a track without a sound would shift the rest.
      emitter->tracks().append(sound);
    }
    // saveArchive takes a path inside the game directory, and the folder has to exist before it
    // writes.
    std::filesystem::create_directories(files.gameDirectory() / "actors");
    saveArchive(("actors/" + std::string(name) + ".ar").c_str(), scene.get(), Archive::SCENE_VERSION);
  }

  // Built before SetUp runs, so the game directory is in place when writeModel saves the first
  // actor.
  TestFiles files;
};

TEST_F(ModelSetFiles, ActorsTakeTheModelsInTurnAndTracksFollowTheFirstModel) {
  testing::internal::CaptureStdout();
  eRefPtr<Actor> actors[3];
  // The actors take the places of the string in turn: a, b, a. The repeated a is one model used at
  // two places, so the set has 2 models and not 3.
  for (eRefPtr<Actor>& actor : actors) actor = eModelSetArray::instantiate("a b a", nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("misc.models: '"), std::string::npos);
  EXPECT_EQ(theModelSets.count(), 1);
  // A set is found by the whole string it was made from, which is why three instances leave one
  // set in the list.
  eModelSet* set = eModelSetArray::findModelSet("a b a");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->modelCount(), 2);
  EXPECT_EQ(set->instanceCounter(), 3);
  EXPECT_EQ(getModelCache(actors[0].get())->model()->name(), eString("a"));
  EXPECT_EQ(getModelCache(actors[1].get())->model()->name(), eString("b"));
  EXPECT_EQ(getModelCache(actors[2].get())->model()->name(), eString("a"));
  const eModel* b = set->findModel("b");
  // The variant's tracks are rearranged to the first model's order, walk then run. b has no walk
  // and its jump is dropped, so a track index means the same animation in either model.
  ASSERT_EQ(b->tracks().count(), 2);
  EXPECT_EQ(b->tracks()[0]->name, eString()) << "b lacks walk: the empty track";
  EXPECT_EQ(b->tracks()[0]->end, 0);
  EXPECT_EQ(b->tracks()[0]->loopType, 2);
  EXPECT_EQ(b->tracks()[1].get(), set->model(0)->tracks()[1].get()) << "run is the first model's run";
  EXPECT_EQ(actors[1]->anim().trackCount(), 2);
  // The second actor shows b, but its controller still comes from the first model of the set.
  EXPECT_EQ(actors[1]->getCtrl(), set->model(0)->xform(0).srpCtrl.get());
  // createInstance appends the proxy that draws the model as the actor's last child.
  eNode* proxy = actors[0]->child(actors[0]->childCount() - 1);
  ASSERT_TRUE(proxy->isKindOf<eModelProxy>());
  EXPECT_EQ(proxy->flags() & eModelProxy::PROXY_DRAW_PASSES, eModelProxy::PROXY_DRAW_PASSES);
}

TEST_F(ModelSetFiles, TheTracksAModelLacksShareOneEmptyTrack) {
  writeModel("c", {"jump"});
  testing::internal::CaptureStdout();
  eRefPtr<Actor> first = eModelSetArray::instantiate("a c", nullptr);
  eRefPtr<Actor> second = eModelSetArray::instantiate("a c", nullptr);
  testing::internal::GetCapturedStdout();
  const eModel* c = eModelSetArray::findModelSet("a c")->findModel("c");
  ASSERT_EQ(c->tracks().count(), 2);
  // c has neither walk nor run, and both places hold the same object, not two equal ones.
  EXPECT_EQ(c->tracks()[0].get(), c->tracks()[1].get());
  EXPECT_EQ(c->tracks()[0]->name, eString());
}

TEST_F(ModelSetFiles, TheSoundsOfAVariantFollowItsSortedTracks) {
  // The file has run before walk, the reverse of a, so tracks and sounds must be moved together;
  // the sample names tell which sound ended up where.
  writeModel("d", {"run", "walk"}, true);
  testing::internal::CaptureStdout();
  eRefPtr<Actor> first = eModelSetArray::instantiate("a d", nullptr);
  eRefPtr<Actor> second = eModelSetArray::instantiate("a d", nullptr);
  testing::internal::GetCapturedStdout();
  const eModel* d = eModelSetArray::findModelSet("a d")->findModel("d");
  // The emitter is held as a general node, so its kind is checked before the cast.
  ASSERT_TRUE(d->soundEmitter() && d->soundEmitter()->isKindOf<eSndEmiter>());
  auto* emitter = static_cast<eSndEmiter*>(d->soundEmitter());
  ASSERT_EQ(emitter->tracks().count(), 2);
  EXPECT_EQ(emitter->tracks()[0]->keys()[0].sampleName, eString("walk"));
  EXPECT_EQ(emitter->tracks()[1]->keys()[0].sampleName, eString("run"));
}

TEST_F(ModelSetFiles, SetModelByNameSwitchesVariantsOrWarns) {
  testing::internal::CaptureStdout();
  eRefPtr<Actor> actor = eModelSetArray::instantiate("a b", nullptr);
  auto* proxy = static_cast<eModelProxy*>(actor->child(actor->childCount() - 1));
  proxy->setModelByName("b");
  EXPECT_EQ(proxy->cache()->model()->name(), eString("b"));
  // An unknown name prints a warning and leaves the current model in place.
  proxy->setModelByName("zz");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(proxy->cache()->model()->name(), eString("b"));
  EXPECT_NE(out.find("WARNING: model zz not found.\n"), std::string::npos);
  // An index past the end wraps around: 2 modulo 2 models is 0, which is a.
  proxy->cache()->selectModel(2);
  EXPECT_EQ(proxy->cache()->model()->name(), eString("a"));
}

TEST_F(ModelSetFiles, RemapObjectsReplacesMeshMaterials) {
  testing::internal::CaptureStdout();
  eRefPtr<Actor> actor(eModelSetArray::instantiate("a", nullptr));
  testing::internal::GetCapturedStdout();
  // Returns the same material whatever it is given, so a remapped mesh is known by its pointer.
  struct Replace : eMaterialProcessor {
    eRefPtr<eMaterial> replacement = new eMaterial;
    eMaterial* process(eMaterial*) override { return replacement.get(); }
  } mapper;
  eModel* a = theModelSets[0]->model(0);
  // Gives the mesh a material that certainly differs from the replacement.
  a->mesh(0).material = new eMaterial;
  eModelSetArray::remapObjects(mapper);
  EXPECT_EQ(a->mesh(0).material.get(), mapper.replacement.get());
}

// ---- skinning ----

TEST(Skinning, WeightsApplyToEveryBoneAndArraysKeepTheirW) {
  struct Case {
    const char* what;
    ePhyVertex record;
    ePoint3 position;
    ePoint3 normal;
  };
  // Bone 0 moves by (10, 0, 0); bone 1 turns a quarter about z.
  eMatrix4 bones[2] = {eMatrix4::identity(), eMatrix4::identity()};
  bones[0].at(3, 0) = 10;
  // With this sign x turns to y and y to −x, as the second case shows: (2, 0, 0) becomes (0, 2,
  // 0).
  bones[1].setAxisAngle({0, 0, 1}, -1.5707964f);
  // Weights are not normalized: half of bone 0 alone gives 0.5 × (2 + 10) = 6. Half of each bone
  // gives 0.5 × (12, 0) + 0.5 × (0, 2) = (6, 1), and for the normal 0.5 × (0, 1) + 0.5 × (−1, 0) =
  // (−0.5, 0.5).
  const Case cases[] = {
      {"one bone at weight 0.5", {{0, 0, 0}, 1, {0.5f, 0, 0}}, {6, 0, 0}, {0, 0.5f, 0}},
      {"one bone at weight 1", {{1, 0, 0}, 1, {1, 0, 0}}, {0, 2, 0}, {-1, 0, 0}},
      {"two bones half each", {{0, 1, 0}, 2, {0.5f, 0.5f, 0}}, {6, 1, 0}, {-0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    eRefPtr<eGeoSet> set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
    set->setNumVertices(1);
    (*set->positions())[0] = {2, 0, 0, 1};
    (*set->normals())[0] = {0, 1, 0, 0};
    auto* records = new eGeoArray<ePhyVertex>(1);
    (*records)[0] = c.record;
    set->setSkinVertices(records);
    // Counts the records by their number of bones, so it has to follow setSkinVertices and be
    // repeated if the records change.
    set->countSkinVerticesPerBoneCount();
    ePhyTriMesh skin;
    skin.skin(set.get(), bones);
    const ePoint4& p = (*set->positions())[0];
    const ePoint4& n = (*set->normals())[0];
    EXPECT_NEAR(p.x, c.position.x, 1e-5) << c.what;
    EXPECT_NEAR(p.y, c.position.y, 1e-5) << c.what;
    EXPECT_NEAR(n.x, c.normal.x, 1e-5) << c.what;
    EXPECT_NEAR(n.y, c.normal.y, 1e-5) << c.what;
    // The translation and the weights must not reach w: it stays 1 for a position and 0 for a
    // normal, even at weight 0.5.
    EXPECT_EQ(p.w, 1) << c.what;
    EXPECT_EQ(n.w, 0) << c.what;
  }
}

TEST(Skinning, AChainedMorpherIsSkinnedFromTheMorphedShapeAndPlainSkinsFromTheBindPose) {
  eRefPtr<ePivot> root = chainOfTransforms(1);
  eTriMesh* q = addQuad(root.get(), "skin");
  ePhyTriMesh* skin = skinToOneBone(q, root.get());
  BonesReleasedAtEnd release{skin};
  eGeoSet* set = q->geoSet();
  ASSERT_TRUE(set->skinSourcePositions());
  // The scene code reaches the skin through this hook, which may be unset; the assert stops the
  // test before a null call.
  ASSERT_TRUE(theSceneActionHooks.skinningBoneCount);
  EXPECT_EQ(theSceneActionHooks.skinningBoneCount(skin), 1);
  eMatrix4 shift = eMatrix4::identity();
  shift.at(3, 2) = 5;
  skin->skin(set, &shift);
  // Skinning writes into the arrays that are drawn. If it also read from them, the second call
  // would give 10.
  skin->skin(set, &shift);
  EXPECT_FLOAT_EQ((*set->positions())[0].z, 5) << "a second skinning starts again from the bind pose";

  // A morpher rewrites the current arrays before the skin runs, so with one chained they are the
  // source: the 5 left by the calls above becomes 5 + 5 = 10.
  skin->setChained(new eMorpherMod);
  skin->skin(set, &shift);
  EXPECT_FLOAT_EQ((*set->positions())[0].z, 10) << "with a chained modifier the current arrays are the source";
}

// The skinning step as it was written first, one float at a time: the vectorised step must give the same bits.
void scalarSkin(const eGeoSet& set, const ePoint4* srcP, const ePoint4* srcN, const eMatrix4* m, ePoint4* dstP,
                ePoint4* dstN) {
  for (int32_t v = 0; v < set.vertexCount(); ++v) {
    const ePhyVertex& r = (*set.skinVertices())[v];
    // The blended matrix without its constant column: each row of four holds three rotation terms
    // for x, y or z, and a[3], a[7] and a[11] hold the translation, taken from elements 12 to 14.
    float a[12];
    const float* first = m[r.bones[0]].m;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) a[4 * k + j] = r.weights[0] * first[4 * k + j];
    a[3] = r.weights[0] * first[12], a[7] = r.weights[0] * first[13], a[11] = r.weights[0] * first[14];
    // The first bone is assigned and the others are added in record order. Float sums depend on
    // their order, so another order could change the last bits. A record needs at least one bone,
    // as bones[0] is read without a check.
    for (int b = 1; b < r.boneCount; ++b) {
      const float* n = m[r.bones[b]].m;
      float w = r.weights[b];
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) a[4 * k + j] += w * n[4 * k + j];
      a[3] += w * n[12], a[7] += w * n[13], a[11] += w * n[14];
    }
    // The source w is left out: the results below get 1 for a position and 0 for a normal.
    const ePoint4 p = srcP[v], q = srcN[v];
    dstP[v] = {p.x * a[0] + p.y * a[4] + p.z * a[8] + a[3], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[7],
               p.x * a[2] + p.y * a[6] + p.z * a[10] + a[11], 1};
    dstN[v] = {q.x * a[0] + q.y * a[4] + q.z * a[8], q.x * a[1] + q.y * a[5] + q.z * a[9],
               q.x * a[2] + q.y * a[6] + q.z * a[10], 0};
  }
}

TEST(Skinning, RandomSkinsComeOutBitForBitAsTheScalarStep) {
  // The fixed seed repeats the same skins on every run, so a failing round can be run again.
  std::mt19937 random(11);
  // Weights may be negative or above 1 and need not add up to 1; the comparison holds for such
  // records too.
  std::uniform_real_distribution<float> coord(-50, 50), weight(-0.5f, 1.5f);
  std::uniform_int_distribution<int> bone(0, MAX_SKIN_BONES - 1), group(0, 40);
  eMatrix4 bones[MAX_SKIN_BONES];
  for (eMatrix4& m : bones)
    for (float& f : m.m) f = coord(random) / 50;
  for (int round = 0; round < 20; ++round) {
    // Any of the three groups can be empty, which exercises the borders between them.
    const int counts[3] = {group(random), group(random), group(random)};
    const int n = counts[0] + counts[1] + counts[2];
    eRefPtr<eGeoSet> set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
    set->setNumVertices(n);
    auto* records = new eGeoArray<ePhyVertex>(n);
    for (int v = 0; v < n; ++v) {
      // The records are sorted by bone count, as the counts per group describe them. With counts
      // 3, 0 and 5, vertices 0 to 2 have one bone and 3 to 7 have three.
      uint8_t boneCount = uint8_t(v < counts[0] ? 1 : v < counts[0] + counts[1] ? 2 : 3);
      (*records)[v] = ePhyVertex{{uint8_t(bone(random)), uint8_t(bone(random)), uint8_t(bone(random))},
                                 boneCount, {weight(random), weight(random), weight(random)}};
      (*set->positions())[v] = {coord(random), coord(random), coord(random), coord(random)};
      (*set->normals())[v] = {coord(random), coord(random), coord(random), coord(random)};
    }
    set->setSkinVertices(records);
    set->countSkinVerticesPerBoneCount();
    // One element more than needed, so that data() points at storage even when a round has no
    // vertices.
    std::vector<ePoint4> wantP(size_t(n) + 1), wantN(size_t(n) + 1);
    // This has to run before skin, which overwrites the positions and normals it reads from.
    scalarSkin(*set, set->positions()->data(), set->normals()->data(), bones, wantP.data(), wantN.data());
    ePhyTriMesh skin;
    skin.skin(set.get(), bones);
    // Compares bits and not values: unlike ==, it tells 0 from −0.
    ASSERT_EQ(std::memcmp(set->positions()->data(), wantP.data(), sizeof(ePoint4) * size_t(n)), 0) << round;
    ASSERT_EQ(std::memcmp(set->normals()->data(), wantN.data(), sizeof(ePoint4) * size_t(n)), 0) << round;
  }
}

// ---- morphing ----

// A new array, uncounted until held.
e3fXArray* pointsAlongX(std::initializer_list<float> xs) {
  // The array is returned with no owner, so the caller must put it in an eRefPtr or hand it to an
  // object that holds it.
  auto* a = new e3fXArray(int32_t(xs.size()));
  int i = 0;
  for (float x : xs) (*a)[i++] = {x, 0, 0, 1};
  return a;
}

TEST(Morphing, BlendCopiesAtTheEndsAndInterpolatesBetween) {
  eRefPtr<e3fXArray> a(pointsAlongX({0, 4}));
  eRefPtr<e3fXArray> b(pointsAlongX({8, 8}));
  // At 0.25 the values are 0 + 0.25 × 8 = 2 and 4 + 0.25 × 4 = 5. At 0 and 1 the result is one of
  // the sources.
  for (auto [w, first, second] : {std::tuple{0.0f, 0.0f, 4.0f}, {1.0f, 8.0f, 8.0f}, {0.25f, 2.0f, 5.0f}}) {
    eRefPtr<e3fXArray> out = new e3fXArray(2);
    blendVertexArrays(out.get(), a.get(), b.get(), w, 2);
    EXPECT_FLOAT_EQ((*out)[0].x, first) << w;
    EXPECT_FLOAT_EQ((*out)[1].x, second) << w;
  }
}

TEST(Morphing, TargetsSharedByClonesFollowEachMeshDeindexedOnce) {
  auto makeMesh = [](eMorpherMod* morpher) {
    eRefPtr<eGeoSet> set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
    set->setNumVertices(3);
    set->setIndexArray(new eGeoArray<uint16_t>(3));
    // The indices are 1, 2, 0, so a deindexed target with x values 0, 1, 2 must read 1, 2, 0.
    for (int i = 0; i < 3; ++i) (*set->indices())[i] = uint16_t((i + 1) % 3);
    eRefPtr<eTriMesh> mesh = createTriMeshNode(nullptr, "face", set.get());
    mesh->setModifier(morpher);
    return mesh;
  };
  eRefPtr<eMorpherMod> first = new eMorpherMod;
  first->addTarget(new eMorpherTarget(pointsAlongX({0, 1, 2}), pointsAlongX({0, 1, 2})));
  Cloner cloner;
  eRefPtr<eMorpherMod> second = cloner.cloneAs(first.get());
  // The clone shares the target objects, so deindexing the two meshes reaches the same target
  // twice.
  ASSERT_EQ(second->targets()[0].get(), first->targets()[0].get());
  eRefPtr<eTriMesh> a = makeMesh(first.get());
  eRefPtr<eTriMesh> b = makeMesh(second.get());
  a->deindex();
  b->deindex();
  for (eMorpherMod* m : {first.get(), second.get()}) {
    const e3fXArray* p = m->targets()[0]->positions();
    // Reordering the shared target a second time would give 2, 0, 1.
    EXPECT_EQ(std::vector<float>({(*p)[0].x, (*p)[1].x, (*p)[2].x}), (std::vector<float>{1, 2, 0}));
  }
}

TEST(Morphing, ArchivesResaveToTheSameBytes) {
  eRefPtr<eMorpherMod> morpher = new eMorpherMod;
  morpher->addTarget(new eMorpherTarget(pointsAlongX({0, 1}), pointsAlongX({2, 3})));
  morpher->addTarget(new eMorpherTarget(pointsAlongX({4, 5}), pointsAlongX({6, 7})));
  std::vector<uint8_t> bytes = saveToBytes(morpher.get());
  Archive ar;
  // The archive reads from this memory, so bytes has to outlive the load.
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, Archive::SCENE_VERSION);
  eObject* loaded = nullptr;
  ar.SerializeObject(&loaded);
  ar.LoadClose();
  eRefPtr<eMorpherMod> copy(static_cast<eMorpherMod*>(loaded));
  ASSERT_EQ(copy->targets().count(), 2);
  // Compares the contents, since the loaded target is another object.
  EXPECT_TRUE(copy->targets()[1]->equals(morpher->targets()[1].get()));
  EXPECT_EQ(copy->weightCtrl(), nullptr);
  EXPECT_EQ(saveToBytes(copy.get()), bytes);
}

TEST(Morphing, AWeightControllerSharedByTwoMorphersLoadsOnceAndResavesToTheSameBytes) {
  eRefPtr<eMultiBlockIndexCtrl> weights = new eMultiBlockIndexCtrl;
  eRefPtr<eMorpherMod> first = new eMorpherMod;
  eRefPtr<eMorpherMod> second = new eMorpherMod;
  first->setWeightCtrl(weights.get());
  second->setWeightCtrl(weights.get());
  // Writes both objects into one archive, so that the second can refer to a controller already
  // written with the first. The bytes are copied out before the archive and its buffer go.
  auto save = [](eObject* a, eObject* b) {
    Archive ar;
    ar.SaveOpen(Archive::SCENE_VERSION);
    ar.SerializeObject(&a);
    ar.SerializeObject(&b);
    ar.SaveClose();
    return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
  };
  std::vector<uint8_t> bytes = save(first.get(), second.get());
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, Archive::SCENE_VERSION);
  eObject* loaded[2] = {};
  ar.SerializeObject(&loaded[0]);
  ar.SerializeObject(&loaded[1]);
  ar.LoadClose();
  eRefPtr<eMorpherMod> a(static_cast<eMorpherMod*>(loaded[0]));
  eRefPtr<eMorpherMod> b(static_cast<eMorpherMod*>(loaded[1]));
  ASSERT_NE(a->weightCtrl(), nullptr);
  // The same object and not two equal ones: the loader has to restore the sharing.
  EXPECT_EQ(a->weightCtrl(), b->weightCtrl());
  EXPECT_EQ(save(a.get(), b.get()), bytes);
}

TEST(Skinning, ASkinLoadedFromAnArchiveFlattensOntoItsBone) {
  eRefPtr<eScene> scene = new eScene;
  auto* actor = new Actor("hero", scene.get());
  eTransform* bone = addTransform(actor, "bone");
  skinToOneBone(addQuad(actor, "skin"), bone, 1);
  std::vector<uint8_t> bytes = saveToBytes(scene.get());
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, Archive::SCENE_VERSION);
  eObject* loaded = nullptr;
  ar.SerializeObject(&loaded);
  ar.LoadClose();
  eRefPtr<eScene> copy(static_cast<eScene*>(loaded));
  // The actor is taken as the last child of the scene, whatever else the scene holds before it.
  auto* loadedActor = static_cast<Actor*>(copy->child(copy->childCount() - 1));
  eRefPtr<eModel> m = buildModel(loadedActor);
  const eModel::Mesh& skinned = m->mesh(m->findMesh("skin"));
  ASSERT_TRUE(skinned.skin);
  // The bone reference has to be resolved to the loaded tree's own node, or the build could not
  // find its xform.
  EXPECT_EQ(skinned.skin->modelBones()[0].xform, m->findXform("bone"));
  EXPECT_EQ(skinned.geoSet->skinVertices()->count(), 4);
  // Each tree has its own skin that holds a bone, so the loaded copy and the original are both
  // released.
  ePhyTriMesh::unrefPhysiqueBones(copy.get());
  ePhyTriMesh::unrefPhysiqueBones(scene.get());
}

}  // namespace

// A mesh skinned to a pivot above it holds that pivot: the scene's and the pivot's destructors let the bones go,
// so releasing the scene frees the whole tree.
TEST(PhysiqueBones, ASceneWhoseMeshIsSkinnedToItsAncestorIsFreed) {
  // Taken as a base to compare with, so objects still alive from earlier tests do not matter.
  const int before = eObject::liveCount();
  {
    eRefPtr<eScene> scene(new eScene);
    auto* pivot = new ePivot;
    pivot->attachTo(scene.get());
    // No BonesReleasedAtEnd here: the destructors have to break the cycle themselves when the
    // block ends.
    skinToOneBone(addQuad(pivot, "skinned"), pivot);
  }
  EXPECT_EQ(eObject::liveCount(), before);
}

namespace {
// Records what the actor passes through its link; the starting values -1, 0 and false show that a
// call has not come.
struct CountingLink : eActorModelLink {
  void selectModel(int index) override { selected = index; }
  void updateSoundEmitter(float step) override { stepped += step; }
  void forgetActor() override { forgotten = true; }
  int selected = -1;
  float stepped = 0;
  bool forgotten = false;
};
}  // namespace

TEST(ModelLink, TheActorSelectsModelsAndStepsTheEmitterThroughItsLink) {
  // Declared outside the block so that it outlives the actor, whose destructor still calls
  // forgetActor on it.
  CountingLink link;
  {
    eRefPtr<Actor> actor(new Actor);
    actor->setModelLink(&link);
    // The message carries the model index as its number, and a return of 1 says that it was
    // handled.
    eRefPtr<eIntMsg> msg(new eIntMsg("setModel", 2));
    EXPECT_EQ(actor->receiveMsg(msg.get()), 1);
    EXPECT_EQ(link.selected, 2);
    actor->onAnimTime(0.5f);
    EXPECT_FLOAT_EQ(link.stepped, 0.5f) << "every step, with or without a script";
  }
  EXPECT_TRUE(link.forgotten);

  // The model cache is the link of the actor it is bound to, until either goes.
  eRefPtr<Actor> actor(new Actor);
  {
    eRefPtr<eModelCache> cache(new eModelCache);
    cache->bindActor(actor.get());
    EXPECT_EQ(actor->modelLink(), cache.get());
  }
  // A cache that goes takes itself out of the actor, which would otherwise keep a pointer to a
  // destroyed object.
  EXPECT_EQ(actor->modelLink(), nullptr);
  eRefPtr<eModelCache> cache(new eModelCache);
  // init binds the actor as bindActor does. Now the actor goes first, and the cache's pointer to
  // it must become null.
  cache->init(actor.get(), nullptr, 0);
  EXPECT_EQ(actor->modelLink(), cache.get());
  actor = nullptr;
  EXPECT_EQ(cache->actor(), nullptr);
}

TEST_F(ModelSetFiles, AnAnimationAModelOfTheSetLacksAtItsPlaceIsFatalOrPrintedWhenLenient) {
  testing::internal::CaptureStdout();
  eRefPtr<Actor> actor = eModelSetArray::instantiate("a b", nullptr);
  testing::internal::GetCapturedStdout();
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  eRefPtr<Script> script = new Script;
  script->setName("W");
  script->setAnimName("");
  // The script is also the first entry of its own state list, before walk and run.
  script->addState(script.get());
  State* states[2] = {new State("walk"), new State("run")};
  for (State* s : states) {
    script->addState(s);
    script->addChild(s);
  }
  script->setGadgetCount(1);
  GadgetDecl decl;
  decl.name = "anim";
  decl.type = Anim::staticTypeInfo();
  script->gadgetDecls().append(decl);
  actor->setScript(script.get());
  // The switch is static and applies to each Anim; it is on during begin and the first lookups and
  // turned off for the fatal one.
  Anim::lenientAnimations = true;
  testing::internal::CaptureStdout();
  actor->begin();
  testing::internal::GetCapturedStdout();
  auto* anim = static_cast<Anim*>(actor->gadgets[0].get());
  const std::string report = "Model 'b': Animation: 'walk' not present at position 0.";
  testing::internal::CaptureStdout();
  // The position in the first model is returned although b has the empty track there; run stands
  // at 1 in both models and prints nothing.
  EXPECT_EQ(anim->trackOfState(states[0]), 0);
  EXPECT_EQ(anim->trackOfState(states[1]), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), report + "\n");
  Anim::lenientAnimations = false;
  // Position 0 means that the fatal message starts with the report; more text may follow it.
  EXPECT_EQ(fatalMessageOf([&] { anim->trackOfState(states[0]); }).find(report), 0u);
  // The current scene is global and must not point at this one after its last reference goes.
  eScene::setCurrent(nullptr);
}
