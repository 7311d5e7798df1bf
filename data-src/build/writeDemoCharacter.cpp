// The demo's character models: an actor whose body box is skinned to two bones, the upper one swaying in a loop, and
// whose sound emitter steps twice a sway with the walk track's footstep track. The first model also has a still
// "stand" track; the second, in other colours, lacks it, so its model set gives it the shared empty track there.
#include <cstdint>
#include <iterator>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "core/io/Archive.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/model/Skin.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/SpatialEmiters.h"

namespace {
constexpr float BODY_HALF_WIDTH = 25;
constexpr float BODY_HALF_HEIGHT = 60;
// The upper bone turns about the waist, halfway up the body.
constexpr float WAIST_HEIGHT = BODY_HALF_HEIGHT;
constexpr float SWAY_DEGREES = 25;
// The crest: a kept xform ("+" name) of the upper bone over the head, where the walker's script hangs its charm.
constexpr float CREST_ABOVE_WAIST = 2 * BODY_HALF_HEIGHT - WAIST_HEIGHT + 30;
constexpr float WALK_TICKS = 30;
constexpr float DEGREES_TO_ANGLE16 = 65536.0f / 360.0f;
constexpr int TEXTURE_SIZE = 8;
// Heard within the inner radius at full volume, fading out to the outer one (in the omni law's doubled distance).
constexpr float STEPS_INNER = 600;
constexpr float STEPS_OUTER = 2400;
constexpr const char* STEP_WAVES[] = {"quib\\stepSoft1.wav", "quib\\stepSoft2.wav"};

eQuat swayRotation(float degrees) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 1, 0}, int32_t(degrees * DEGREES_TO_ANGLE16));
  return q;
}

eRefPtr<eRotationLeafCtrl> swayCtrl() {
  eRefPtr<eRotationLeafCtrl> ctrl = new eRotationLeafCtrl;
  const float angles[] = {-SWAY_DEGREES, SWAY_DEGREES, -SWAY_DEGREES};
  for (int i = 0; i < 3; ++i) {
    eRotationKey key;
    key.time = WALK_TICKS * float(i) / 2;
    key.value = key.inT = key.outT = swayRotation(angles[i]);
    ctrl->addKey(key);
  }
  return ctrl;
}

// A footstep at the start and one halfway through each sway, looping with the walk track.
eRefPtr<eSoundCtrl> footsteps() {
  eRefPtr<eSoundCtrl> ctrl = new eSoundCtrl;
  ctrl->setRange(eSoundCtrl::OORT_LOOP, eSoundCtrl::OORT_LOOP, 0, WALK_TICKS);
  for (size_t i = 0; i < std::size(STEP_WAVES); ++i) {
    eSoundKey key;
    key.time = WALK_TICKS * float(i) / 2;
    key.sampleName = STEP_WAVES[i];
    key.random = true;
    ctrl->addKey(key);
  }
  return ctrl;
}

// A model of the character: its name, its file, whether it has the "stand" track, and its two colours.
struct Variant {
  const char* name;
  const char* path;
  bool stands;
  uint32_t lower, upper;
};
constexpr Variant VARIANTS[] = {{DEMO_CHARACTER_MODEL, DEMO_CHARACTER_PATH, true, 0xFFC05030u, 0xFFE0A040u},
                                {DEMO_CHARACTER_MODEL_B, DEMO_CHARACTER_PATH_B, false, 0xFF30A050u, 0xFF60D0A0u}};

eRefPtr<eMaterial> bodyMaterial(const Variant& variant) {
  eRefPtr<eBitmap> bitmap = new eBitmap(TEXTURE_SIZE, TEXTURE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < TEXTURE_SIZE; ++y)
    for (int32_t x = 0; x < TEXTURE_SIZE; ++x) bitmap->setPixel(x, y, y < TEXTURE_SIZE / 2 ? variant.lower : variant.upper);
  eRefPtr<eMaterial> m = new eMaterial(bitmap.get());
  m->setName(variant.name);
  auto* state = new eMaterialState;
  state->ambient = {0.6f, 0.6f, 0.6f, 1};
  state->diffuse = {0.9f, 0.9f, 0.9f, 1};
  m->setState(state);
  return m;
}

eMatrix4 translation(const ePoint3& p) {
  eMatrix4 m = eMatrix4::identity();
  m.m[12] = p.x;
  m.m[13] = p.y;
  m.m[14] = p.z;
  return m;
}

eRefPtr<eScene> buildCharacter(const Variant& variant) {
  eRefPtr<eScene> scene = new eScene;
  scene->setName(variant.name);
  auto* actor = new Actor(variant.name, scene.get());
  actor->anim().addTrack(new eTrack("walk", 0, WALK_TICKS, LOOP_REPEAT));
  if (variant.stands) actor->anim().addTrack(new eTrack("stand", 0, 0, LOOP_SINGLE));
  auto* feet = new eSndEmiterOmni(STEPS_INNER, STEPS_OUTER);
  feet->setName("feet");
  feet->tracks().append(footsteps());
  actor->attachChild(feet);
  auto* hip = new eTransform("hip", actor);
  auto* chest = new eTransform("chest", hip);
  eSRP waist = eSRP::identity();
  waist.pos = {0, 0, WAIST_HEIGHT};
  chest->setSRP(waist);
  chest->setCtrl(new eSRPCombineCtrl(nullptr, swayCtrl().get(), new ePoint3LeafCtrl(waist.pos)));
  eSRP crest = eSRP::identity();
  crest.pos = {0, 0, CREST_ABOVE_WAIST};
  (new eTransform("+crest", chest))->setSRP(crest);

  eRefPtr<eMaterial> material = bodyMaterial(variant);
  const eBox3 box{{-BODY_HALF_WIDTH, -BODY_HALF_WIDTH, 0}, {BODY_HALF_WIDTH, BODY_HALF_WIDTH, 2 * BODY_HALF_HEIGHT}};
  auto* body = new egeo::Box("body", actor, material.get(), box);
  // The shadow mesh, the same box skinned the same way, casts the model's shadow volume.
  auto* shadow = new egeo::Box(DEMO_CHARACTER_SHADOW_MESH, actor, nullptr, box);
  for (egeo::Box* mesh : {body, shadow}) {
    eGeoSet* set = mesh->geoSet();
    addFaceNormals(set);
    const e3fXArray* p = set->positions();
    // Each corner follows the bone of its half: the lower half the hip, the upper half the chest.
    eArray<ePhyVertex> records;
    for (int32_t v = 0; v < set->vertexCount(); ++v) {
      const uint8_t bone = (*p)[v].z > WAIST_HEIGHT ? 1 : 0;
      records.append(ePhyVertex{{bone, 0, 0}, 1, {1, 0, 0}});
    }
    eArray<ePhyTriMesh::Bone> bones;
    bones.append({hip, eMatrix4::identity()});
    bones.append({chest, translation({0, 0, -WAIST_HEIGHT})});
    attachSkin(mesh, records, bones);
  }
  return scene;
}
}  // namespace

void writeDemoCharacter() {
  for (const Variant& variant : VARIANTS) {
    eRefPtr<eScene> scene = buildCharacter(variant);
    Archive ar;
    ar.SaveOpen(Archive::SCENE_VERSION);
    eObject* root = scene.get();
    ar.SerializeObject(&root);
    ar.SaveClose();
    writeMediaFile(variant.path, ar.buffer(), ar.length());
  }
}
