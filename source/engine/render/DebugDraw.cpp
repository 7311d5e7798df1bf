/*
 * Draws debug shapes in immediate mode through OpenGL, GLU and GLUT. The line, arrow, box, sphere,
 * cube and wire cylinder helpers draw with whatever GL colour and matrices are current. The rigid
 * body shapes instead go through shapePass, which applies the colour and texture kept in s_shapes,
 * multiplies the body's pose onto the matrix stack, draws and pops. Setting the draw colour or
 * texture therefore only stores a value, and it must happen before the shape that is to show it.
 */
#include "engine/render/DebugDraw.h"

#include <cmath>

#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/GLUT.h"

namespace {
constexpr float ARROW_HEAD_FRACTION = 0.03f;
// The head's lines lean 30 degrees off the shaft.
constexpr int32_t ARROW_HEAD_TILT = 5461;
// Angles here are 16-bit fractions of a turn: 65536 is a full circle, so 0x4000 is 90 degrees and
// 5461 is 30.
constexpr int32_t QUARTER_TURN = 0x4000;
constexpr int ARROW_HEAD_LINES = 4;
constexpr int SPHERE_SLICES = 12;
constexpr int SPHERE_STACKS = 12;

constexpr int CYLINDER_SLICES = 18;
constexpr int CYLINDER_STACKS = 2;
constexpr int BODY_CYLINDER_SIDES = 24;
// Segments per quarter circle: 3 gives 12 sides round the capsule and 3 bands on each hemisphere.
constexpr int CAPSULE_QUALITY = 3;
constexpr int SHADED_SPHERE_SLICES = 11;
constexpr int SHADED_SPHERE_STACKS = 7;
constexpr float CAP_SHADE = 0.75f;
constexpr float PI = 3.14159265f;
constexpr GLfloat LIGHT_AMBIENT[4] = {0.5f, 0.5f, 0.5f, 1};
constexpr GLfloat LIGHT_DIFFUSE[4] = {1, 1, 1, 1};
constexpr GLfloat LIGHT_SPECULAR[4] = {1, 1, 1, 1};
// The zero w makes this a directional light, so the distance to the shape does not matter.
constexpr GLfloat LIGHT_DIRECTION[4] = {1, 0.4f, 1, 0};
// Plane coefficients for generated texture coordinates: s = x + y + 1 in object space, so the
// pattern moves with the shape.
constexpr GLfloat TEXGEN_S[4] = {1, 1, 0, 1};
constexpr GLfloat TEXGEN_T[4] = {0.817f, -0.817f, 0.817f, 1};

// Shared by the body shapes and read at the moment one is drawn; changing it does not touch shapes
// already drawn.
struct BodyShapes {
  float colour[4] = {1, 1, 1, 1};
  uint32_t texture = 0;
} s_shapes;

void vertex(const ePoint3& p) { glVertex3f(p.x, p.y, p.z); }

// Sets lighting, texturing, material and blending anew for every shape, because the previous shape
// may have had another texture or alpha.
void setupDebugDrawingMode(bool texGen) {
  glEnable(GL_LIGHTING);
  if (s_shapes.texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s_shapes.texture);
    if (texGen) {
      enableObjectLinearTexGen(TEXGEN_S, TEXGEN_T);
    } else {
      disableTexGen();
    }
  } else {
    // Coordinate generation is left as it was here; it has no effect while texturing is off.
    glDisable(GL_TEXTURE_2D);
  }
  const float* c = s_shapes.colour;
  // The colour goes into the material, since lit surfaces ignore glColor while colour material is
  // off.
  setDebugMaterialColor(c[0], c[1], c[2], c[3]);
  if (c[3] < 1) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

// Turns the row-wise 3 x 4 rotation into GL's column-major order: r[1], row 0 and column 1, lands
// in m[4]. The fourth entry of each row (r[3], r[7], r[11]) is not read. Leaves one matrix pushed,
// which the caller must pop.
void pushDebugTransform(const float p[3], const float r[12]) {
  const GLfloat m[16] = {r[0], r[4], r[8], 0, r[1], r[5], r[9], 0, r[2], r[6], r[10], 0, p[0], p[1], p[2], 1};
  glPushMatrix();
  glMultMatrixf(m);
}

// The shape callback runs at once, between push and pop, so it may capture the caller's pointers
// but must balance its own matrix pushes.
template <typename Shape>
void shapePass(const float position[3], const float rotation[12], bool texGen, Shape shape) {
  setupDebugDrawingMode(texGen);
  pushDebugTransform(position, rotation);
  shape();
  glPopMatrix();
}

// Rim point i of 24: i = 6 lies at 90 degrees. A negative i walks the rim the other way round.
void capVertex(int i, float radius, float z) {
  const float a = float(i) * 2 * PI / BODY_CYLINDER_SIDES;
  glVertex3f(std::cos(a) * radius, std::sin(a) * radius, z);
}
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
  // Catches a zero length, and also NaN because of the negated comparison, before the division
  // below.
  if (!(head > 0)) {
    drawDebugSphere(a, 1, true);
    return;
  }
  ePoint3 u = d / length;
  static const ePoint3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Leans the direction about the axis after the dominant one, which cannot be parallel to the
  // shaft: for an arrow along z, major is 2 and the axis is x.
  ePoint3 w = eQuat().setAxisAngle16(axes[(major + 1) % 3], ARROW_HEAD_TILT).rotateVector(u);
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  for (int i = 0; i < ARROW_HEAD_LINES; ++i) {
    // Spins the leaned vector about the shaft to 0, 90, 180 and 270 degrees, one head line each.
    ePoint3 v = eQuat().setAxisAngle16(u, i * QUARTER_TURN).rotateVector(w);
    vertex(b);
    vertex(b - (u + v) * head);
  }
  glEnd();
}

