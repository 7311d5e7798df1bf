/*
 * Checks a texture offset controller whose value is an actor's clock, and the gadget that installs
 * one such controller on meshes. The gadget's begin supplies the controller for an actor; the
 * install calls then reach a mesh's transform through the first layer of its material. Meshes that
 * share a material share that transform, so an install on one shows on the other. A node that
 * lacks a link of this chain ends in a fatal message.
 */
#include <gtest/gtest.h>

#include <string>

#include "InstancesTestUtil.h"
#include "engine/gadgets/ActorTimeTexCtrl.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/TexTransform.h"
#include "engine/script/runtime/Actor.h"

namespace {

eRefPtr<eTriMesh> meshWith(const char* name, eMaterial* material) {
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  mesh->setName(name);
  if (material) mesh->setMaterial(material);
  return mesh;
}

// The layer needs its own transform: a material without one is refused, as the 'still' mesh shows
// further down.
eRefPtr<eMaterial> scrollingMaterial() {
  eRefPtr<eMaterial> material(new eMaterial(new eTexture));
  material->layer(0)->setTransform(new eTexTransform);
  return material;
}

TEST(ActorTimeTexCtrlTest, TheValueIsTheActorsClockWhateverTheTime) {
  Actor actor("walker", nullptr);
  actor.anim().setOuterTime(2.5f);
  eRefPtr<eActorTimeTexTransformCtrl> ctrl(new eActorTimeTexTransformCtrl(&actor));
  // The argument is ignored, so 99 still gives the outer time of 2.5.
  EXPECT_FLOAT_EQ(ctrl->evaluate(99), 2.5f);
  EXPECT_FLOAT_EQ(ctrl->evaluateAnim(actor.anim()), 2.5f);
  EXPECT_FLOAT_EQ(ctrl->evaluateDeltaAnim(actor.anim()), 0);
  EXPECT_FALSE(ctrl->isAnimated());
  // Without an actor the value is 0 and not the 3 passed in.
  EXPECT_FLOAT_EQ(eActorTimeTexTransformCtrl().evaluate(3), 0);
}

TEST(ActorTimeTexCtrlTest, InstallingSetsTheSharedTransformsOffsetsAndIsRepeatable) {
  eRefPtr<eInstallActorTimeTexTransformCtrl> gadget(new eInstallActorTimeTexTransformCtrl);
  eRefPtr<eMaterial> material = scrollingMaterial();
  eRefPtr<eTriMesh> a = meshWith("a", material.get());
  eRefPtr<eTriMesh> b = meshWith("b", material.get());
  eTexTransform* transform = material->layer(0)->transform();

  // A controller is put in place first, to show that an install before begin clears the offset
  // instead of leaving the old one.
  transform->setUOffset(new eActorTimeTexTransformCtrl);
  gadget->installUCtrl(a.get());
  EXPECT_EQ(transform->uOffset(), nullptr);

  Actor actor("walker", nullptr);
  actor.anim().setOuterTime(7.25f);
  gadget->begin(&actor, nullptr);
  ASSERT_NE(gadget->ctrl(), nullptr);
  gadget->installUCtrl(a.get());
  gadget->installUCtrl(a.get());
  gadget->installVCtrl(b.get());
  EXPECT_EQ(transform->uOffset(), gadget->ctrl());
  EXPECT_EQ(transform->vOffset(), gadget->ctrl());
  // The gadget, the U offset and the V offset hold one reference each. The second U install must
  // not leave a fourth behind.
  EXPECT_EQ(gadget->ctrl()->refCount(), 3);
  EXPECT_FLOAT_EQ(transform->getUOffset(0), 7.25f);
  gadget->installUCtrl(nullptr);
}

TEST(ActorTimeTexCtrlTest, MeshesWithoutAScrollableTextureAreGadgetErrors) {
  eRefPtr<eInstallActorTimeTexTransformCtrl> gadget(new eInstallActorTimeTexTransformCtrl);
  eRefPtr<eNode> plain(new eNode("post", nullptr));
  eRefPtr<eTriMesh> bare = meshWith("bare", nullptr);
  eRefPtr<eMaterial> noLayer(new eMaterial);
  eRefPtr<eTriMesh> unlayered = meshWith("flat", noLayer.get());
  eRefPtr<eMaterial> still(new eMaterial(new eTexture));
  eRefPtr<eTriMesh> fixed = meshWith("still", still.get());
  // Each case gets one link further: wrong node type, no material, no layer, then a layer without
  // a transform.
  const struct {
    eNode* node;
    const char* message;
  } cases[] = {
      {plain.get(), "'post' - need eTriMesh, got eNode."},
      {bare.get(), "No material assigned to eTriMesh 'bare'."},
      {unlayered.get(), "No diffuse map in material assigned to eTriMesh 'flat'."},
      {fixed.get(), "Need animated UV Transform (eTexTransform) in material assigned to eTriMesh 'still'."},
  };
  for (const auto& c : cases) {
    const std::string message = fatalMessageOf([&] { gadget->installVCtrl(c.node); });
    // Only the start is compared, because the message goes on to name the gadget.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_NE(message.find("gadget: eInstallActorTimeTexTransformCtrl"), std::string::npos) << message;
  }
}

}  // namespace
