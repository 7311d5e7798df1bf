#pragma once
// The process switches that decide which GL objects geometry drawing makes.
#include "port/gl/GL.h"

// True when GL_ARB_vertex_buffer_object is usable; the GL set-up sets it, "-novbo" and Intel drivers clear it.
inline bool vboAvailable = false;