void drawDebugAxes(float length) {
  // Saves enables, lighting and current colour, so the axes can be drawn in the middle of a lit,
  // textured shape.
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
  // The GLUT shapes need an initialized GLUT; without it nothing is drawn. The same holds for the
  // sphere and cube, and so for the sphere that replaces an arrow without length.
  if (!isGlutInitialized()) return;
  ePoint3 c = box.getCenter();
  ePoint3 size = box.max - box.min;
  glPushMatrix();
  glTranslatef(c.x, c.y, c.z);
  // A unit cube is stretched to the box, so a 2 x 4 x 6 box scales by exactly those sizes about
  // its centre.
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

void drawDebugCube(const ePoint3& centre, float size, bool solid) {
  if (!isGlutInitialized()) return;
  glPushMatrix();
  glTranslatef(centre.x, centre.y, centre.z);
  if (solid)
    glutSolidCube(size);
  else
    glutWireCube(size);
  glPopMatrix();
}

void drawDebugCylinder(const eDebugCylinder& c) {
  GLUquadric* q = gluNewQuadric();
  if (!q) return;
  gluQuadricDrawStyle(q, GLU_LINE);
  glPushMatrix();
  // gluCylinder builds from z = 0 upwards, so starting half the height lower centres it on c.z.
  glTranslatef(c.x, c.y, c.z - c.height / 2);
  gluCylinder(q, c.radius, c.radius, c.height, CYLINDER_SLICES, CYLINDER_STACKS);
  glPopMatrix();
  gluDeleteQuadric(q);
}

void setupDebugLighting() {
  glMatrixMode(GL_PROJECTION);
  glLightfv(GL_LIGHT0, GL_AMBIENT, LIGHT_AMBIENT);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, LIGHT_DIFFUSE);
  glLightfv(GL_LIGHT0, GL_SPECULAR, LIGHT_SPECULAR);
  glColor3f(1, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  // GL transforms a light position by the modelview matrix current at this call, so the view
  // should already be loaded.
  glLightfv(GL_LIGHT0, GL_POSITION, LIGHT_DIRECTION);
  glEnable(GL_LIGHT0);
  // Otherwise glColor calls could overwrite the material colours set for the shapes.
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  setDebugMaterialColor(1, 1, 1, 1);
  setDebugDrawColor(1, 1, 1);
}

void setDebugDrawColor(float r, float g, float b) { setDebugDrawColorAlpha(r, g, b, 1); }

void setDebugDrawColorAlpha(float r, float g, float b, float a) {
  s_shapes.colour[0] = r;
  s_shapes.colour[1] = g;
  s_shapes.colour[2] = b;
  s_shapes.colour[3] = a;
}

void setDebugTexture(uint32_t texture) { s_shapes.texture = texture; }

// Splits one colour over the lighting terms: red 1 gives 0.3 emission and ambient, 0.7 diffuse and
// 0.2 specular. The emission keeps faces turned away from the light visible. GL takes a lit
// vertex's alpha from the diffuse term.
void setDebugMaterialColor(float r, float g, float b, float a) {
  const GLfloat low[4] = {0.3f * r, 0.3f * g, 0.3f * b, a};
  const GLfloat diffuse[4] = {0.7f * r, 0.7f * g, 0.7f * b, a};
  const GLfloat specular[4] = {0.2f * r, 0.2f * g, 0.2f * b, a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, low);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, low);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5);
}

