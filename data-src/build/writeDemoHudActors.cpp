// The talking head of the demo level: an actor with a skull and a jaw bone, whose script speaks the HUD's
// dialogue line, and eyes whose lid blinks (a morphed mesh of two targets: open and shut).
#include <cstdint>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/anim/Track.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/model/Morph.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Ahead of the start, between the crate and the pillar, facing the camera.
constexpr ePoint3 HEAD_POSITION{250, 250, 0};
constexpr float HEAD_HALF = 70;
constexpr float JAW_HALF_HEIGHT = 12;
constexpr int32_t SKIN_SIZE = 4;
// The eyes on the face towards the camera (y = -HEAD_HALF), and the lid in front of them: shut it covers them,
// open it is a thin strip above them.
constexpr eBox3 EYES{{-50, -HEAD_HALF - 4, 100}, {50, -HEAD_HALF, 120}};
constexpr eBox3 SHUT_LID{{-55, -HEAD_HALF - 8, 96}, {55, -HEAD_HALF - 4, 124}};
constexpr float OPEN_LID_BOTTOM = 122;
// The lips above the jaw: shut a thin strip, open their lower edge drops. The head's looping "talk" track picks the
// shape by time blocks, shut and open in turn, blending across the gaps between them.
constexpr eBox3 SHUT_LIPS{{-35, -HEAD_HALF - 6, 40}, {35, -HEAD_HALF - 2, 46}};
constexpr float OPEN_LIPS_BOTTOM = 28;
constexpr char TALK_TRACK[] = "talk";
constexpr float TALK_BLOCK_TICKS = 6;
constexpr float TALK_GAP_TICKS = 4;
constexpr int TALK_BLOCKS = 4;
constexpr int LIPS_SHUT = 0, LIPS_OPEN = 1;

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
// A box mesh with face normals, and its two morph targets: "shut" as built, "open" with every vertex below the
// box's top lowered to openBottom.
struct OpenShutBox {
  egeo::Box* mesh;
  eMorpherTarget* open;
  eMorpherTarget* shut;
};
OpenShutBox addOpenShutBox(const char* name, eGroup* parent, eMaterial* material, const eBox3& shutBox,
                           float openBottom) {
  auto* mesh = new egeo::Box(name, parent, material, shutBox);
  addFaceNormals(mesh->geoSet());
  eGeoSet* set = mesh->geoSet();
  const int32_t n = set->vertexCount();
  eRefPtr<e3fXArray> shut = new e3fXArray(n), open = new e3fXArray(n), normals = new e3fXArray(n);
  for (int32_t v = 0; v < n; ++v) {
    ePoint4 p = (*set->positions())[v];
    shut->set(v, p);
    if (p.z < shutBox.max.z) p.z = openBottom;
    open->set(v, p);
    normals->set(v, (*set->normals())[v]);
  }
  return {mesh, new eMorpherTarget(open.get(), normals.get(), "open"),
          new eMorpherTarget(shut.get(), normals.get(), "shut")};
}

// Target 0 the open lid (its lower vertices raised to the strip), target 1 the shut lid as built.
void addBlinkingLid(eGroup* parent, eMaterial* skin) {
  const OpenShutBox lid = addOpenShutBox("eyelidMesh", parent, skin, SHUT_LID, OPEN_LID_BOTTOM);
  eRefPtr<eMorpherMod> blink = new eMorpherMod;
  blink->addTarget(lid.open);
  blink->addTarget(lid.shut);
  lid.mesh->setModifier(blink.get());
}

void addTalkingLips(Actor* head, eGroup* parent, eMaterial* lips) {
  constexpr float period = TALK_BLOCKS * (TALK_BLOCK_TICKS + TALK_GAP_TICKS);
  head->anim().addTrack(new eTrack(TALK_TRACK, 0, period, LOOP_REPEAT));
  head->anim().setAutoplay(true);
  const OpenShutBox lipsBox = addOpenShutBox("lipsMesh", parent, lips, SHUT_LIPS, OPEN_LIPS_BOTTOM);
  eRefPtr<eMorpherMod> morph = new eMorpherMod;
  morph->addTarget(lipsBox.shut);
  morph->addTarget(lipsBox.open);
  eRefPtr<eBlockIndexCtrl> blocks = new eBlockIndexCtrl;
  for (int i = 0; i < TALK_BLOCKS; ++i) {
    const float start = float(i) * (TALK_BLOCK_TICKS + TALK_GAP_TICKS);
    blocks->addBlock(i % 2 ? LIPS_OPEN : LIPS_SHUT, start, start + TALK_BLOCK_TICKS);
  }
  eRefPtr<eMultiBlockIndexCtrl> byTrack = new eMultiBlockIndexCtrl;
  byTrack->setNode(head);
  byTrack->setTrackCtrl(head->anim().findTrack(TALK_TRACK), blocks.get());
  morph->setWeightCtrl(byTrack.get());
  lipsBox.mesh->setModifier(morph.get());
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
  addFaceNormals((new egeo::Box("eyesMesh", skull, plainMaterial(250, 250, 250).get(), EYES))->geoSet());
  addBlinkingLid(skull, skin.get());
  addTalkingLips(head, skull, plainMaterial(90, 20, 30).get());
  // The jaw turns about its hinge at the back of the head.
  auto* jaw = new eTransform("jaw", head);
  jaw->setPositionXYZ(0, HEAD_HALF, 2 * JAW_HALF_HEIGHT);
  auto* jawMesh =
      new egeo::Box("jawMesh", jaw, lips.get(), eBox3{{-HEAD_HALF, -2 * HEAD_HALF, -2 * JAW_HALF_HEIGHT}, {HEAD_HALF, 0, 0}});
  addFaceNormals(jawMesh->geoSet());
}
