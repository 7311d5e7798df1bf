#pragma once
// Finds a top-level window of the X display by its exact title.

#include <X11/Xlib.h>

#include <string>
#include <vector>

bool topLevelWindowTitled(Display* display, const std::vector<std::string>& titles);
