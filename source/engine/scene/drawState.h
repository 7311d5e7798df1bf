#pragma once
// What a node that is drawing its children tells the nodes below it: the matrix of the instance being drawn and
// whether the 2D overlay's projection is in effect.
#include "core/math/Maths.h"

// The matrix of the instance being drawn (a multi-transform's instance, a local-space emitter's placement), or null.
inline const eMatrix4* activeInstanceMatrix = nullptr;
// While set, the 2D overlay draws its children with overlayViewMatrix as the view.
inline bool overlay2DActive = false;
inline eMatrix4 overlayViewMatrix = eMatrix4::identity();
