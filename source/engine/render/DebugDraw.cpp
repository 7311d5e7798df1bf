#include "engine/render/DebugDraw.h"

#include "engine/render/GLUtil.h"
#include "port/gl/GLUT.h"

namespace {
constexpr float ARROW_HEAD_FRACTION = 0.03f;
// The head's lines lean 30 degrees off the shaft.
constexpr int32_t ARROW_HEAD_TILT = 5461;
constexpr int32_t QUARTER_TURN = 0x4000;
constexpr int ARROW_HEAD_LINES = 4;
constexpr int SPHERE_SLICES = 12;
constexpr int SPHERE_STACKS = 12;

void vertex(const ePoint3& p) { glVertex3f(p.x, p.y, p.z); }
}  // namespace

void drawDebugLine(const ePoint3& a, const ePoint3& b) {
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  glEnd();
}

void drawDebugArrow(const ePoint3& a, const ePoint3& b) {
  ePoint3 d = b - a;
  int major = majorAxis(d);
  float length = d.length();
  float head = ARROW_HEAD_FRACTION * length;
  if (!(head > 0)) {
    drawDebugSphere(a, 1, true);
    return;
  }
  ePoint3 u = d / length;
  static const ePoint3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ePoint3 w = eQuat().setAxisAngle16(axes[(major + 1) % 3], ARROW_HEAD_TILT).rotateVector(u);
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  for (int i = 0; i < ARROW_HEAD_LINES; ++i) {
    ePoint3 v = eQuat().setAxisAngle16(u, i * QUARTER_TURN).rotateVector(w);
    vertex(b);
    vertex(b - (u + v) * head);
  }
  glEnd();
}

void drawDebugAxes(float length) {
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  const ePoint3 origin{0, 0, 0};
  glColor3f(1, 0, 0);
  drawDebugArrow(origin, {length, 0, 0});
  glColor3f(0, 1, 0);
  drawDebugArrow(origin, {0, length, 0});
  glColor3f(0, 0, 1);
  drawDebugArrow(origin, {0, 0, length});
  glPopAttrib();
}

void drawDebugBox(const eBox3& box, bool solid) {
  if (!isGlutInitialized()) return;
  ePoint3 c = box.getCenter();
  ePoint3 size = box.max - box.min;
  glPushMatrix();
  glTranslatef(c.x, c.y, c.z);
  glScalef(size.x, size.y, size.z);
  if (solid)
    glutSolidCube(1);
  else
    glutWireCube(1);
  glPopMatrix();
}

void drawDebugSphere(const ePoint3& centre, float radius, bool solid) {
  if (!isGlutInitialized()) return;
  glPushMatrix();
  glTranslatef(centre.x, centre.y, centre.z);
  if (solid)
    glutSolidSphere(radius, SPHERE_SLICES, SPHERE_STACKS);
  else
    glutWireSphere(radius, SPHERE_SLICES, SPHERE_STACKS);
  glPopMatrix();
}
