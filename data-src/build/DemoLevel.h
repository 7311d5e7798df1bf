#pragma once
// The demo level: a small lit scene built in code and written through the engine's own serialisers.
#include "core/lang/Object.h"

class eScene;

// The level archive, relative to the media folder.
inline constexpr char DEMO_LEVEL_PATH[] = "levels/demo/demo.ar";
// The name of the observer node that looks at the level.
inline constexpr char DEMO_OBSERVER_NAME[] = "observer";

// A textured ground with boxes on it, two of them moved by script classes, under an environment with a sun, a sky and a lamp, and an observer.
eRefPtr<eScene> buildDemoLevel();
// Writes the demo level to DEMO_LEVEL_PATH at the current scene archive version.
void writeDemoLevel();
