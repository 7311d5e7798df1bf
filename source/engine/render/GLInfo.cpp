/*
 * A scene node that draws no geometry: when its turn in a pass comes, it reads the current GL
 * state and reports it as text lines through eGLInfo::traceHook. The constructor picks the passes
 * it takes part in, cullTest notes the frame number, and innerDraw prints that number together
 * with the state.
 */
#include "engine/render/GLInfo.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eGLInfo, eGLInfo, nullptr)

namespace {
constexpr int TRACE_LINE_CHARS = 128;

// Longer lines are cut to 127 characters. The buffer lives on the stack, so a hook that keeps the
// text must copy it.
template <typename... Args>
void trace(const char* fmt, Args... args) {
  char line[TRACE_LINE_CHARS];
  snprintf(line, sizeof line, fmt, args...);
  eGLInfo::traceHook(line);
}

void traceColor(const char* fmt, const GLfloat c[4]) {
  trace(fmt, double(c[0]), double(c[1]), double(c[2]), double(c[3]));
}
}  // namespace

// DRAW_PASS_DA accompanies either pass flag; with both arguments false none of the three is set
// here.
eGLInfo::eGLInfo(bool pass1, bool pass2) {
  setName(" *** eGLInfo *** ");
  if (pass1) setFlags(DRAW_PASS_D1);
  if (pass2) setFlags(DRAW_PASS_D2);
  if (pass1 || pass2) setFlags(DRAW_PASS_DA);
  setBoundSphere(eSphere{{0, 0, 0}, BOUND_RADIUS});
}

// Answers inside without testing the bounding sphere, so the view never culls the node.
int eGLInfo::cullTest(eDrawContext& ctx) {
  m_lastCullFrame = ctx.frameNumber;
  return eObserver::VF_INSIDE;
}

// Asks GL itself rather than the context's cached state, so changes made behind the context's back
// show up too. Everything is read before the first line is traced, so nothing the hook does to GL
// can alter the report.
void eGLInfo::innerDraw(eDrawContext& ctx) {
  const bool texture = glIsEnabled(GL_TEXTURE_2D), lighting = glIsEnabled(GL_LIGHTING),
             colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  bool lights[LIGHT_COUNT];
  for (int i = 0; i < LIGHT_COUNT; ++i) lights[i] = glIsEnabled(GL_LIGHT0 + i);
  GLfloat emission[4], ambient[4], diffuse[4], specular[4];
  glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  trace("pass: %i\n", (ctx.passFilter & DRAW_PASS_D2) ? 2 : 1);
  trace("GLInfo: last vfCull frame:     %i\n", m_lastCullFrame);
  traceColor("GL_FRONT / GL_EMMISIVE: %0.2f, %0.2f, %0.2f, %0.2f\n", emission);
  traceColor("GL_FRONT / GL_AMBIENT: %0.2f, %0.2f, %0.2f, %0.2f\n", ambient);
  traceColor("GL_FRONT / GL_DIFfUSE: %0.2f, %0.2f, %0.2f, %0.2f\n", diffuse);
  traceColor("GL_FRONT / GL_SPECULAR: %0.2f, %0.2f, %0.2f, %0.2f\n", specular);
  trace("GL_COLOR_MATERIAL: %i\n", int(colorMaterial));
  trace("GL_TEXTURE_2D:     %i\n", int(texture));
  trace("GL_LIGHTING:       %i\n", int(lighting));
  for (int i = 0; i < LIGHT_COUNT; ++i) trace("GL_LIGHT%i: %i\n", i, int(lights[i]));
}
