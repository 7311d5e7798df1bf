/*
 * Bends groups of meshes sideways in a slow sway, with an ARB vertex program where the extension
 * exists and with a plain tilt of the matrix where it does not. The program is compiled once; a
 * draw then binds it, sets the bend, draws the children and unbinds. One file-wide state holds the
 * program and the flag that picks the path, and the setters write program environment parameters
 * or fall back to matrix and material calls. The environment parameters and the bend apply to
 * whatever is drawn until they are set again or the program is unbound.
 */
#include "engine/render/BendOSM.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Trash.h"
#include "port/gl/Extensions.h"
#include "port/gl/GL.h"

// A macro, so that __LINE__ gives the line of the call.
#define bendFatal(...) (eLogf_SetLocation("BendOSM", __LINE__), eLogf_Error(__VA_ARGS__))

E_IMPLEMENT_TABLE_CLASS(eBendOSM, eBendOSM, nullptr)

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr const char* REQUIRED_EXTENSIONS = "GL_ARB_vertex_program";
constexpr int ERROR_LINE_CHARS = 123;
// The light-direction line of a bend group, drawn with the debug shapes of this category.
constexpr float LIGHT_LINE_LENGTH = 2000;
constexpr int LIGHT_LINE_CATEGORY = 0;
constexpr uint32_t BEND_RANDOM_MULTIPLIER = 214013;
constexpr uint32_t BEND_RANDOM_INCREMENT = 2531011;
constexpr int UNPLUGGED_KEY = 'R';
// Parameters of the program's environment.
enum : int {
  // BEND_PROGRAM repeats these indices as literals, so both must change together. Colours take 9
  // to 11 and directions 12 to 14, one for each of three lights.
  ENV_AMBIENT = 8,
  ENV_LIGHT_COLOURS = 9,
  ENV_LIGHT_DIRECTIONS = 12,
  ENV_SINE = 15,
  ENV_COSINE = 16,
  ENV_AXIS = 17,
  ENV_RADIUS = 18,
  ENV_ADDED = 19,
  ENV_MULTIPLIED = 20,
};

