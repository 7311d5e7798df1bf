/*
 * The day is driven by moving the visibility controllers of named lights into slots and applying
 * them by hand. begin resolves the lights, stores their unscaled colours and takes the
 * controllers; update then evaluates each controller at dayTime, writes the scaled colours back
 * and derives the global light values from them. daylight and daylightRate read the master
 * ambient's controller on demand, so they don't depend on update having run in the same frame.
 * begin must come first, and end zeroes the globals again.
 */
#include "effects/LightControl.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "session/LevelList.h"
#include "engine/input/FrameState.h"
#include "engine/render/BendOSM.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Light.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/ScriptOptions.h"

E_IMPLEMENT_TABLE_CLASS(eLightControl, eLightControl, &eLightControl::classHandler)

namespace {
// Indexed by Slot, so the order must match the enum: the same index picks the property name, the
// slotNames entry and the light slot.
constexpr const char* SLOT_PROPERTIES[eLightControl::SLOT_COUNT] = {
    "masterAmbientName", "groundAmbientName", "masterProxyDiffuseName", "secondaryProxyDiffuseName",
    "skyAmbient1Name",   "skyAmbient2Name"};
// The order in which update scales the slots' lights.
constexpr eLightControl::Slot UPDATE_ORDER[] = {
    eLightControl::MASTER_PROXY_DIFFUSE, eLightControl::SECONDARY_PROXY_DIFFUSE, eLightControl::MASTER_AMBIENT,
    eLightControl::GROUND_AMBIENT,       eLightControl::SKY_AMBIENT_1,           eLightControl::SKY_AMBIENT_2};
constexpr float FRAMES_PER_SECOND = 30;
constexpr int DEBUG_LINE_Y = 200;

using eFloatCurve = eLeafCtrl<eFloatKey>;

float scenePlayTime() { return theGame().playTime(); }
}  // namespace

// The tree scale becomes 0 here too, which is why begin sets it to 1 after calling this.
void resetDaylightValues() {
  resetLightControlValues();
  nightFogColor[0] = nightFogColor[1] = nightFogColor[2] = 0;
  for (int i = 0; i < 3; ++i) {
    treeLightOffset[i] = 0;
    treeLightScale[i] = 0;
  }
}

// Places x inside the key range according to the curve's out-of-range type, then differentiates
// the segment found there. Keys must be in rising time order. Fewer than two keys give 0, as there
// is no segment.
float keyCurveSlope(const eFloatCurve* curve, float x) {
  const int n = curve->keys.count();
  if (n < 2) return 0;
  const float first = curve->keys[0].time;
  const float last = curve->keys[n - 1].time;
  const float span = last - first;
  const eFloatKey& lastKey = curve->keys[n - 1];
  // Positions inside the range also take afterType; they pass through its case unchanged and reach
  // the segment search.
  const int mode = x <= first ? curve->beforeType : curve->afterType;
  switch (mode) {
    case ORT_CONSTANT:
      if (x <= first || x >= last) return 0;
      break;
    case ORT_PING_PONG:
      if (span <= 0) return lastKey.outT;
      {
        // Folds x into a there-and-back cycle of twice the span: with keys from 0 to 100, x = 130
        // becomes 70. fmod keeps the sign of its first operand, so a negative remainder is shifted
        // up by one cycle.
        float u = std::fmod(x - first, 2 * span);
        if (u < 0) u += 2 * span;
        x = first + (u > span ? 2 * span - u : u);
      }
      if (x >= last) return lastKey.outT;
      break;
    case ORT_LINEAR:
      if (x <= first) return curve->keys[0].inT;
      if (x >= last) return lastKey.outT;
      break;
    case ORT_REPEAT:
    case ORT_REPEAT_ALT:
    case ORT_RELATIVE_REPEAT:
      // With all keys at one time the span is 0 and fmod would give NaN, so the last key's tangent
      // is returned instead.
      if (span <= 0) return lastKey.outT;
      {
        float u = std::fmod(x - first, span);
        if (u < 0) u += span;
        x = first + u;
      }
      if (x >= last) return lastKey.outT;
      break;
    default:
      break;
  }
  // The search stops at n - 2 so that key k + 1 exists even when x lies at or past the last key.
  int k = 0;
  while (k + 2 < n && curve->keys[k + 1].time <= x) ++k;
  const eFloatKey& a = curve->keys[k];
  const eFloatKey& b = curve->keys[k + 1];
  const float length = b.time - a.time;
  // Two keys at one time make a step, not a slope.
  if (length <= 0) return 0;
  const float u = (x - a.time) / length;
  // The weights are the derivatives by u of the cubic Hermite basis. At u = 0 only a.outT remains
  // and at u = 1 only b.inT; at u = 0.5 the values weigh -1.5 and 1.5 and the tangents -0.25 each.
  return (6 * u * u - 6 * u) * a.value + (6 * u - 6 * u * u) * b.value + (3 * u * u - 4 * u + 1) * a.outT +
         (3 * u * u - 2 * u) * b.inT;
}

