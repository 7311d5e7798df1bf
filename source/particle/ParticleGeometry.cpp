/*
 * Draws a set of particles as textured quads that turn to face the camera. The arrays are sized
 * with resize and filled with one position, rotation and colour per particle; buildQuads expands
 * these into four vertices each, and drawQuads sends those of the first m_liveCount particles to
 * OpenGL. buildQuads must run again after the particles or the camera change, since drawing reads
 * just the expanded arrays. It also applies the instance transform, so drawing loads no model
 * matrix.
 */
#include "particle/ParticleGeometry.h"

#include <cmath>
#include <ostream>
#include <string>

#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eParticleGeometry, eParticleGeometry, nullptr)

namespace {
// In the corner order of buildQuads: with its fixed axes and no rotation, corner 0 lies at (-s,
// -s), 1 at (-s, s), 2 at (s, s) and 3 at (s, -s).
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

// The clone gets new arrays of its own and none of the source's particles, so it has to be sized
// and filled before use.
eParticleGeometry::eParticleGeometry(const eParticleGeometry* source, Cloner& cloner)
    : eGeometry(source, cloner),
      m_vertexColours(new eGeoArray<ePoint4>),
      m_texCoords(new eGeoArray<ePoint2>),
      m_vertexPositions(new eGeoArray<ePoint3>),
      m_colours(new eGeoArray<ePoint4>),
      m_rotations(new eGeoArray<ePoint4>),
      m_positions(new eGeoArray<ePoint4>) {}

void eParticleGeometry::resize(int n) {
  if (n < 0) n = 0;
  // Keeps the live count within the arrays, since drawArrays reads 4 * m_liveCount vertices
  // without a check.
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

// Counts just the three per-particle arrays; the quads' vertex, colour and texture arrays are left
// out.
int eParticleGeometry::memoryUsage() {
  return BYTES_PER_PARTICLE_ENTRY * (m_colours->count() + m_rotations->count() + m_positions->count());
}

void eParticleGeometry::print(std::ostream& os, int indent) {
  const std::string pad(size_t(indent > 0 ? indent : 0), ' ');
  os << pad << "[" << getTypeInfo()->name << "]: totalCount: " << m_positions->count() << "\n";
  os << pad << "mem usage: [" << memoryUsage() << "]" << " ptr(" << static_cast<const void*>(this) << ")\n";
  eGeometry::print(os, indent);
}

void eParticleGeometry::buildQuads(int n) {
  if (n > m_positions->count()) n = m_positions->count();
  ePoint3 r{1, 0, 0}, u{0, -1, 0};
  if (!depthFuncOverride) {
    const eDrawContext* ctx = eDrawContext::global();
    if (ctx && ctx->observer) {
      eMatrix4 m;
      m.setRotation(ctx->observer->world().rot);
      r = {m.m[0], m.m[1], m.m[2]};
      u = {m.m[4], m.m[5], m.m[6]};
    }
  }
  const eMatrix4* mx = activeInstanceMatrix;
  // The length of the matrix's first column stands for its scale, which suits matrices that scale
  // alike on all axes.
  const float k = mx ? std::sqrt(mx->m[0] * mx->m[0] + mx->m[1] * mx->m[1] + mx->m[2] * mx->m[2]) : 1.0f;
  const ePoint4* pos = m_positions->data();
  const ePoint4* rot = m_rotations->data();
  const ePoint4* col = m_colours->data();
  ePoint3* v = m_vertexPositions->data();
  ePoint4* vc = m_vertexColours->data();
  for (int i = 0; i < n; ++i) {
    vc[4 * i] = vc[4 * i + 1] = vc[4 * i + 2] = vc[4 * i + 3] = col[i];
    ePoint3 p{pos[i].x, pos[i].y, pos[i].z};
    float s = pos[i].w;
    if (mx) {
      const float* M = mx->m;
      p = {M[0] * p.x + M[4] * p.y + M[8] * p.z + M[12], M[1] * p.x + M[5] * p.y + M[9] * p.z + M[13],
           M[2] * p.x + M[6] * p.y + M[10] * p.z + M[14]};
      s *= k;
    }
    // rot holds a sine in z and a cosine in w, scaled here by s, half the quad's side. For {0, 0,
    // 0, 1} and s = 12, a is -12 * u and b is 12 * r, which gives an upright quad 24 wide.
    const float o = s * rot[i].z, c = s * rot[i].w;
    const ePoint3 a{o * r.x - c * u.x, o * r.y - c * u.y, o * r.z - c * u.z};
    const ePoint3 b{c * r.x + o * u.x, c * r.y + o * u.y, c * r.z + o * u.z};
    v[4 * i] = {p.x - a.x - b.x, p.y - a.y - b.y, p.z - a.z - b.z};
    v[4 * i + 1] = {p.x + a.x - b.x, p.y + a.y - b.y, p.z + a.z - b.z};
    v[4 * i + 2] = {p.x + a.x + b.x, p.y + a.y + b.y, p.z + a.z + b.z};
    v[4 * i + 3] = {p.x - a.x + b.x, p.y - a.y + b.y, p.z - a.z + b.z};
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
  // The colour comes from the vertex array and no normals are supplied, so lighting is off for the
  // draw and restored after it.
  if (lit) ctx.setLighting(false);
  if (ctx.wireframe) glPolygonMode(GL_FRONT, GL_LINE);
  ctx.setMaterial(material(), 0);
  if (material() && material()->isTransparent())
    ctx.stats.blendedTriangles += 2 * m_liveCount;
  else
    ctx.stats.opaqueTriangles += 2 * m_liveCount;
  ctx.setCullFace(eDrawContext::FACE_BACK);
  glPushMatrix();
  glLoadMatrixf(depthFuncOverride ? overlayModelview.m : ctx.viewMatrix().m);
  drawArrays();
  glPopMatrix();
  // The matrix went to OpenGL without passing through ctx, so ctx is told not to rely on its
  // record of the loaded one.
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
  glDrawArrays(GL_QUADS, 0, 4 * m_liveCount);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