// The x axis is first turned to the bend direction. A vertex at height z then gets the angle t = z
// / r and moves onto a circle of radius r: x' = x cos t + r (1 - cos t), z' = (r - x) sin t, so
// the foot at z = 0 stays put. With h = 1000 and a = 0.5, r is 2000 and the tip of the centre line
// lands at x = 245, z = 959. Normals turn by the same t.
constexpr const char* BEND_PROGRAM =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM mv[4] = { state.matrix.modelview };\n"
    "PARAM mvit[4] = { state.matrix.modelview.invtrans };\n"
    "PARAM ambient = program.env[8];\n"
    "PARAM light0 = program.env[9];\n"
    "PARAM light1 = program.env[10];\n"
    "PARAM light2 = program.env[11];\n"
    "PARAM dir0 = program.env[12];\n"
    "PARAM dir1 = program.env[13];\n"
    "PARAM dir2 = program.env[14];\n"
    "PARAM sine = program.env[15];\n"
    "PARAM cosine = program.env[16];\n"
    "PARAM axis = program.env[17];\n"
    "PARAM radius = program.env[18];\n"
    "PARAM added = program.env[19];\n"
    "PARAM multiplied = program.env[20];\n"
    "PARAM k = { 1, 0, 0, 0 };\n"
    "ATTRIB iPos = vertex.position;\n"
    "ATTRIB iNormal = vertex.normal;\n"
    "ATTRIB iColour = vertex.color;\n"
    "ATTRIB iTex = vertex.texcoord[0];\n"
    "TEMP p, n, t, q, s, c, b, m, o, e, d, l, col;\n"
    // Into the bend frame.
    "MUL t.x, iPos.x, axis.x;\n"
    "MAD p.x, iPos.y, axis.y, t.x;\n"
    "MUL t.y, iPos.x, axis.z;\n"
    "MAD p.y, iPos.y, axis.x, t.y;\n"
    "MOV p.z, iPos.z;\n"
    "MUL t.x, iNormal.x, axis.x;\n"
    "MAD n.x, iNormal.y, axis.y, t.x;\n"
    "MUL t.y, iNormal.x, axis.z;\n"
    "MAD n.y, iNormal.y, axis.x, t.y;\n"
    "MOV n.z, iNormal.z;\n"
    // The angle and its sine and cosine series.
    "MUL t.x, iPos.z, radius.w;\n"
    "MUL t.y, t.x, t.x;\n"
    "MOV q.x, k.x;\n"
    "MOV q.y, t.y;\n"
    "MUL q.z, t.y, t.y;\n"
    "MUL q.w, q.z, t.y;\n"
    "DP4 s.x, sine, q;\n"
    "MUL s.x, s.x, t.x;\n"
    "DP4 c.x, cosine, q;\n"
    // The bent point and normal.
    "ADD t.z, k.x, -c.x;\n"
    "MUL t.z, t.z, radius.z;\n"
    "MAD b.x, p.x, c.x, t.z;\n"
    "MOV b.y, p.y;\n"
    "ADD t.w, radius.z, -p.x;\n"
    "MUL b.z, t.w, s.x;\n"
    "MUL t.x, n.x, c.x;\n"
    "MAD m.x, n.z, s.x, t.x;\n"
    "MOV m.y, n.y;\n"
    "MUL t.y, n.z, c.x;\n"
    "MAD m.z, -n.x, s.x, t.y;\n"
    // Out of the bend frame.
    "MUL t.x, b.y, axis.z;\n"
    "MAD o.x, b.x, axis.x, t.x;\n"
    "MUL t.y, b.y, axis.x;\n"
    "MAD o.y, b.x, axis.y, t.y;\n"
    "MOV o.z, b.z;\n"
    "MOV o.w, k.x;\n"
    "MUL t.x, m.y, axis.z;\n"
    "MAD n.x, m.x, axis.x, t.x;\n"
    "MUL t.y, m.y, axis.x;\n"
    "MAD n.y, m.x, axis.y, t.y;\n"
    "MOV n.z, m.z;\n"
    // Lighting in eye space.
    "DP3 e.x, mvit[0], n;\n"
    "DP3 e.y, mvit[1], n;\n"
    "DP3 e.z, mvit[2], n;\n"
    "DP3 t.x, e, e;\n"
    "RSQ t.x, t.x;\n"
    "MUL e.xyz, e, t.x;\n"
    "DP3 d.x, e, dir0;\n"
    "DP3 d.y, e, dir1;\n"
    "DP3 d.z, e, dir2;\n"
    "MAX d, d, k.y;\n"
    "MUL l, light0, d.x;\n"
    "MAD l, light1, d.y, l;\n"
    "MAD l, light2, d.z, l;\n"
    "ADD col, iColour, ambient;\n"
    "MAD col.xyz, l, multiplied, col;\n"
    "ADD col.xyz, col, added;\n"
    "MOV result.color, col;\n"
    "DP4 result.position.x, mvp[0], o;\n"
    "DP4 result.position.y, mvp[1], o;\n"
    "DP4 result.position.z, mvp[2], o;\n"
    "DP4 result.position.w, mvp[3], o;\n"
    "MOV result.texcoord[0], iTex;\n"
    "DP4 t.x, mv[2], o;\n"
    "MOV result.fogcoord.x, -t.x;\n"
    "END\n";

struct BendState {
  GLuint program = 0;
  bool available = false;
  uint32_t random = BEND_RANDOM_SEED;
  ePoint3 defaultLight{0, 0, -1};
} s;

// A linear congruential generator that relies on unsigned wraparound at 2^32. The sequence is the
// same in each run, so the order of the calls decides the values. Rounding to float can make the
// largest states return exactly 1.
float bendRandom() {
  s.random = s.random * BEND_RANDOM_MULTIPLIER + BEND_RANDOM_INCREMENT;
  return float(double(s.random) / 4294967296.0);
}

void env(int index, float x, float y, float z, float w) {
  glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), x, y, z, w);
}

// Quotes the program line that holds the error position. As the function is noreturn, eLogf_Error
// must not come back.
[[noreturn]] void reportCompileError(GLint position) {
  const char* text = BEND_PROGRAM;
  const char* lineStart = text + position;
  while (lineStart > text && lineStart[-1] != '\n') --lineStart;
  char line[ERROR_LINE_CHARS + 1];
  int n = 0;
  for (const char* c = lineStart; *c && *c != '\n'; ++c) {
    // A semicolon needs two places because a newline is added after it. Text stops at 120
    // characters, which leaves 3 for the dots and the last of the 124 bytes for the terminator.
    if (n + (*c == ';' ? 2 : 1) > ERROR_LINE_CHARS - 3) {
      memcpy(line + n, "...", 3);
      n += 3;
      break;
    }
    line[n++] = *c;
    if (*c == ';') line[n++] = '\n';
  }
  line[n] = 0;
  const char* info = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  bendFatal(
      "Vertex program compilation failed:\n  - error is located at position: %d\n// "
      "-------------------------------- \n  - source line:\n%s\n// -------------------------------- \n  - driver "
      "error info:\n%s\n",
      position, line, info ? info : "");
}

