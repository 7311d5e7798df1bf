#pragma once
// The small passes and helpers of the level pipeline: the warning counter
// of the verify phase, and the timing of a level load.
#include <cstdint>

#include "core/platform/Clock.h"

class eNode;

// The warning counter of the level pipeline: the reset is kept for the pipeline's order and changes nothing;
// the flush ("-wx") makes the warnings reported so far fatal.
void notifyWarningReset(eNode* scene);
void notifyWarningFlush();

// "TIMEINFO: %30s: %4i s".
void printTimeInfo(const char* name, int seconds);
