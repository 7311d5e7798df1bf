#include "port/gl/Extensions.h"

#include "port/gl/GL.h"

namespace {
bool s_initialized = false;
}

bool initGLExtensions() {
  if (!s_initialized) {
    glewExperimental = GL_TRUE;
    s_initialized = glewInit() == GLEW_OK;
    // A failed look-up of a core entry point leaves a GL error behind that callers must not see.
    while (s_initialized && glGetError() != GL_NO_ERROR) {
    }
  }
  return s_initialized;
}

bool isGLExtensionSupported(const char* names) {
  if (!initGLExtensions() || !names) return false;
  return glewIsSupported(names) == GL_TRUE;
}