void unpackRGBA8(const uint8_t c[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = float(c[i]) / 255.0f;
}

// Takes the largest distance from z = 0 in either direction: a box from -300 to 20 gives 300. No
// child transform is applied, so heights stay in the meshes' own coordinates, as does the z the
// program bends by.
float meshHeight(eNode* node, float top) {
  if (node->isKindOf<eTriMesh>()) {
    const eGeoSet* set = static_cast<eTriMesh*>(node)->geoSet();
    if (set) {
      eBox3 box = eBox3::empty();
      set->computeBox(box);
      if (!box.isEmpty()) top = std::fmax(top, std::fmax(box.max.z, -box.min.z));
    }
  }
  if (node->isKindOf<eGroup>()) {
    auto* group = static_cast<eGroup*>(node);
    for (int i = 0; i < group->childCount(); ++i) top = meshHeight(group->child(i), top);
  }
  return top;
}
}  // namespace

const char* bendProgramText() { return BEND_PROGRAM; }
bool isBendProgramAvailable() { return s.available; }

void initBendProgram() {
  if (s.available) return;
  if (!isGLExtensionSupported(REQUIRED_EXTENSIONS)) {
    printf("WARNING: This application requires %s OpenGL extension(s) to work.\n", REQUIRED_EXTENSIONS);
    printf("         Going emulation. Some lighting may not be acurate.\n");
    return;
  }
  glGenProgramsARB(1, &s.program);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, s.program);
  glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(strlen(BEND_PROGRAM)), BEND_PROGRAM);
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  // GL leaves the position at -1 when the program text was accepted.
  if (position != -1) reportCompileError(position);
  const char* warning = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  if (warning && *warning) fprintf(stderr, "Vertex program compilation finished with following warning:\n%s", warning);
  // Factors of the sine and cosine series in powers of t squared; the program multiplies the sine
  // sum by t afterwards. Environment parameters outlive the binding, so setting them once is
  // enough as long as no other vertex program writes these two.
  env(ENV_SINE, 1, -1.0f / 6, 1.0f / 120, -1.0f / 5040);
  env(ENV_COSINE, 1, -1.0f / 2, 1.0f / 24, -1.0f / 720);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
  s.available = true;
}

void bindBendProgram() {
  if (!s.available) return;
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, s.program);
  glEnable(GL_VERTEX_PROGRAM_ARB);
}

void unbindBendProgram() {
  if (s.available) {
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    return;
  }
  // Without the program, setBendLightColors has put its colours into the front material, so white
  // goes back here.
  const float one[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, one);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, one);
}

// Bends by the angle a at height h, towards the direction phi around z. h must not be 0, because
// the program gets 1 / r. Without the program this changes the top of the matrix stack, so the
// caller pushes an entry first.
void setBend(eDrawContext& ctx, float a, float phi, float h) {
  // Keeps r finite when the sway passes through 0.
  if (std::fabs(a) < MIN_BEND_ANGLE) a = a < 0 ? -MIN_BEND_ANGLE : MIN_BEND_ANGLE;
  // The short series hold up to here: at PI / 2 the cosine sum is about -0.0009 instead of 0.
  // Vertices above h get larger angles and larger errors.
  a = std::fmax(-PI / 2, std::fmin(PI / 2, a));
  const float r = h / a;
  if (s.available) {
    env(ENV_AXIS, std::cos(phi), std::sin(phi), -std::sin(phi), 0);
    env(ENV_RADIUS, 0, 0, r, 1 / r);
    return;
  }
  eMatrix4 tilt;
  // Half the angle, since the chord from foot to tip of an arc of angle a leans by a / 2: in the
  // example at BEND_PROGRAM, 245 / 959 is the tangent of 0.25.
  tilt.setAxisAngle({std::sin(phi), -std::cos(phi), 0}, a / 2);
  ctx.matrixStack.multiply(tilt, 1);
  ctx.loadMatrixStackTop();
}

