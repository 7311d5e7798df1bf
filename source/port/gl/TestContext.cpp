#include "port/gl/TestContext.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include "port/gl/Extensions.h"
#include "port/gl/GLUT.h"

namespace {
int s_window = 0;

// freeglut ends the process when it cannot open the display, so ask X first.
bool displayAvailable() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}
// The GL driver is unloaded at exit, before the leak checker runs: kept loaded, what the driver leaves
// behind carries its name, so that the sanitizer build can tell it from the program's own leaks.
void keepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
}  // namespace

bool portGlTestContext() {
  if (s_window) {
    glutSetWindow(s_window);
    return true;
  }
  if (!displayAvailable()) return false;
  char program[] = "pammaro-gl-test";
  char* argv[] = {program, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
  glutInitContextProfile(GLUT_COMPATIBILITY_PROFILE);
  glutInitWindowSize(PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  s_window = glutCreateWindow(program);
  keepLibrariesLoaded();
  // freeglut insists on a display callback before it processes events.
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  if (!initGLExtensions()) return false;
  glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  return true;
}
