/*
 * Supplies effect gadgets with world placement, scene timing, shared groups and materials, coarse
 * trigonometry and emitter control. Most scene services look up the current scene at call time and
 * fall back to zero, null or no action when there is none.
 */
#include "effects/effectHelpers.h"

#include <cmath>

#include "effects/particles/ParticleEmiter.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {
constexpr float ANGLE16_PER_RADIAN = 65536.0f / (2 * float(M_PI));
constexpr float RADIANS_PER_ANGLE16 = (2 * float(M_PI)) / 65536.0f;

float quantised(float radians) {
  // Truncates the angle to whole units and wraps it with the mask: minus a quarter turn is -16384
  // units and becomes 49152, three quarters of a turn. Values outside the int32 range, and NaN,
  // become 0, because converting them to an integer is undefined.
  const float units = radians * ANGLE16_PER_RADIAN;
  const int32_t a = units > -2147483648.0f && units < 2147483648.0f ? int32_t(units) : 0;
  return float(a & 0xFFFF) * RADIANS_PER_ANGLE16;
}
}  // namespace

// Walks from the node itself up to the root, so the multiplication order is child first. Nodes
// that are not transforms add nothing, and a null node gives identity.
eSRP worldSRPOf(const eNode* node) {
  eSRP srp = eSRP::identity();
  for (const eNode* n = node; n; n = n->parent())
    if (n->isKindOf<eTransform>()) srp.multiply(static_cast<const eTransform*>(n)->local());
  return srp;
}

float sceneAnimStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 0;
}

float sceneClock() {
  eScene* scene = eScene::current();
  return scene ? scene->eventSys().clock() : 0;
}

eGroup* findOrCreateSceneGroup(const char* name) {
  eScene* scene = eScene::current();
  if (!scene) return nullptr;
  if (eNode* found = scene->findChild(name); found && found->isKindOf<eGroup>()) return static_cast<eGroup*>(found);
  auto* group = new eGroup(name, nullptr);
  scene->attachChild(group);
  return group;
}

eRefPtr<eMaterial> sharedImageMaterial(const eString& imageName, uint8_t flags) {
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(imageName, &loadBitmapResource);
  // The bitmap is shared but the material is new on each call, so a caller can change its flags
  // without affecting other users.
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  material->setFlags(flags);
  return material;
}

uint8_t twoSidedBlendFlags(int32_t blendMode) {
  return uint8_t(eMaterial::TWO_SIDED | ((blendMode << eMaterial::BLEND_SHIFT) & eMaterial::BLEND_MASK));
}

float quantisedSin(float radians) { return std::sin(quantised(radians)); }
float quantisedCos(float radians) { return std::cos(quantised(radians)); }

void restartThenPlayEmitters(eNode* root) {
  forEachNode(root, [](eNode* n) {
    if (n->isKindOf<eParticleEmiter>()) static_cast<eParticleEmiter*>(n)->restartThenPlay();
  });
}

void finishEmitters(eNode* root) {
  forEachNode(root, [](eNode* n) {
    if (n->isKindOf<eParticleEmiter>()) static_cast<eParticleEmiter*>(n)->finishEmit();
  });
}

void eSceneUpdateMembership::join(ePostUpdateCallback* listener) {
  eScene* scene = eScene::current();
  if (!scene || scene == m_scene) return;
  // Leaving first keeps the listener from being registered through this object in two scenes.
  leave(listener);
  scene->addUpdateListener(listener);
  m_scene = scene;
}

void eSceneUpdateMembership::leave(ePostUpdateCallback* listener) {
  // The pointer is not counted, so it is compared with the current scene before it is used; a
  // scene that is no longer current is just forgotten.
  if (m_scene && m_scene == eScene::current()) m_scene->removeUpdateListener(listener);
  m_scene = nullptr;
}

float sceneTime() {
  const eDrawContext* ctx = eDrawContext::global();
  return ctx ? ctx->currentTime : 0;
}
