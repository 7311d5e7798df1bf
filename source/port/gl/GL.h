#pragma once
// The engine's one include of OpenGL: GLEW's entry points and extension flags, then GL 1.x and GLU.
#include <GL/glew.h>
#include <GL/gl.h>
#include <GL/glu.h>

// Set once the GL context is gone (the main loop ended or the process is exiting): GL objects
// such as textures, display lists and buffers are forgotten instead of deleted.
inline bool glObjectsAbandoned = false;