void drawDebugBodyBox(const float position[3], const float rotation[12], const float sides[3]) {
  shapePass(position, rotation, true, [sides] {
    glPushMatrix();
    glScalef(sides[0], sides[1], sides[2]);
    if (isGlutInitialized()) glutWireCube(1);
    glPopMatrix();
  });
}

void drawDebugBodyCylinder(const float position[3], const float rotation[12], float length, float radius) {
  // Smooth for the side only; drawCylinder switches to flat for its caps and leaves it so.
  glShadeModel(GL_SMOOTH);
  shapePass(position, rotation, true, [=] { drawCylinder(length, radius, 0); });
}

void drawDebugBodyCapsule(const float position[3], const float rotation[12], float length, float radius) {
  glShadeModel(GL_SMOOTH);
  shapePass(position, rotation, true, [=] { drawCapsule(length, radius); });
}

void drawDebugSphereShaded(const float position[3], const float rotation[12], float radius) {
  // The sphere below is scaled by its radius, which would otherwise scale its normals and the
  // lighting with them.
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  // Read once, so the choice of texture coordinates and of geometry agree: only the sphere uses
  // generated ones, the disc brings its own.
  const bool sphere = isKeyToggled('b');
  shapePass(position, rotation, sphere, [=] {
    if (isKeyToggled('g')) drawDebugAxes(100);
    if (sphere) {
      glPushMatrix();
      glScalef(radius, radius, radius);
      if (isGlutInitialized()) glutSolidSphere(1, SHADED_SPHERE_SLICES, SHADED_SPHERE_STACKS);
      glPopMatrix();
    } else {
      glPushMatrix();
      // Turns the cylinder's z axis onto the body's x axis.
      glRotatef(90, 0, 1, 0);
      drawCylinder(radius / 4, radius, 0);
      glPopMatrix();
    }
  });
  glDisable(GL_NORMALIZE);
}

void drawDebugTriMesh(const eDebugTriMesh& mesh) {
  // Goes through the context rather than raw GL, so its record of the bound material stays right.
  if (eDrawContext* ctx = eDrawContext::global()) ctx->unbindMaterial();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Vertices are four floats apart: corner 1 of triangle 2 reads triangles[7], and an index of 5
  // there starts at positions + 20.
  auto corner = [&mesh](int t, int k) { glVertex3fv(mesh.positions + 4 * mesh.triangles[3 * t + k]); };
  glColor4f(1, 0, 0, 0.5f);
  glBegin(GL_TRIANGLES);
  for (int t = 0; t < mesh.triangleCount; ++t)
    for (int k = 0; k < 3; ++k) corner(t, k);
  glEnd();
  glColor4f(0, 1, 0, 1);
  glBegin(GL_LINES);
  // Draws every triangle's three edges by itself, so an edge shared by two triangles is drawn
  // twice.
  for (int t = 0; t < mesh.triangleCount; ++t)
    for (int k = 0; k < 3; ++k) {
      corner(t, k);
      corner(t, (k + 1) % 3);
    }
  glEnd();
}

