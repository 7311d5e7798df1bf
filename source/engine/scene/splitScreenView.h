#pragma once
// What drawing below the multiplayer game reads of split screen: the view being drawn and the aspect factor of
// the views. theMPGame keeps both up to date.
#include <cstdint>

// The index of the player whose view is being drawn; -1 outside split-screen drawing.
inline int32_t splitScreenViewIndex = -1;
// The factor the observers' projection multiplies the window's aspect by.
inline float splitScreenAspectScale = 1.0f;
