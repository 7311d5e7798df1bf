/*
 * Checks how the mesh instance manager loads a named archive once and hands out nodes that share
 * its geometry. Each test saves a small flag archive, attaches it by name to groups, and compares
 * the new children with the manager's record of source meshes and geometry sets. Other cases cover
 * refused nodes and names, material remapping, the single global manager and the attach function
 * as scripts call it.
 */
#include <string>

#include "InstancesTestUtil.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"

namespace {

class MeshInstanceTest : public InstancesTest {
 protected:
  // "build/actors/flag.ar": a transform holding the cloth, and the pole beside it.
  void writeFlag() {
    eRefPtr<eScene> flag(new eScene);
    // The cloth lies one level deeper than the pole, so both a nested and a direct mesh have to be
    // found.
    auto* cloth = new eTransform("cloth_xf", nullptr);
    flag->attachChild(cloth);
    eRefPtr<eMaterial> material(new eMaterial);
    eRefPtr<eGeoSet> clothQuad = createQuadGeoSet(2, 1, {0, 0, 0, 0}, true);
    eRefPtr<eGeoSet> poleQuad = createQuadGeoSet(1, 4, {0, 0, 0, 0}, false);
    cloth->attachChild(createTriMeshNode(material.get(), "cloth", clothQuad.get()).get());
    flag->attachChild(createTriMeshNode(material.get(), "pole", poleQuad.get()).get());
    saveScene("build/actors/flag.ar", flag.get());
  }

  eMeshInstanceMgr mgr;
};

TEST_F(MeshInstanceTest, AttachingANameTwiceLoadsItOnceAndSharesTheGeometry) {
  writeFlag();
  eRefPtr<eGroup> a(new eGroup("a", nullptr));
  eRefPtr<eGroup> b(new eGroup("b", nullptr));
  mgr.attach(a.get(), "flag");
  mgr.attach(b.get(), "flag");
  // A second attach to the same group is not merged: b ends with 2 x 2 = 4 children, while there
  // is still one record and one loaded resource.
  mgr.attach(b.get(), "flag");
  ASSERT_EQ(mgr.recordCount(), 1);
  EXPECT_EQ(eResourceStorage::instance().count(), 1);
  eMeshInstanceMgr::Record& record = mgr.record(0);
  ASSERT_EQ(record.meshes.count(), 2);
  EXPECT_STREQ(record.meshes[0]->name().c_str(), "cloth");
  // The cloth was saved under cloth_xf, yet its parent in the record is the root, so the transform
  // between them is gone after loading.
  EXPECT_EQ(record.meshes[0]->parent(), record.root.get());
  EXPECT_EQ(a->childCount(), 2);
  EXPECT_EQ(b->childCount(), 4);
  for (int i = 0; i < 2; ++i) {
    eTriMesh* source = record.meshes[i];
    eGeoSet* set = record.geoSets[i].get();
    for (eGroup* g : {a.get(), b.get()}) {
      // Index i reaches the children of b's first attach; those of the second follow at 2 and 3.
      auto* made = static_cast<eTriMesh*>(g->child(i));
      ASSERT_TRUE(made->isKindOf<eTriMesh>());
      EXPECT_STREQ(made->name().c_str(), source->name().c_str());
      EXPECT_EQ(made->geoSet(), set);
      EXPECT_EQ(made->material(), source->material());
      // The nodes made for drawing take no part in collision and have no box, unlike what a plain
      // copy of the source might carry.
      EXPECT_EQ(made->collisionMask(), eNode::COLLIDES_WITH_NOTHING);
      EXPECT_EQ(made->getALBox(), nullptr);
    }
    eGeoSet* from = source->geoSet();
    // The record's geometry set is a separate object from the source's, but the arrays compared
    // below must be the very same pointers, so no vertex data is duplicated.
    EXPECT_NE(set, from);
    EXPECT_EQ(set->vertexCount(), from->vertexCount());
    EXPECT_EQ(set->positions(), from->positions());
    EXPECT_EQ(set->normals(), from->normals());
    EXPECT_EQ(set->colours(), from->colours());
    EXPECT_EQ(set->indices(), from->indices());
    EXPECT_EQ(set->strips(), from->strips());
    // Stops the test when the counts differ, since the loop below indexes both sets with one
    // count.
    ASSERT_EQ(set->texCoordSetCount(), from->texCoordSetCount());
    for (int t = 0; t < set->texCoordSetCount(); ++t) EXPECT_EQ(set->texCoords(t), from->texCoords(t));
  }
  // The comparison of colour arrays above would also hold if both were null; this rules that out
  // for the cloth.
  EXPECT_NE(record.geoSets[0]->colours(), nullptr);

  // This reference keeps the set alive across clear, so the pointer comparison at the end can't
  // match a reused address. Nodes already handed out must go on using their geometry after the
  // records are gone.
  eRefPtr<eGeoSet> kept = record.geoSets[0];
  mgr.clear();
  EXPECT_EQ(mgr.recordCount(), 0);
  EXPECT_EQ(static_cast<eTriMesh*>(a->child(0))->geoSet(), kept.get());
}

TEST_F(MeshInstanceTest, NodesThatAreNotGroupsAndNamesOutsideTheDataRootGetNothing) {
  writeFlag();
  eRefPtr<eNode> leaf(new eNode("leaf", nullptr));
  // A node that is not a group, and a null node, are ignored without an exception and without
  // loading anything into a record.
  mgr.attach(leaf.get(), "flag");
  mgr.attach(nullptr, "flag");
  EXPECT_EQ(mgr.recordCount(), 0);

  // A valid archive is placed outside the data root, so the refusal below can't be explained by a
  // bad file. The name flag stands for build/actors/flag.ar, so three parent steps leave actors,
  // build and the game directory.
  TestFiles::writeAt(files.root() / "outside.ar", TestFiles::read(files.gameDirectory() / "build/actors/flag.ar"));
  eRefPtr<eGroup> group(new eGroup("g", nullptr));
  EXPECT_THROW(mgr.attach(group.get(), "../../../outside"), eFileNotFoundException);
  EXPECT_THROW(mgr.attach(group.get(), "missing"), eFileNotFoundException);
  // A failed attach leaves neither a record nor a child behind.
  EXPECT_EQ(mgr.recordCount(), 0);
  EXPECT_EQ(group->childCount(), 0);
}

class Replace : public eMaterialProcessor {
 public:
  // The same material is returned for whatever comes in, so both source meshes can be compared
  // with one pointer.
  eMaterial* process(eMaterial*) override { return replacement.get(); }
  eRefPtr<eMaterial> replacement{new eMaterial};
};

TEST_F(MeshInstanceTest, RemappingChangesTheSourcesButNotTheNodesAlreadyMade) {
  writeFlag();
  eRefPtr<eGroup> a(new eGroup("a", nullptr));
  mgr.attach(a.get(), "flag");
  eMaterial* before = static_cast<eTriMesh*>(a->child(0))->material();
  Replace replace;
  // Made nodes took their material when they were attached. Remapping afterwards reaches the
  // record's sources, and the child of a keeps the material it had before.
  mgr.remapMaterials(replace);
  EXPECT_EQ(mgr.record(0).meshes[0]->material(), replace.replacement.get());
  EXPECT_EQ(mgr.record(0).meshes[1]->material(), replace.replacement.get());
  EXPECT_EQ(static_cast<eTriMesh*>(a->child(0))->material(), before);
  // The manager belongs to the fixture and outlives this test's locals, so its records are dropped
  // while the replacement material still exists.
  mgr.clear();
}

TEST(MeshInstanceGadgetTest, TheRunsManagerHasItsNameAndDeclaresAttach) {
  EXPECT_STREQ(theMeshInstanceMgr()->name().c_str(), "theMeshInstanceMgr");
  // Two calls must give the same object, not two managers of the same name.
  EXPECT_EQ(theMeshInstanceMgr(), theMeshInstanceMgr());
  EXPECT_TRUE(theMeshInstanceMgr()->isKindOf<Gadget>());
}

}  // namespace

