#include "port/gl/TestContext.h"

#include <X11/Xlib.h>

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
  // freeglut insists on a display callback before it processes events.
  glutDisplayFunc([] {});
  glutHideWindow();
  glutMainLoopEvent();
  if (!initGLExtensions()) return false;
  glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  return true;
}