eLightControl::eLightControl() = default;

eLightControl::~eLightControl() {
  for (LightSlot& slot : m_slots) slot.multiplierCtrl.release();
}

// Command line options are handled first: "-day" returns 1 and any other option -1. A property
// request registers the fields and still goes on to the default handler, which adds to or answers
// it.
int eLightControl::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (eString(option).equals("-day")) {
      forceMidday = true;
      return 1;
    }
    return -1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("verbose", offsetof(eLightControl, verbose), false);
    e->enumStringProp("treesLightAddName", offsetof(eLightControl, treesLightAddName), "");
    e->enumStringProp("treesLightMulName", offsetof(eLightControl, treesLightMulName), "");
    e->enumFloatProp("fogColorNightR", offsetof(eLightControl, fogColorNightR), 0);
    e->enumFloatProp("fogColorNightG", offsetof(eLightControl, fogColorNightG), 0);
    e->enumFloatProp("fogColorNightB", offsetof(eLightControl, fogColorNightB), 0);
    e->enumFloatProp("targetPeriod", offsetof(eLightControl, targetPeriod), 9000);
    e->enumFloatProp("sourcePeriod", offsetof(eLightControl, sourcePeriod), 1000);
    for (int i = 0; i < SLOT_COUNT; ++i)
      e->enumStringProp(SLOT_PROPERTIES[i], int(offsetof(eLightControl, slotNames) + i * sizeof(eString)), "");
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

// An empty name means the slot is unused and gives null without a search. A node that is found but
// is not an eLight also gives null, so callers need only one test.
eLight* eLightControl::findLight(const char* property, const eString& name) {
  if (name.length() == 0) return nullptr;
  NodeRefLinker linker;
  eNode* root = eScene::current() ? static_cast<eNode*>(eScene::current()) : owner();
  eNode* node = linker.resolve(root, owner(), this->name() + "." + property, name, eLight::staticTypeInfo());
  eLight* light = node && node->isKindOf<eLight>() ? static_cast<eLight*>(node) : nullptr;
  if (verbose) printf("%s%s: %s\n", this->name().c_str(), property, light ? light->name().c_str() : "<null>");
  return light;
}

void eLightControl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  resetDaylightValues();
  for (int i = 0; i < SLOT_COUNT; ++i) {
    LightSlot& slot = m_slots[i];
    slot.light = findLight(SLOT_PROPERTIES[i], slotNames[i]);
    if (!slot.light) continue;
    // The reference is taken before the light lets go of its controller, so the slot keeps it
    // alive. From here on the multiplier reaches the light only through update.
    slot.multiplierCtrl = slot.light->visibilityCtrl();
    slot.light->setVisibilityCtrl(nullptr);
    // update scales from these copies. Scaling the light's current colours instead would compound
    // from frame to frame: 0.5 applied twice would leave 0.25.
    for (int k = 0; k < 4; ++k) {
      slot.ambient[k] = slot.light->ambient[k];
      slot.diffuse[k] = slot.light->diffuse[k];
    }
  }
  m_treeAdd = findLight("treesLightAddName", treesLightAddName);
  // The alpha at animation time 0 is the reference for update, which adds tree light only in
  // proportion to the departure from it.
  if (m_treeAdd)
    m_treeAddAlpha = m_treeAdd->visibilityCtrl() ? m_treeAdd->visibilityCtrl()->evaluate(0) : m_treeAdd->alpha();
  for (float& v : treeLightOffset) v = 0;
  m_treeMul = findLight("treesLightMulName", treesLightMulName);
  for (float& v : treeLightScale) v = 1;
  LightSlot& master = m_slots[MASTER_AMBIENT];
  if (master.light) {
    if (!master.multiplierCtrl) error("no animated multiplier in masterAmbient");
    m_initialMaster = master.multiplierCtrl->evaluate(0);
    // The master curve has to start at night, below zero, because fog and daylight are ratios to
    // this value. With a start of -0.5, a multiplier of -0.5 gives daylight 0 and a multiplier of
    // 0 gives daylight 1.
    if (m_initialMaster >= 0)
      error("negative multiplier required at the begining of animation in object masterProxyAmb (got %.2f).",
            double(m_initialMaster));
    if (!master.multiplierCtrl->isKindOf<eFloatCurve>())
      error("no eLeafCtrl<eFloatKey> multiplier in masterAmbient (got %s)",
            master.multiplierCtrl->getTypeInfo()->name);
    nightFogColor[0] = fogColorNightR;
    nightFogColor[1] = fogColorNightG;
    nightFogColor[2] = fogColorNightB;
  }
  if (verbose) checkAnimatedMultipliers();
}

