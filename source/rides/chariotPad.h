#pragma once
// The chariot's view of its sibling pad gadget, kept apart from the network's interfaces.
#include <cstdint>

#include "core/math/Maths.h"

class Actor;
class Gadget;

// The actor's first pad gadget, or null.
Gadget* findChariotPad(const Actor* actor);
uint32_t chariotPadButtons(const Gadget* pad);
ePoint3 chariotPadStick(const Gadget* pad);
