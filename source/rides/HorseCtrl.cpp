/*
 * Gives scripts two calls on the gadget: one reads the horses' local Y velocity from the linked
 * rig, or a fixed value while there is none, and the other answers a constant.
 */
#include "rides/HorseCtrl.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "rides/OdeTest.h"

E_IMPLEMENT_TABLE_CLASS(eHorseCtrl, eHorseCtrl, &eHorseCtrl::classHandler)

namespace {
ScriptCell nativeGetLocalLinVelocityY(eObject* object, ScriptCell) {
  return cellFromFloat(static_cast<eHorseCtrl*>(object)->getLocalLinVelocityY());
}

// Reads neither the object nor the rig, so scripts get false whether or not a rig is linked.
ScriptCell nativeIsOverLog(eObject*, ScriptCell) { return cellFromInt(0); }
}  // namespace

float eHorseCtrl::getLocalLinVelocityY() const {
  return m_rig ? m_rig->getHorsesLocalVelocityY() : UNLINKED_VELOCITY_Y;
}

int eHorseCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("getLocalLinVelocityY", &nativeGetLocalLinVelocityY, staticTypeInfo(),
                      nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("isOverLog", &nativeIsOverLog, staticTypeInfo(), nativeSignature(TYPE_BOOL));
  }
  return defaultClassHandler(object, msg);
}
