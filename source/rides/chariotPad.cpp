/*
 * Lets the chariot reach a pad gadget through the plain Gadget type, reading a null pad as no
 * buttons and a centred stick.
 */
#include "rides/chariotPad.h"

#include "engine/input/PadGadget.h"
#include "engine/script/runtime/Actor.h"

Gadget* findChariotPad(const Actor* actor) {
  for (int i = 0; i < actor->gadgets.count(); ++i) {
    Gadget* g = actor->gadgets[i].get();
    if (g && g->isKindOf<ePadGadget>()) return g;
  }
  return nullptr;
}

// The cast is unchecked: pass null or a result of findChariotPad.
uint32_t chariotPadButtons(const Gadget* pad) { return pad ? static_cast<const ePadGadget*>(pad)->getButtonState() : 0; }

ePoint3 chariotPadStick(const Gadget* pad) {
  return pad ? static_cast<const ePadGadget*>(pad)->getStickVector() : ePoint3{0, 0, 0};
}