void eLightControl::end() {
  resetDaylightValues();
  Gadget::end();
}

// Play time 0 falls in the middle of the source period. With the default periods, play time 0
// gives 500, 150 gives 1000 and 300 gives 1500; the result is not wrapped, so what follows the
// period depends on how the curve continues past its last key.
float eLightControl::dayTime() const {
  if (forceMidday) return sourcePeriod * 0.5f;
  if (isKeyToggled('y')) return eScene::current() ? eScene::current()->anim().outerTime() : 0;
  return (scenePlayTime() * FRAMES_PER_SECOND / targetPeriod + 0.5f) * sourcePeriod;
}

void eLightControl::update(eAnimate* anim) {
  const float t = dayTime();
  for (Slot i : UPDATE_ORDER) {
    LightSlot& slot = m_slots[i];
    if (!slot.light || !slot.multiplierCtrl) continue;
    const float m = slot.multiplierCtrl->evaluate(t);
    slot.multiplier = m;
    for (int k = 0; k < 4; ++k) {
      slot.light->ambient[k] = m * slot.ambient[k];
      slot.light->diffuse[k] = m * slot.diffuse[k];
    }
  }
  if (anim) anim->setSlotTime(t);
  const eLight* ground = m_slots[GROUND_AMBIENT].light;
  const eLight* master = m_slots[MASTER_AMBIENT].light;
  // Must follow the slot loop, as it sums the ambients just scaled there. The byte form truncates
  // and isn't clamped: 0.5 becomes 127, and a negative multiplier can give a negative entry.
  for (int k = 0; k < 3; ++k) {
    lightAddColor[k] = (ground ? ground->ambient[k] : 0) + (master ? master->ambient[k] : 0);
    lightAddColorBytes[k] = int32_t(lightAddColor[k] * 255);
  }
  // The factor is 1 when the multiplier equals its starting value and falls to 0 as the multiplier
  // rises to 0.
  if (master && m_initialMaster != 0) nightFogFactor = m_slots[MASTER_AMBIENT].multiplier / m_initialMaster;
  if (m_treeAdd)
    for (int k = 0; k < 3; ++k) treeLightOffset[k] = m_treeAdd->ambient[k] * (m_treeAdd->alpha() - m_treeAddAlpha);
  if (m_treeMul) {
    if (isKeyToggled('i')) {
      for (float& v : treeLightScale) v = 1;
      printfAt(0, DEBUG_LINE_Y, "dcm = 1,1,1");
    } else {
      for (int k = 0; k < 3; ++k) treeLightScale[k] = m_treeMul->alpha() * m_treeMul->diffuse[k];
    }
  }
}

// Without a usable master curve it counts as full day, 1.
float eLightControl::daylight() {
  const LightSlot& master = m_slots[MASTER_AMBIENT];
  if (!master.light || !master.multiplierCtrl || m_initialMaster == 0) return 1;
  return 1 - master.multiplierCtrl->evaluate(dayTime()) / m_initialMaster;
}

// This is the slope of the raw multiplier, not divided by the starting value as daylight is. As
// that start is negative, a rising multiplier means a brightening day in both. The type test
// guards the cast, since keys are read directly.
float eLightControl::daylightRate() {
  const LightSlot& master = m_slots[MASTER_AMBIENT];
  if (!master.light || !master.multiplierCtrl || !master.multiplierCtrl->isKindOf<eFloatCurve>()) return 0;
  return keyCurveSlope(static_cast<const eFloatCurve*>(master.multiplierCtrl.get()), dayTime());
}

// begin calls this after the slots have taken their controllers, so the list shows lights that
// still carry one of their own.
void eLightControl::checkAnimatedMultipliers() const {
  eScene* scene = eScene::current();
  if (!scene) return;
  struct Lister : eTraverseAction {
    bool first = true;
    int visit(eNode* node) override {
      if (node->isKindOf<eLight>() && node->visibilityCtrl()) {
        if (first) printf("Following light(s) has animated multipliers: \n");
        first = false;
        printf("         %s\n", node->name().c_str());
      }
      return CONTINUE;
    }
  } lister;
  scene->accept(lister);
}