void drawCylinder(float length, float radius, float zOffset) {
  const float top = zOffset + length / 2, bottom = zOffset - length / 2;
  glBegin(GL_TRIANGLE_STRIP);
  // Runs to 24 inclusive: the 25th pair repeats the first position and closes the side.
  for (int i = 0; i <= BODY_CYLINDER_SIDES; ++i) {
    const float a = float(i) * 2 * PI / BODY_CYLINDER_SIDES, u = float(i) / BODY_CYLINDER_SIDES * 0.5f;
    glNormal3f(std::cos(a), std::sin(a), 0);
    glTexCoord2f(u, 0);
    glVertex3f(std::cos(a) * radius, std::sin(a) * radius, top);
    glTexCoord2f(u, 0.25f);
    glVertex3f(std::cos(a) * radius, std::sin(a) * radius, bottom);
  }
  glEnd();
  // In flat shading a fan triangle takes the colour of its last vertex, so a darkened vertex can
  // tint a whole slice evenly.
  glShadeModel(GL_FLAT);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (const float sign : {1.0f, -1.0f}) {
    const float z = sign > 0 ? top : bottom;
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, 0, sign);
    glVertex3f(0, 0, z);
    for (int i = 0; i <= BODY_CYLINDER_SIDES; ++i) {
      const int fanVertex = i + 1;
      const bool shaded = fanVertex == 1 || fanVertex == 13;
      if (shaded) glColor4f(CAP_SHADE * colour[0], CAP_SHADE * colour[1], CAP_SHADE * colour[2], colour[3]);
      // The bottom rim runs backwards so that both caps wind counter-clockwise seen from outside.
      capVertex(sign > 0 ? i : -i, radius, z);
      if (shaded) glColor4fv(colour);
    }
    glEnd();
  }
}

void drawCapsule(float length, float radius) {
  const int n = 4 * CAPSULE_QUALITY;
  const float a = 2 * PI / float(n);
  // The length covers the straight part only; with the hemispheres the capsule measures length + 2
  // * radius.
  const float half = length / 2;
  glBegin(GL_TRIANGLE_STRIP);
  for (int k = 0; k <= n; ++k) {
    const float c = std::cos(float(k) * a), s = std::sin(float(k) * a);
    glNormal3f(c, s, 0);
    glVertex3f(radius * c, radius * s, half);
    glVertex3f(radius * c, radius * s, -half);
  }
  glEnd();
  // A hemisphere point at elevation beta and angle alpha round z; sign -1 mirrors it to the lower
  // end.
  auto ringVertex = [&](float beta, float alpha, float sign) {
    const float nx = std::cos(beta) * std::cos(alpha), ny = std::cos(beta) * std::sin(alpha), nz = sign * std::sin(beta);
    glNormal3f(nx, ny, nz);
    glVertex3f(radius * nx, radius * ny, sign * (half + radius * std::sin(beta)));
  };
  for (const float sign : {1.0f, -1.0f}) {
    for (int j = 0; j < CAPSULE_QUALITY; ++j) {
      // With 30 degree steps the bands span 0-30, 30-60 and 60-90; the last upper ring shrinks to
      // the pole.
      const float lower = float(j) * a, upper = float(j + 1) * a;
      glBegin(GL_TRIANGLE_STRIP);
      for (int k = 0; k <= n; ++k) {
        const float alpha = float(k) * a;
        // Mirroring reverses the winding, so the lower hemisphere swaps the two rings to keep its
        // faces outward.
        ringVertex(sign > 0 ? upper : lower, alpha, sign);
        ringVertex(sign > 0 ? lower : upper, alpha, sign);
      }
      glEnd();
    }
  }
}
