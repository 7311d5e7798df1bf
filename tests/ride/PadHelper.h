#pragma once
// The pad gadget for the chariot tests, reached apart from the network's headers (both name an interface
// eReplicationClient).
#include <cstdint>

class Gadget;

Gadget* makeTestPad();
void setTestPadButtons(Gadget* pad, uint32_t buttons);
