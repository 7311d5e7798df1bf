#pragma once
// The engine's one include of GLUT (freeglut): window, bitmap fonts, solid and wire shapes.
#include "port/gl/GL.h"

#include <GL/freeglut.h>

// freeglut ends the process when its shapes or fonts are used before glutInit; callers without a window skip them.
inline bool isGlutInitialized() { return glutGet(GLUT_INIT_STATE) != 0; }
