#pragma once
// What a node that is drawing its children tells the nodes below it: the matrix of the instance being drawn (the 2D
// overlay's state is the GL utility layer's depthFuncOverride and overlayModelview).
#include "core/math/Maths.h"

// The matrix of the instance being drawn (a multi-transform's instance, a local-space emitter's placement), or null.
inline const eMatrix4* activeInstanceMatrix = nullptr;
