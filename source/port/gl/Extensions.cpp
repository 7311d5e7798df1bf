#include "port/gl/Extensions.h"

#include <dlfcn.h>
#include <link.h>

#include "port/gl/GL.h"

namespace {
bool s_initialized = false;

// The GL driver would be unloaded when the display closes, before the leak checker runs at exit: kept
// loaded, what the driver leaves behind carries its name, so that the sanitizer build can tell it from the
// program's own leaks.
void keepLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
}  // namespace

bool initGLExtensions() {
  if (!s_initialized) {
    glewExperimental = GL_TRUE;
    s_initialized = glewInit() == GLEW_OK;
    keepLoadedLibraries();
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