void setBendLightColors(const uint8_t added[4], const uint8_t multiplied[4], const float rgbScale[3]) {
  float a[4];
  float m[4];
  unpackRGBA8(added, a);
  unpackRGBA8(multiplied, m);
  // Only the colour channels are scaled; the program takes its alpha from the vertex colour and
  // the ambient.
  for (int i = 0; i < 3; ++i) m[i] *= rgbScale[i];
  if (s.available) {
    env(ENV_ADDED, a[0], a[1], a[2], a[3]);
    env(ENV_MULTIPLIED, m[0], m[1], m[2], m[3]);
    return;
  }
  glMaterialfv(GL_FRONT, GL_AMBIENT, a);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, m);
}

void setForestLights(const eBendLighting& lights, const float offset[3], eDrawContext& ctx) {
  if (!s.available) return;
  env(ENV_AMBIENT, lights.ambient[0] + offset[0], lights.ambient[1] + offset[1], lights.ambient[2] + offset[2],
      lights.ambient[3]);
  const eMatrix4& top = ctx.matrixStack.top().matrix;
  for (int i = 0; i < 3; ++i) {
    const float* c = lights.colours[i];
    env(ENV_LIGHT_COLOURS + i, c[0], c[1], c[2], c[3]);
    const float* d = lights.directions[i];
    // The program lights in eye space, so the top of the stack must hold the view rotation for
    // these directions when this is called. A surface is lit where its normal points along the
    // direction.
    const ePoint3 eye = top.rotateVector({d[0], d[1], d[2]});
    env(ENV_LIGHT_DIRECTIONS + i, eye.x, eye.y, eye.z, 0);
  }
}

// Only stores a direction and sets no GL state. It circles once per FOREST_LIGHT_PERIOD at a
// constant slope: at time 0 it is (4, 0, -2) / 4.47, or (0.894, 0, -0.447).
void setForestLightDefaults(eDrawContext& ctx) {
  const float alpha = ctx.currentTime / FOREST_LIGHT_PERIOD * 2 * PI;
  ePoint3 d{4 * std::cos(alpha), 4 * std::sin(alpha), -2};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  s.defaultLight = d * (1 / len);
}

const ePoint3& defaultForestLightDirection() { return s.defaultLight; }

// ---- eBendOSM ----

eBendOSM::eBendOSM() {
  setName("#bend");
  randomize();
}

// A clone draws new random values and the default height instead of taking the source's, so copies
// do not sway in step.
eBendOSM::eBendOSM(const eBendOSM* source, Cloner& cloner) : eGroup(source, cloner) { randomize(); }

void eBendOSM::randomize() {
  m_axisAngle = bendRandom() * 2 * PI;
  m_height = DEFAULT_HEIGHT;
  // The result is dropped, but the call advances the generator; without it all later periods and
  // amplitudes would change.
  bendRandom();
  m_period = (0.5f * bendRandom() + 0.5f) * MAX_PERIOD;
  // Between 0.2 and 1 times PI / 4, well inside the limit of setBend.
  m_amplitude = (0.8f * bendRandom() + 0.2f) * PI / 4;
}

float eBendOSM::computeHeight(eNode* node) { return node ? meshHeight(node, 0) : 0; }

void eBendOSM::outerDraw(eDrawContext& ctx) {
  if (isKeyToggled(UNPLUGGED_KEY)) {
    eGroup::outerDraw(ctx);
    return;
  }
  // The emulated tilt goes onto an entry of its own, so siblings drawn after the group stay upright.
  ctx.matrixStack.push();
  bindBendProgram();
  // There is no factor 2 PI, so a full swing lasts 2 PI times m_period.
  setBend(ctx, m_amplitude * std::sin(ctx.currentTime / m_period), m_axisAngle, m_height);
  eGroup::outerDraw(ctx);
  unbindBendProgram();
  ctx.matrixStack.pop();
  // The fallback loaded the tilted matrix into GL, which no longer matches the stack after the
  // pop.
  ctx.invalidateLoadedTransform();
  if (theTrash.isMaskSet()) {
    const eTransform* parent = getParentTransform();
    const ePoint3 at = parent ? parent->world().pos : ePoint3{0, 0, 0};
    // The light points downwards, so going back along it starts the line above the group and ends
    // it at the parent's position.
    theTrash.add(new eTrashLine(at - defaultForestLightDirection() * LIGHT_LINE_LENGTH, at, 1, 1, 1,
                                LIGHT_LINE_CATEGORY));
  }
}
