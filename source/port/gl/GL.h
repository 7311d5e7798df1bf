#pragma once
// The engine's one include of OpenGL: GLEW's entry points and extension flags, then GL 1.x and GLU.
#include <GL/glew.h>
#include <GL/gl.h>
#include <GL/glu.h>