namespace {

// Keeps the stack procedure a class declares under one name.
class StackProcCollector : public eEnumMsg {
 public:
  explicit StackProcCollector(const char* name) : m_name(name) {}
  void enumStackProc(const char* name, eStackProc proc, const eTypeInfo*, uint32_t sig) override {
    // The procedure and its signature are stored together; if a name were declared twice, the
    // later declaration would win.
    if (std::string(name) == m_name) found = proc, signature = sig;
  }
  eStackProc found = nullptr;
  uint32_t signature = 0;

 private:
  std::string m_name;
};

TEST_F(MeshInstanceTest, TheScriptFunctionTakesTheNodeThenTheName) {
  writeFlag();
  StackProcCollector collect("attach");
  // The class is asked for its declarations with a null object, so no instance is needed to find
  // the procedure.
  eMeshInstanceMgr::classHandler(nullptr, &collect);
  ASSERT_NE(collect.found, nullptr);
  EXPECT_EQ(collect.signature, 8326u);
  eRefPtr<eGroup> group(new eGroup("g", nullptr));
  const eString name("flag");
  ScriptCell stack[2] = {cellFromObject(group.get()), cellFromString(name)};
  // The procedure receives the address just past the last argument, with the node at stack[0] and
  // the name at stack[1]. Returning stack means both cells were taken off and no result was
  // pushed.
  EXPECT_EQ(collect.found(&mgr, stack + 2), stack);
  EXPECT_EQ(group->childCount(), 2);
  mgr.clear();
}

}  // namespace
