// The talking head of the demo level: an actor with a skull and a jaw bone, whose script speaks the HUD's
// dialogue line.
#include <cstdint>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Ahead of the start, between the crate and the pillar, facing the camera.
constexpr ePoint3 HEAD_POSITION{250, 250, 0};
constexpr float HEAD_HALF = 70;
constexpr float JAW_HALF_HEIGHT = 12;
constexpr int32_t SKIN_SIZE = 4;

eRefPtr<eMaterial> plainMaterial(uint32_t r, uint32_t g, uint32_t b) {
  eRefPtr<eBitmap> bitmap = new eBitmap(SKIN_SIZE, SKIN_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SKIN_SIZE; ++y)
    for (int32_t x = 0; x < SKIN_SIZE; ++x) bitmap->setPixel(x, y, r | g << 8 | b << 16 | 0xFF000000u);
  eRefPtr<eMaterial> m = new eMaterial(bitmap.get());
  auto* state = new eMaterialState;
  state->ambient = {0.6f, 0.6f, 0.6f, 1};
  state->diffuse = {0.9f, 0.9f, 0.9f, 1};
  m->setState(state);
  return m;
}
}  // namespace

void addDemoHudActors(eGroup* parent) {
  auto* head = new Actor("talkingHead", parent);
  head->className = "scripts/demo/TalkingHead.def";
  head->setPositionXYZ(HEAD_POSITION.x, HEAD_POSITION.y, HEAD_POSITION.z);
  eRefPtr<eMaterial> skin = plainMaterial(230, 180, 140);
  eRefPtr<eMaterial> lips = plainMaterial(150, 40, 40);
  auto* skull = new eTransform("skull", head);
  auto* skullMesh = new egeo::Box("skullMesh", skull, skin.get(),
                                  eBox3{{-HEAD_HALF, -HEAD_HALF, 2 * JAW_HALF_HEIGHT}, {HEAD_HALF, HEAD_HALF, 2 * HEAD_HALF}});
  addFaceNormals(skullMesh->geoSet());
  // The jaw turns about its hinge at the back of the head.
  auto* jaw = new eTransform("jaw", head);
  jaw->setPositionXYZ(0, HEAD_HALF, 2 * JAW_HALF_HEIGHT);
  auto* jawMesh =
      new egeo::Box("jawMesh", jaw, lips.get(), eBox3{{-HEAD_HALF, -2 * HEAD_HALF, -2 * JAW_HALF_HEIGHT}, {HEAD_HALF, 0, 0}});
  addFaceNormals(jawMesh->geoSet());
}
