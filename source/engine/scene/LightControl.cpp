/*
 * Draws a group's subtree with the shared added light colour and fog factor set to zero, then puts
 * the earlier values back; the second node draws one of two children, chosen by comparing its view
 * number with the current split-screen view.
 */
#include "engine/scene/LightControl.h"

#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/splitScreenView.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eGlobalLightCtrl, eGlobalLightCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eViewSwitch, eViewSwitch, nullptr)

namespace {
struct LightControlValues {
  float colour[3];
  int32_t bytes[3];
  float fogFactor;
};

LightControlValues saveValues() {
  LightControlValues v{};
  for (int i = 0; i < 3; ++i) {
    v.colour[i] = lightAddColor[i];
    v.bytes[i] = lightAddColorBytes[i];
  }
  v.fogFactor = nightFogFactor;
  return v;
}

void restoreValues(const LightControlValues& v) {
  for (int i = 0; i < 3; ++i) {
    lightAddColor[i] = v.colour[i];
    lightAddColorBytes[i] = v.bytes[i];
  }
  nightFogFactor = v.fogFactor;
}

// Takes the current fog off and sets it again, so that setFog runs once more after the fog factor
// has changed.
void reapplyFog(eDrawContext& ctx) {
  eFogEnv* fog = ctx.currentFog;
  ctx.setFog(nullptr);
  ctx.setFog(fog);
}
}  // namespace

void resetLightControlValues() { restoreValues(LightControlValues{}); }

void eGlobalLightCtrl::innerDraw(eDrawContext& ctx) {
  LightControlValues saved = saveValues();
  resetLightControlValues();
  reapplyFog(ctx);
  eGroup::innerDraw(ctx);
  restoreValues(saved);
  reapplyFog(ctx);
}

void eViewSwitch::innerDraw(eDrawContext& ctx) {
  // Outside multiplayer child 0 is chosen whatever m_view holds.
  bool other = multiplayerGameFlag == 1 && m_view != splitScreenViewIndex;
  eNode* chosen = getIthChild(other ? 1 : 0);
  if (chosen && chosen->hasFlags(ctx.passFilter)) chosen->outerDraw(ctx);
}
