/*
 * Expands each particle into the four corners of a quad and sends the quads to OpenGL as client
 * arrays. A caller sizes the arrays with resize, fills positions, rotations and colours, sets the
 * live count, calls buildQuads and then draws. The corners already contain the camera's axes and
 * the instance matrix, so they must be built again when either changes. activeInstanceMatrix and
 * depthFuncOverride have to be in place before buildQuads, and depthFuncOverride must still be the
 * same at the draw.
 */
#include "effects/particles/ParticleGeometry.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "core/lang/ClassTable.h"
#include "effects/particles/Float4.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eParticleGeometry, eParticleGeometry, nullptr)

namespace {
// The order matches the corners of writeQuads: -a-b, +a-b, +a+b, -a+b.
constexpr ePoint2 QUAD_TEX_COORDS[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
constexpr int BYTES_PER_PARTICLE_ENTRY = 16;
}  // namespace

eParticleGeometry::eParticleGeometry()
    : m_vertexColours(new eGeoArray<ePoint4>),
      m_texCoords(new eGeoArray<ePoint2>),
      m_vertexPositions(new eGeoArray<ePoint3>),
      m_colours(new eGeoArray<ePoint4>),
      m_rotations(new eGeoArray<ePoint4>),
      m_positions(new eGeoArray<ePoint4>) {}

// A clone gets empty arrays of its own, not the source's contents, and has room for no particle
// until it is resized.
eParticleGeometry::eParticleGeometry(const eParticleGeometry* source, Cloner& cloner)
    : eGeometry(source, cloner),
      m_vertexColours(new eGeoArray<ePoint4>),
      m_texCoords(new eGeoArray<ePoint2>),
      m_vertexPositions(new eGeoArray<ePoint3>),
      m_colours(new eGeoArray<ePoint4>),
      m_rotations(new eGeoArray<ePoint4>),
      m_positions(new eGeoArray<ePoint4>) {}

// Resets every entry, the live ones included, so the arrays must be filled again before the next
// buildQuads. A size of 0 in w collapses a particle's quad to a point, and 0 and 1 in z and w are
// the sine and cosine of no turn.
void eParticleGeometry::resize(int n) {
  if (n < 0) n = 0;
  if (m_liveCount > n) m_liveCount = n;
  m_vertexColours->resize(4 * n);
  m_texCoords->resize(4 * n);
  m_vertexPositions->resize(4 * n);
  m_colours->resize(n);
  m_rotations->resize(n);
  m_positions->resize(n);
  for (int i = 0; i < n; ++i) {
    (*m_colours)[i] = {0, 0, 1, 1};
    (*m_positions)[i] = {0, 0, 0, 0};
    (*m_rotations)[i] = {0, 0, 0, 1};
    for (int k = 0; k < 4; ++k) (*m_texCoords)[4 * i + k] = QUAD_TEX_COORDS[k];
  }
}

int eParticleGeometry::memoryUsage() {
  return BYTES_PER_PARTICLE_ENTRY * (m_colours->count() + m_rotations->count() + m_positions->count());
}

void eParticleGeometry::print(std::ostream& os, int indent) {
  const std::string pad(size_t(indent > 0 ? indent : 0), ' ');
  os << pad << "[" << getTypeInfo()->name << "]: totalCount: " << m_positions->count() << "\n";
  os << pad << "mem usage: [" << memoryUsage() << "]" << " ptr(" << static_cast<const void*>(this) << ")\n";
  eGeometry::print(os, indent);
}

namespace {
// The quads of particles [0, n): one vector per corner, lane 3 unused. Each corner but the last is stored whole,
// its unused lane overwritten by the next corner's x, so a quad's 48 bytes take four stores.
template <bool INSTANCED>
void writeQuads(int n, const ePoint4* __restrict pos, const ePoint4* __restrict rot, const ePoint4* __restrict col,
                ePoint3* __restrict v, ePoint4* __restrict vc, Float4 r, Float4 u, const eMatrix4* mx, float k) {
  Float4 m0{}, m1{}, m2{}, m3{};
  if (INSTANCED) m0 = load4(mx->m), m1 = load4(mx->m + 4), m2 = load4(mx->m + 8), m3 = load4(mx->m + 12);
  for (int i = 0; i < n; ++i, v += 4, vc += 4) {
    const Float4 c4 = load4(&col[i]);
    store4(&vc[0], c4);
    store4(&vc[1], c4);
    store4(&vc[2], c4);
    store4(&vc[3], c4);
    Float4 p = load4(&pos[i]);
    float s = pos[i].w;
    if (INSTANCED) {
      p = m0 * p[0] + m1 * p[1] + m2 * p[2] + m3;
      s *= k;
    }
    // z and w of the rotation are sine and cosine, scaled here by the size. Unturned with size 2,
    // r = (1, 0, 0) and u = (0, -1, 0), a is (0, 2, 0) and b is (2, 0, 0), so the corners run from
    // (-2, -2) to (2, 2) around p: the size is half an edge.
    const float o = s * rot[i].z, c = s * rot[i].w;
    const Float4 a = o * r - c * u;
    const Float4 b = c * r + o * u;
    const Float4 minusA = p - a, plusA = p + a;
    const Float4 corners[4] = {minusA - b, plusA - b, plusA + b, minusA + b};
    float* out = &v[0].x;
    store4(out, corners[0]);
    store4(out + 3, corners[1]);
    store4(out + 6, corners[2]);
    // Only 12 bytes here: a full store would run past the end of the array at the last quad.
    std::memcpy(out + 9, &corners[3], sizeof(ePoint3));
  }
}
}  // namespace

void eParticleGeometry::buildQuads(int n) {
  if (n > m_positions->count()) n = m_positions->count();
  Float4 r{1, 0, 0, 0}, u{0, -1, 0, 0};
  if (!depthFuncOverride) {
    const eDrawContext* ctx = eDrawContext::global();
    if (ctx && ctx->observer) {
      eMatrix4 m;
      m.setRotation(ctx->observer->world().rot);
      r = Float4{m.m[0], m.m[1], m.m[2], 0};
      u = Float4{m.m[4], m.m[5], m.m[6], 0};
    }
  }
  const eMatrix4* mx = activeInstanceMatrix;
  const ePoint4* pos = m_positions->data();
  const ePoint4* rot = m_rotations->data();
  const ePoint4* col = m_colours->data();
  ePoint3* v = m_vertexPositions->data();
  ePoint4* vc = m_vertexColours->data();
  if (mx) {
    // The length of the matrix's first column stands for the whole scale, so a uniform scale is
    // assumed; a column (0, 3, 4) gives 5.
    const float k = std::sqrt(mx->m[0] * mx->m[0] + mx->m[1] * mx->m[1] + mx->m[2] * mx->m[2]);
    writeQuads<true>(n, pos, rot, col, v, vc, r, u, mx, k);
  } else {
    writeQuads<false>(n, pos, rot, col, v, vc, r, u, nullptr, 1);
  }
}

void eParticleGeometry::innerDraw(eDrawContext& ctx) {
  if (!(renderSwitches & RENDER_SWITCH_PARTICLE_GEOMETRY)) return;
  drawQuads(ctx);
}

void eParticleGeometry::drawQuads(eDrawContext& ctx) {
  eGeometry::innerDraw(ctx);
  if (m_liveCount < 1) return;
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  if (ctx.wireframe) glPolygonMode(GL_FRONT, GL_LINE);
  ctx.setMaterial(material(), 0);
  if (material() && material()->isTransparent())
    ctx.stats.blendedTriangles += 2 * m_liveCount;
  else
    ctx.stats.opaqueTriangles += 2 * m_liveCount;
  ctx.setCullFace(eDrawContext::FACE_BACK);
  glPushMatrix();
  // The corners are in world space, so the view matrix alone is loaded, without this node's own
  // transform.
  glLoadMatrixf(depthFuncOverride ? overlayModelview.m : ctx.viewMatrix().m);
  drawArrays();
  glPopMatrix();
  // The matrix was loaded behind the context's back, so its record of the loaded transform must
  // not be reused.
  ctx.invalidateLoadedTransform();
  if (ctx.wireframe) glPolygonMode(GL_FRONT, GL_FILL);
  if (lit) ctx.setLighting(true);
}

void eParticleGeometry::drawArrays() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, m_vertexPositions->data());
  glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords->data());
  glColorPointer(4, GL_FLOAT, 0, m_vertexColours->data());
  // The live count must not exceed the capacity, or GL reads beyond the arrays.
  glDrawArrays(GL_QUADS, 0, 4 * m_liveCount);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
