/*
 * Hangs a weapon model in front of the player's camera and turns it with the pad's cursor. begin()
 * builds the chain camera, projection, pivot, weapon; each update() then converts the cursor
 * position into pitch and yaw and sets them on the pivot. Scripts can fetch the weapon, move the
 * pivot and change the angle ranges through the native functions registered in classHandler().
 * Until begin() has made the pivot, and again after end(), update() and setPivotPos() do nothing.
 */
#include "minigames/GunCursor.h"

#include <cstddef>

#include "camera/SecondCameraTarget.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Track.h"
#include "engine/geometry/convertDrawPass.h"
#include "engine/input/PadGadget.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/AlternativeProjection.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eGunCursor, eGunCursor, &eGunCursor::classHandler)

namespace {
const ePoint3 X_AXIS{1, 0, 0};
const ePoint3 Y_AXIS{0, 1, 0};

eGunCursor* gun(eObject* o) { return static_cast<eGunCursor*>(o); }

ScriptCell nativeGetGun(eObject* o, ScriptCell) { return cellFromObject(gun(o)->gun()); }
ScriptCell* nativeSetPivotPos(eObject* o, ScriptCell* top) {
  gun(o)->setPivotPos(popPoint3(top));
  return top;
}
// The arguments lie below top in the order they are passed on: x scale, x offset, y scale, y
// offset. Returning top - 4 removes the four cells.
ScriptCell* nativeSetCursorValues(eObject* o, ScriptCell* top) {
  gun(o)->setCursorValues(cellToFloat(top[-4]), cellToFloat(top[-3]), cellToFloat(top[-2]), cellToFloat(top[-1]));
  return top - 4;
}

// The cast truncates toward zero, so a fraction of an angle unit is lost.
int32_t angle16(float degrees) { return int32_t(degrees * ePivot::DEGREES_TO_ANGLE16); }
}  // namespace

// Covers an object destroyed without end(); after end() the pivot is null and nothing is left to
// detach.
eGunCursor::~eGunCursor() {
  if (m_pivot) m_pivot->detach();
}

void eGunCursor::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eObserver* camera = findPlayerCamera(actor);
  eRefPtr<eRefCounter> weapon = eResourceStorage::instance().getObject(m_weaponArName, &loadObjectsResource);
  // A missing resource, or one that is not an eNode, leaves the weapon null; the pivot is still
  // built and turned, only with nothing on it.
  m_weapon = weapon && weapon->isKindOf<eNode>() ? static_cast<eNode*>(weapon.get()) : nullptr;
  if (m_weapon) {
    m_weapon->setName(GUN_NAME);
    convertDrawPass1ToDrawPass2(m_weapon.get());
  }
  eRefPtr<eAlternativeProjection> projection(new eAlternativeProjection);
  projection->setFov(m_fovY);
  projection->setClearDepth();
  projection->setName(PROJECTION_NAME);
  if (camera) camera->attachChild(projection.get(), -1);

  // If begin() runs again, the earlier pivot must leave its parent before the member is
  // overwritten, or it would stay attached with its weapon.
  if (m_pivot) m_pivot->detach();
  m_pivot = new ePivot(PIVOT_NAME, nullptr);
  m_pivot->anim().addTrack(new eTrack("default", 0, TRACK_LENGTH, LOOP_QUARTZ));
  m_pivot->anim().playTrack(0, 0, 0, 0);
  m_pivot->setInitialSRP(eSRP::identity());
  if (m_weapon) m_pivot->attachChild(m_weapon.get(), -1);
  m_pivot->setPosition(PIVOT_POSITION);
  projection->attachChild(m_pivot.get(), -1);

  Gadget* pad = findSiblingGadget(state, &eClassTable::record(eClassRow::ePadGadget));
  m_pad = static_cast<ePadGadget*>(pad);
  // Without a pad, update() falls back to the resting angles.
  if (!m_pad) error("Need ePadGadget...");
}

void eGunCursor::end() {
  if (m_pivot) m_pivot->detach();
  m_pivot = nullptr;
  Gadget::end();
}

// Returns pitch in x, taken from cy, and yaw in y, taken from cx. The cursor is first mapped into
// the viewport range, and the vertical axis is flipped. With the default values in classHandler(),
// cx 0 gives yaw -65 and cx 1 gives 90 - 65 = 25; cy 0 gives pitch -40 + 5 = -35 and cy 1 gives 5.
ePoint2 eGunCursor::aimAngles(float cx, float cy) const {
  const float u = m_viewportScaleLo.x + (m_viewportScaleHi.x - m_viewportScaleLo.x) * cx;
  const float v = 1 - (m_viewportScaleLo.y + (m_viewportScaleHi.y - m_viewportScaleLo.y) * cy);
  return {m_cursorY * v + m_cursorOffsetY, m_cursorX * u + m_cursorOffsetX};
}

void eGunCursor::update(eAnimate*) {
  if (!m_pivot) return;
  ePoint2 angles;
  if (m_isEnabled && m_pad)
    angles = aimAngles(m_pad->cursor()[0], m_pad->cursor()[1]);
  else
    angles = {m_cursorY * 0.5f + m_cursorOffsetY, m_cursorX * 0.5f + m_cursorOffsetX};
  eQuat pitch, yaw;
  pitch.setAxisAngle16(X_AXIS, angle16(angles.x));
  yaw.setAxisAngle16(Y_AXIS, angle16(angles.y));
  // Quaternion products depend on order, so swapping the factors would tilt the weapon differently
  // whenever both angles are nonzero.
  m_pivot->setRotation(pitch * yaw);
  m_pivot->invalidateBound();
}

void eGunCursor::setPivotPos(const ePoint3& p) {
  if (!m_pivot) return;
  m_pivot->setPosition(p);
  m_pivot->invalidateBound();
}

// Only stores the values; the pivot turns at the next update().
void eGunCursor::setCursorValues(float x, float offsetX, float y, float offsetY) {
  m_cursorX = x;
  m_cursorOffsetX = offsetX;
  m_cursorY = y;
  m_cursorOffsetY = offsetY;
}

int eGunCursor::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using T = eGunCursor;
    e->enumBoolProp("isEnabled", offsetof(T, m_isEnabled), false);
    e->enumStringProp("weaponArName", offsetof(T, m_weaponArName), "crossBow.ar");
    e->enumFloatProp("cursorX", offsetof(T, m_cursorX), 90);
    e->enumFloatProp("cursorOffsetX", offsetof(T, m_cursorOffsetX), -65);
    e->enumFloatProp("cursorY", offsetof(T, m_cursorY), -40);
    e->enumFloatProp("cursorOffsetY", offsetof(T, m_cursorOffsetY), 5);
    e->enumFloatProp("fovY", offsetof(T, m_fovY), 35);
    const eTypeInfo* self = staticTypeInfo();
    e->enumSimpleProc("getGun", &nativeGetGun, self, nativeSignature(TYPE_NODE));
    e->enumStackProc("setPivotPos", &nativeSetPivotPos, self,
                     nativeSignature(TYPE_VOID, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT));
    e->enumStackProc("setCursorValues", &nativeSetCursorValues, self,
                     nativeSignature(TYPE_VOID, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT));
    e->enumFloatProp("viewportScaleLo.x", offsetof(T, m_viewportScaleLo.x), 0);
    e->enumFloatProp("viewportScaleLo.y", offsetof(T, m_viewportScaleLo.y), 0);
    e->enumFloatProp("viewportScaleHi.x", offsetof(T, m_viewportScaleHi.x), 1);
    e->enumFloatProp("viewportScaleHi.y", offsetof(T, m_viewportScaleHi.y), 1);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}
