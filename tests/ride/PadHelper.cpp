/*
 * Makes a pad gadget and sets its buttons through Gadget pointers.
 */
#include "PadHelper.h"

#include "engine/input/PadGadget.h"

Gadget* makeTestPad() { return new ePadGadget; }

void setTestPadButtons(Gadget* pad, uint32_t buttons) { static_cast<ePadGadget*>(pad)->setFlags(buttons); }
