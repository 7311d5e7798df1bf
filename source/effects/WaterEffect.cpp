/*
 * Drives a vertex animation on the first triangle mesh of an actor. When the gadget begins, it
 * creates a modifier that captures the mesh's vertices, texture coordinates and alphas, and hands
 * it the scripted properties. From then on each draw recomputes the vertices from the captured
 * arrays and a running phase, so the wobble does not accumulate. A restart sends the properties
 * again and sets the phase back to zero.
 */
#include "effects/WaterEffect.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/effectHelpers.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eWaterEffect, eWaterEffect, &eWaterEffect::handleClassMsg)

namespace {
constexpr float DEG_TO_RAD = float(M_PI) / 180;
// The phase runs at twice the scene's animation step per draw.
constexpr float PHASE_STEPS_PER_DRAW = 2;
}  // namespace

// Appends to the base arrays without clearing them, so one modifier serves one mesh; begin makes a
// new modifier each time. Missing texture coordinates are captured as 0,0 and missing alphas as 1,
// which keeps the three arrays equally long for apply.
void eWaterEffectModyfier::attach(eTriMesh* mesh) {
  mesh->setModifier(this);
  eGeoSet* set = mesh->geoSet();
  e3fXArray* positions = set ? set->positions() : nullptr;
  eColourArray* colours = set ? set->colours() : nullptr;
  if (!colours) eFatal(" Trimesg %s has no collor array !", mesh->name().c_str());
  eTexCoordArray* texCoords = set->texCoords(0);
  const int n = positions ? positions->count() : 0;
  for (int i = 0; i < n; ++i) {
    m_baseTexCoords.append(texCoords && i < texCoords->count() ? (*texCoords)[i] : ePoint2{0, 0});
    m_basePositions.append((*positions)[i]);
    m_baseAlphas.append(i < colours->count() ? (*colours)[i].w : 1);
  }
}

void eWaterEffectModyfier::setParameters(bool useAlpha, float blendMin, float blendMax, float power,
                                         float deformSpeed, float blendSpeed, bool useTexCoords) {
  m_useAlpha = useAlpha;
  m_blendMin = blendMin;
  m_blendMax = blendMax;
  m_power = power;
  m_deformSpeed = deformSpeed;
  m_blendSpeed = blendSpeed;
  m_useTexCoords = useTexCoords;
  m_phaseTime = 0;
}

// Only vertices captured by attach are animated; a set that has grown since keeps its extra
// vertices as they are.
void eWaterEffectModyfier::apply(eGeoSet* set, eDrawContext&) {
  e3fXArray* positions = set->positions();
  eColourArray* colours = set->colours();
  eTexCoordArray* texCoords = set->texCoords(0);
  const int n = positions ? positions->count() : 0;
  if (!colours || n != colours->count()) eFatal(" e3fXArray length != eColorArray.length()");
  const int captured = m_basePositions.count() < n ? m_basePositions.count() : n;
  for (int i = 0; i < captured; ++i) {
    const ePoint4& base = m_basePositions[i];
    // The phase and x are added as degrees, so the alpha wave repeats every 360 units along x.
    // With limits 0.2 and 0.8, a sine of 0 gives alpha 0.5 and a sine of 1 gives 0.8.
    const float s = std::sin((m_blendSpeed * m_phaseTime + base.x) * DEG_TO_RAD);
    float a = m_blendMin + (0.5f * s + 0.5f) * (m_blendMax - m_blendMin);
    if (m_useAlpha) a *= m_baseAlphas[i];
    (*colours)[i] = {1, 1, 1, a};
    const float f = m_deformSpeed * m_phaseTime;
    // Doubling the coordinate halves the wavelength of the deformation to 180 units.
    const float angleA = (f + 2 * base.x) * DEG_TO_RAD, angleB = (2 * base.y + f) * DEG_TO_RAD;
    if (m_useTexCoords) {
      if (texCoords && i < texCoords->count()) {
        const ePoint2& uv = m_baseTexCoords[i];
        (*texCoords)[i] = {uv.x + std::sin(angleA) * m_power * TEXCOORD_POWER_SCALE,
                           uv.y + std::cos(angleB) * m_power * TEXCOORD_POWER_SCALE};
      }
    } else {
      (*positions)[i] = {base.x + std::sin(angleA) * m_power, base.y + std::cos(angleB) * m_power, base.z, base.w};
    }
  }
  // Advances per call, not per frame. At animation step 1 and speed 1 the phase gains 2 degrees a
  // draw, a full cycle in 180 draws.
  m_phaseTime += PHASE_STEPS_PER_DRAW * sceneAnimStep();
}

eWaterEffect::eWaterEffect() = default;
eWaterEffect::~eWaterEffect() = default;

int eWaterEffect::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("useAlphaMulitplication", offsetof(eWaterEffect, useAlphaMulitplication), true);
    e->enumFloatProp("blendMin", offsetof(eWaterEffect, blendMin), 0.2f);
    e->enumFloatProp("blendMax", offsetof(eWaterEffect, blendMax), 0.8f);
    e->enumFloatProp("deformationPower", offsetof(eWaterEffect, deformationPower), 64);
    e->enumFloatProp("deformationSpeed", offsetof(eWaterEffect, deformationSpeed), 1);
    e->enumFloatProp("blendingSpeed", offsetof(eWaterEffect, blendingSpeed), 1);
    e->enumBoolProp("deformUsingTextCoords", offsetof(eWaterEffect, deformUsingTextCoords), false);
  }
#pragma GCC diagnostic pop
  return defaultClassHandler(object, msg);
}

void eWaterEffect::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_modifier = nullptr;
  m_mesh = nullptr;
  // Only direct children are searched, and the first mesh in child order wins.
  for (int i = 0; i < actor->childCount(); ++i)
    if (actor->child(i)->isKindOf<eTriMesh>()) {
      m_mesh = static_cast<eTriMesh*>(actor->child(i));
      break;
    }
  if (!m_mesh) eFatal("eWaterEffect in actor %s cannot found any trimesh !", actor->name().c_str());
  m_modifier = new eWaterEffectModyfier;
  m_modifier->attach(m_mesh.get());
  // The modifier draws with the gadget's properties from the start; a restart pushes them again.
  pushParameters();
}

void eWaterEffect::pushParameters() {
  m_modifier->setParameters(useAlphaMulitplication, blendMin, blendMax, deformationPower, deformationSpeed,
                            blendingSpeed, deformUsingTextCoords);
}

void eWaterEffect::restart() {
  Gadget::restart();
  // Before begin has made a modifier there is nothing to push to.
  if (m_modifier) pushParameters();
}
