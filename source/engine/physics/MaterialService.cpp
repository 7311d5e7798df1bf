/*
 * Keeps touch and switch bits for each surface kind, with a default surface while no material is
 * set.
 */
#include "engine/physics/MaterialService.h"

#include "engine/material/Material.h"

namespace {
constexpr int32_t HURT_OBJECT = 0x20000007;
constexpr int32_t HURT_GROUND = 0x20000006;
}  // namespace

void eMaterialService::setCurrentMaterial(const eMaterial* material) {
  // Points into the material, which must stay alive while it is current.
  m_current = material ? &material->surface() : &m_default;
}

void eMaterialService::clearTouched() {
  // The switch bits survive.
  for (int32_t& kind : m_kinds) kind &= ~TOUCHED;
}

bool eMaterialService::touchedHurtKind() const { return isKindTouched(HURT_OBJECT) || isKindTouched(HURT_GROUND); }
