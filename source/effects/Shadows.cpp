/*
 * Draws stencil shadow volumes. A caster builds a volume from a mesh, a model's shadow mesh or a
 * plain disc when it begins, and registers with the manager, which is created on demand. In the
 * draw pass the manager runs its begin node, every caster and its end node, in that order: the
 * begin node sets the GL state, each volume adds to and subtracts from the stencil, and the end
 * node restores the state and darkens the pixels whose count is not zero. The parts share globals:
 * shadowLightEye goes from caster to volume, and shadowVolumeDrawn tells the end node whether
 * there is anything to darken.
 */
#include "effects/Shadows.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/shadowRoutines.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelSet.h"
#include "engine/model/Skin.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "port/gl/GL.h"

// A macro rather than a function, so that __LINE__ is the line of the call. The location is set
// before the message is logged.
#define shadowsFatal(...) (eLogf_SetLocation("shadows", __LINE__), eLogf_Error(__VA_ARGS__))

E_IMPLEMENT_TABLE_CLASS(eSimpleShadow, eSimpleShadow, nullptr)
E_IMPLEMENT_TABLE_CLASS(eShadowVolume, eShadowVolume, nullptr)
E_IMPLEMENT_TABLE_CLASS(eShadowCtrl, eShadowCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eShadowCaster, eShadowCaster, &eShadowCaster::classHandler)
E_IMPLEMENT_TABLE_CLASS(eShadowManager, eShadowManager, &eShadowManager::classHandler)

namespace {
constexpr float TWO_PI = 6.2831855f;
constexpr float CENTROID_WEIGHT = 0.33333334f;
// Start value for the far clip parameter, near the top of the float range so that any real plane
// hit replaces it.
constexpr float NO_CLIP = 3.37e38f;
// The test volume: ring A far below, ring B at the node.
constexpr float TEST_RING_A_RADIUS = 20;
constexpr float TEST_RING_A_Z = -2500;
constexpr float TEST_RING_B_RADIUS = 40;
constexpr float TEST_RING_B_Z = 30;
constexpr float SHADOW_ALPHA = 0.5f;
constexpr float SCREEN_QUAD_DEPTH = 0.5f;
constexpr int EDGE_COUNT_X = 400;
constexpr int EDGE_COUNT_Y = 400;
constexpr uint8_t DEBUG_STENCIL_COLOUR = 4;
constexpr int DEBUG_MODE_COUNT = 4;
// Debug modes of 'Q': volumes as colour, open edges only, extruded edges as lines.
constexpr int DEBUG_OPEN_EDGES = 2;
constexpr int DEBUG_EDGE_LINES = 3;
constexpr uint8_t ADDITIVE_FLAGS_SET = eMaterial::TM_ADDITIVE << eMaterial::BLEND_SHIFT;

ePoint3 toPoint3(const ePoint4& p) { return {p.x, p.y, p.z}; }
ePoint3 cross(const ePoint3& a, const ePoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const ePoint3& a, const ePoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void vertex(const ePoint3& p) { glVertex3fv(&p.x); }

void strip3(const ePoint3& a, const ePoint3& b, const ePoint3& c) { drawStripTriangle(&a.x, &b.x, &c.x); }

// The observer's planes the extrusions are clipped to: near, far and the four guard planes.
void guardFrustum(const eObserver* observer, ePoint4 planes[6]) {
  planes[0] = observer->viewPlane(eObserver::NEAR);
  planes[1] = observer->viewPlane(eObserver::FAR);
  for (int i = 0; i < eObserver::GUARD_PLANE_COUNT; ++i) planes[2 + i] = observer->guardPlane(i);
}

// Mode 0 writes only stencil and destination alpha. The debug modes leave the stencil test off,
// which also stops stencil writes, and add up the volumes' colours on screen instead.
void beginShadowPassState(eDrawContext& ctx, eMaterial* material) {
  const int mode = shadowDebugMode();
  if (ctx.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  if (mode == 0) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  ctx.setMaterial(material, 0);
  if (mode) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  if (mode == 0) glEnable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  // Volumes are tested against the scene's depth but must not write their own, or they would hide
  // parts of the volumes drawn after them.
  glDepthMask(GL_FALSE);
  if (mode == 0) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}

void endShadowPassState(eDrawContext& ctx) {
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  ctx.setMaterial(nullptr, 0);
  glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Filled polygons have to be back before darkenShadowedPixels, whose screen quad would otherwise
  // come out as lines in wireframe.
  if (ctx.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
}

void drawScreenQuad(float x, float y, float w, float h) {
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3f(x, y, SCREEN_QUAD_DEPTH);
  glVertex3f(x + w, y, SCREEN_QUAD_DEPTH);
  glVertex3f(x, y + h, SCREEN_QUAD_DEPTH);
  glVertex3f(x + w, y + h, SCREEN_QUAD_DEPTH);
  glEnd();
}

void darkenShadowedPixels(eDrawContext& ctx) {
  // The flag is read and cleared before the early return, so a pass without volumes cannot inherit
  // it from the one before.
  const bool drawn = shadowVolumeDrawn;
  shadowVolumeDrawn = false;
  if (shadowDebugMode() || !drawn) return;
  pushOrtho2D(0, 1, 0, 1);
  ctx.setMaterial(nullptr, 0);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  ctx.setLighting(false);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Any count other than zero means shadow. The quad touches each pixel once, so overlapping
  // shadows are no darker than a single one: at alpha 0.5 a channel of 200 becomes 100 under a
  // count of 1 or 3.
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glColor4f(0, 0, 0, SHADOW_ALPHA);
  drawScreenQuad(0, 0, 1, 1);
  // beginShadowPassState sets no stencil function, so the volumes of the next pass rely on
  // GL_ALWAYS being left here.
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  ctx.setLighting(ctx.lightingOn);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  popOrtho2D();
}

// The operation applies only where a volume face passes the depth test, that is, in front of the
// scene. The two colours matter in the debug modes alone: red for the counting-up pass, blue for
// the counting-down pass.
void setStencilPass(GLenum op, uint8_t r, uint8_t b) {
  glStencilOp(GL_KEEP, GL_KEEP, op);
  if (shadowDebugMode()) glColor3ub(r, 0, b);
}

// Attaches a clone of the mesh whose skin keeps the source's bones.
eTriMesh* cloneMeshSharingBones(eTriMesh* source) {
  // Bones entered as their own copies are found by the cloner and reused, so the clone follows the
  // same skeleton as its source.
  Cloner cloner;
  if (eModifier* modifier = source->modifier(); modifier && modifier->isKindOf<ePhyTriMesh>())
    for (const ePhyTriMesh::Bone& bone : static_cast<ePhyTriMesh*>(modifier)->bones())
      if (bone.node) cloner.add(bone.node, bone.node);
  eTriMesh* clone = cloner.cloneAs(source);
  clone->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  return clone;
}

eNode* resolveRelative(Gadget* gadget, Actor* actor, const char* property, const eString& path,
                       const eTypeInfo* type) {
  NodeRefLinker linker;
  // Paths are looked up from the current scene, or from the actor when there is no scene.
  eNode* root = eScene::current() ? static_cast<eNode*>(eScene::current()) : actor;
  return linker.resolve(root, actor, gadget->name() + property, path, type);
}

bool isShownAndEnabled(const eNode* node) { return node->hasFlags(eNode::SHOWN | eNode::ENABLED); }

// A shadow mesh is hidden; drawing does not test the shown flag, so it also leaves the draw passes.
void hideShadowMesh(eTriMesh* mesh) {
  mesh->clearFlags(eNode::SHOWN);
  mesh->setDrawPassFlags(0);
  if (mesh->geoSet()) markShadowCaster(mesh->geoSet());
}

// The model volume data built so far, one per shadow mesh of a model.
struct ModelVolume {
  const eModel* model;
  VolumeTri* tris;
};
// Looked up by model address and shared by all casters whose actors use that model. The volumes
// only borrow the triangle data from here and do not delete it.
eArray<ModelVolume> s_modelVolumes;

const VolumeTri* findModelVolume(const eModel* model) {
  for (const ModelVolume& v : s_modelVolumes)
    if (v.model == model) return v.tris;
  return nullptr;
}
}  // namespace

// Each press of Q moves on by one mode and the fourth returns to normal drawing: 5 presses give
// mode 1, 8 give mode 0.
int shadowDebugMode() { return getKeyPressCount('Q') % DEBUG_MODE_COUNT; }

// The sibling must have a parent, as it is used without a check. Placing the node at the sibling's
// index plus one keeps the order of the other children.
void attachAfterSibling(eNode* node, eNode* sibling) {
  eGroup* parent = sibling->parent();
  parent->attachChild(node, parent->indexOfChild(sibling) + 1);
}

void prepareShadows() {
  // There is no manager until the first caster registers, and then there is nothing to prepare.
  if (theShadowManager) theShadowManager->prepareScene();
}

// ---- eSimpleShadow ----

eSimpleShadow::eSimpleShadow() { setDrawPassFlags(DRAW_PASS_D1); }

void eSimpleShadow::computeBound() { setBoundSphere({{0, 0, 0}, BOUND_RADIUS}); }

void eSimpleShadow::innerDraw(eDrawContext& ctx) {
  eNode::innerDraw(ctx);
  shadowVolumeDrawn = true;
  ctx.loadTransform();
  // One beginDraw and endDraw pair encloses both passes, so the geometry is set up once and drawn
  // twice.
  beginDraw(ctx);
  // Back faces count up first, front faces count down second. The order matters because GL_DECR
  // stops at zero: counting down first would lose those steps and leave false shadows behind.
  glCullFace(GL_FRONT);
  setStencilPass(GL_INCR, DEBUG_STENCIL_COLOUR, 0);
  drawVolume(ctx);
  glCullFace(GL_BACK);
  setStencilPass(GL_DECR, 0, DEBUG_STENCIL_COLOUR);
  drawVolume(ctx);
  endDraw(ctx);
}

// Fills a convex outline with one strip by taking points from both ends in turn. With n = 5 the
// order is 0, 4, 1, 3, 2 when the flag is set and 4, 0, 3, 1, 2 when it is not; the two orders
// wind opposite ways, so the two caps of a volume can face away from each other.
void eSimpleShadow::drawConvexCap(const ePoint3* points, int n, bool flag) {
  glBegin(GL_TRIANGLE_STRIP);
  int lo = 0;
  int hi = n - 1;
  for (int k = 0; k < n; ++k) {
    const bool takeLow = flag ? (k % 2 == 0) : (k % 2 == 1);
    vertex(points[takeLow ? lo++ : hi--]);
  }
  glEnd();
}

void eSimpleShadow::drawVolume(eDrawContext&) {
  ePoint3 a[TEST_VOLUME_POINTS];
  ePoint3 b[TEST_VOLUME_POINTS];
  for (int k = 0; k < TEST_VOLUME_POINTS; ++k) {
    // A step is one sixteenth of a turn: k = 4 stands at 90 degrees, and k = 16 would be back on k
    // = 0. The caps below leave out the last point of each ring.
    const float angle = float(k) * TWO_PI * 0.0625f;
    a[k] = {std::cos(angle) * TEST_RING_A_RADIUS, std::sin(angle) * TEST_RING_A_RADIUS, TEST_RING_A_Z};
    b[k] = {std::cos(angle) * TEST_RING_B_RADIUS, std::sin(angle) * TEST_RING_B_RADIUS, TEST_RING_B_Z};
  }
  drawConvexCap(a, TEST_VOLUME_POINTS - 1, false);
  glBegin(GL_TRIANGLE_STRIP);
  for (int k = 0; k < TEST_VOLUME_POINTS; ++k) {
    vertex(a[k]);
    vertex(b[k]);
  }
  glEnd();
  drawConvexCap(b, TEST_VOLUME_POINTS - 1, true);
}

// ---- eShadowVolume ----

eShadowVolume::eShadowVolume(eTriMesh* mesh) : m_mesh(mesh) {
  m_geoSet = mesh->geoSet();
  m_modifier = mesh->modifier();
  // Data built for a single mesh belongs to this volume, which m_ownsTris records for the
  // destructor. A volume made from a model cache never sets that flag here.
  m_tris = buildCheckedVolumeData(m_geoSet, m_modifier, mesh->name().c_str());
  m_ownsTris = true;
}

eShadowVolume::eShadowVolume(eModelCache* cache) : m_cache(cache) {}

eShadowVolume::~eShadowVolume() {
  if (m_ownsTris) delete[] m_tris;
}

void eShadowVolume::computeBound() { setBoundSphere({{0, 0, 0}, VOLUME_BOUND_RADIUS}); }

// Finds the geometry and its matrix to eye space for this draw. A mesh volume keeps its geometry
// and only recomputes the matrix; a cache volume looks everything up again, because the cache may
// hold another model by now. Without a model or shadow mesh the geometry stays null and drawVolume
// returns at once.
void eShadowVolume::beginDraw(eDrawContext& ctx) {
  m_ctx = &ctx;
  if (m_cache) {
    m_geoSet = nullptr;
    m_tris = nullptr;
    m_modifier = nullptr;
    if (!m_cache->isCurrent(ctx)) m_cache->updateWithActor(ctx);
    const eModel* model = m_cache->model();
    const int index = model ? model->shadowMeshIndex() : -1;
    if (index >= 0) {
      const eModel::Mesh& mesh = model->mesh(index);
      m_geoSet = mesh.geoSet.get();
      // Null if no caster has built data for this model, in which case nothing is drawn. The data
      // is shared, yet its r flags can be overwritten by each volume, since drawSilhouetteVolume
      // sets them again on every call.
      m_tris = const_cast<VolumeTri*>(findModelVolume(model));
      m_eye = m_cache->matrix(mesh.xform);
    }
  } else if (m_mesh) {
    eTransform* above = m_mesh->getParentTransform();
    const eMatrix4 world = above ? above->world().toMatrix() : eMatrix4::identity();
    // World first, then view: the result takes mesh points straight to eye space, where the light
    // and the clip planes are.
    m_eye = eMatrix4::multiply(world, ctx.viewMatrix());
  }
  // Must run before any position is read, as eyePoint takes the vertices from the geometry on the
  // CPU.
  if (m_modifier && m_geoSet) m_modifier->apply(m_geoSet, ctx);
  glPushMatrix();
  // The vertices are sent in eye space already, so the model-view matrix has to be identity until
  // endDraw pops it.
  glLoadIdentity();
}

void eShadowVolume::endDraw(eDrawContext&) { glPopMatrix(); }

ePoint3 eShadowVolume::eyePoint(int v) const { return m_eye.transformPointCopy(toPoint3((*m_geoSet->positions())[v])); }

// Follows the ray from the light through v and keeps the part from v onwards that lies inside the
// six planes. The parameter t counts in light-to-vertex distances, with t = 0 at v itself. Returns
// false when no part is left, and the outputs are then not to be used. Without a context or
// observer the full extrusion is kept.
bool eShadowVolume::clipExtrusion(ePoint3* nearOut, ePoint3* farOut, const ePoint3* v, const ePoint3* light) const {
  const ePoint3 d = *v - *light;
  *nearOut = *v;
  *farOut = *v + d * EXTRUSION_LENGTH;
  if (!m_ctx || !m_ctx->observer) return true;
  ePoint4 planes[6];
  guardFrustum(m_ctx->observer, planes);
  float t0 = 0;
  float t1 = NO_CLIP;
  for (const ePoint4& plane : planes) {
    const ePoint3 n{plane.x, plane.y, plane.z};
    const float dist = dot(n, *v) + plane.w;
    const float den = dot(n, d);
    if (dist >= 0) {
      if (den < 0) {
        // The ray leaves through this plane. With dist = 10 and den = -2 it does so at t = 5, and
        // the far point moves there if no other plane cut it sooner.
        const float t = dist / -den;
        if (t < t1) {
          *farOut = *v + d * t;
          t1 = t;
          if (t0 >= t) return false;
        }
      }
    } else {
      // The start is outside this plane and the ray does not come any closer, so none of it can be
      // visible.
      if (den <= 0) return false;
      // The ray enters through this plane. With dist = -6 and den = 3 that is at t = 2; the latest
      // entry over all planes wins.
      const float t = -dist / den;
      if (t0 < t) {
        *nearOut = *v + d * t;
        t0 = t;
        if (t >= t1) return false;
      }
    }
  }
  return true;
}

void eShadowVolume::drawVolume(eDrawContext&) {
  // Restarts with every call, so it counts the edges of one pass of one volume, not of the whole
  // frame.
  _EdgeCount = 0;
  if (!m_geoSet || !m_tris || !m_geoSet->positions()) return;
  if (shadowDebugMode() == DEBUG_OPEN_EDGES) {
    drawOpenEdges();
    return;
  }
  // Key n extrudes every lit triangle by itself through visitTriangle, without using the neighbour
  // data.
  if (isKeyToggled('n')) {
    m_geoSet->forEachTriangle(*this);
    return;
  }
  drawSilhouetteVolume();
}

void eShadowVolume::drawOpenEdges() {
  glColor3ub(255, 255, 255);
  glBegin(GL_LINES);
  const int n = m_geoSet->getNumTriangles();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      if (m_tris[i].na[k] == i) {
        vertex(eyePoint(m_tris[i].ia[k]));
        vertex(eyePoint(m_tris[i].ia[(k + 1) % 3]));
      }
  glEnd();
}

// Draws the side wall of one edge if it bounds the lit area. An edge without a neighbour carries
// the triangle's own index and is drawn from the lit side only. A shared edge is drawn when its
// triangles face the light differently, and by the higher index, whose neighbour already has a
// fresh r. If triangle 3 is lit and 7 is not, 3 skips the edge because 7 > 3, and 7 draws it.
void eShadowVolume::drawEdgeQuad(const ePoint3& p, const ePoint3& q, const ePoint3& s, const ePoint3& t,
                                 int neighbour, int i, bool lit) {
  const bool open = neighbour == i && lit;
  const bool silhouette = neighbour < i && (m_tris[neighbour].r != 0) == lit;
  if (!open && !silhouette) return;
  ++_EdgeCount;
  if (isKeyToggled('l')) return;
  if (shadowDebugMode() == DEBUG_EDGE_LINES) {
    glColor3ub(255, 255, 255);
    glBegin(GL_LINES);
    vertex(q);
    vertex(t);
    glEnd();
    return;
  }
  drawStripQuad(&p.x, &q.x, &s.x, &t.x);
}

// Builds the volume in one walk over the triangles: lit ones supply both caps, and lit and unlit
// ones supply the walls between them. Entry k of na belongs to the edge from corner k to corner k
// + 1, so the order of the calls below must match it.
void eShadowVolume::drawSilhouetteVolume() {
  const int n = m_geoSet->getNumTriangles();
  const bool lines = shadowDebugMode() == DEBUG_EDGE_LINES;
  for (int i = 0; i < n; ++i) {
    VolumeTri& tri = m_tris[i];
    const ePoint3 a = eyePoint(tri.ia[0]);
    const ePoint3 b = eyePoint(tri.ia[1]);
    const ePoint3 c = eyePoint(tri.ia[2]);
    const ePoint3 normal = cross(b - a, c - a);
    const ePoint3 g = (a + b + c) * CENTROID_WEIGHT;
    // 1 means turned away from the light, 0 lit; a light exactly in the triangle's plane counts as
    // turned away. The flag is set before clipping can skip the triangle, because later neighbours
    // still read it.
    tri.r = dot(shadowLightEye - g, normal) <= 0 ? 1 : 0;
    ePoint3 an, af, bn, bf, cn, cf;
    if (!clipExtrusion(&an, &af, &a, &shadowLightEye) || !clipExtrusion(&bn, &bf, &b, &shadowLightEye) ||
        !clipExtrusion(&cn, &cf, &c, &shadowLightEye))
      continue;
    if (tri.r == 0) {
      // The near cap runs c, b, a and the far cap a, b, c, so that both face out of the volume.
      if (!isKeyToggled('t') && !lines) strip3(cn, bn, an);
      drawEdgeQuad(af, an, bf, bn, tri.na[0], i, true);
      drawEdgeQuad(bf, bn, cf, cn, tri.na[1], i, true);
      drawEdgeQuad(cf, cn, af, an, tri.na[2], i, true);
      if (!isKeyToggled('b') && !lines) strip3(af, bf, cf);
    } else {
      // The corners are swapped compared with the lit case. A neighbour runs along the shared edge
      // in the opposite direction, so this gives the wall the same winding as if the lit triangle
      // had drawn it.
      drawEdgeQuad(bf, bn, af, an, tri.na[0], i, false);
      drawEdgeQuad(cf, cn, bf, bn, tri.na[1], i, false);
      drawEdgeQuad(af, an, cf, cn, tri.na[2], i, false);
    }
  }
}

// Closes each lit triangle into a volume of its own. Walls between two lit neighbours are drawn by
// both with opposite facing and cancel out in the stencil, so only the outer walls have an effect.
void eShadowVolume::visitTriangle(eGeoSet*, const ePoint4* p0, const ePoint4* p1, const ePoint4* p2) {
  const ePoint3 a = m_eye.transformPointCopy(toPoint3(*p0));
  const ePoint3 b = m_eye.transformPointCopy(toPoint3(*p1));
  const ePoint3 c = m_eye.transformPointCopy(toPoint3(*p2));
  const ePoint3 normal = cross(b - a, c - a);
  const ePoint3 g = (a + b + c) * CENTROID_WEIGHT;
  if (dot(shadowLightEye - g, normal) <= 0) return;
  ePoint3 an, af, bn, bf, cn, cf;
  if (!clipExtrusion(&an, &af, &a, &shadowLightEye) || !clipExtrusion(&bn, &bf, &b, &shadowLightEye) ||
      !clipExtrusion(&cn, &cf, &c, &shadowLightEye))
    return;
  if (!isKeyToggled('t')) strip3(cn, bn, an);
  if (!isKeyToggled('l')) {
    _EdgeCount += 3;
    glBegin(GL_TRIANGLE_STRIP);
    // Three walls in one strip of eight vertices; the first pair is repeated at the end to close
    // the ring.
    for (const ePoint3* p : {&af, &an, &bf, &bn, &cf, &cn, &af, &an}) vertex(*p);
    glEnd();
  }
  if (!isKeyToggled('b')) strip3(af, bf, cf);
}

// ---- eShadowCtrl ----

eShadowCtrl::eShadowCtrl(bool begin) : m_begin(begin ? 1 : 0) {
  setDrawPassFlags(DRAW_PASS_D1);
  setName(begin ? "bgnShadowPass" : "endShadowPass");
  if (begin) {
    m_material = new eMaterial;
    m_material->setFlags(uint8_t((m_material->flags() & ~eMaterial::BLEND_MASK) | ADDITIVE_FLAGS_SET));
  }
}

eShadowCtrl::~eShadowCtrl() { m_material.release(); }

void eShadowCtrl::computeBound() { setBoundSphere({{0, 0, 0}, BOUND_RADIUS}); }

// One class serves both ends of the pass, and inShadowPass ties them together: a second begin or
// an end without a begin is reported.
void eShadowCtrl::innerDraw(eDrawContext& ctx) {
  eNode::innerDraw(ctx);
  ctx.flushMultiXforms(nullptr);
  if (m_begin) {
    if (inShadowPass) shadowsFatal("no endShadowPass.");
    inShadowPass = true;
    beginShadowPassState(ctx, m_material.get());
    return;
  }
  if (!inShadowPass) shadowsFatal("no beginShadowPass.");
  inShadowPass = false;
  // Has to come before the darkening, which needs the colour writes that the begin node switched
  // off.
  endShadowPassState(ctx);
  darkenShadowedPixels(ctx);
  if (const int mode = shadowDebugMode())
    printfAt(EDGE_COUNT_X, EDGE_COUNT_Y, "_EdgeCount = %i / %s / Q = %i", _EdgeCount,
             isKeyToggled('n') ? "all edges" : "silhuette", mode);
  // The volumes set the cull face by calling glCullFace directly, not through ctx. Two different
  // settings in a row end on back faces whichever one ctx held before.
  ctx.setCullFace(eDrawContext::FACE_FRONT);
  ctx.setCullFace(eDrawContext::FACE_BACK);
}

// ---- eShadowCaster ----

eShadowCaster::eShadowCaster() = default;

eShadowCaster::~eShadowCaster() { delete m_volume; }

int eShadowCaster::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("enableShadowCaster", nullptr);
    e->enumMessage("disableShadowCaster", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("hideMesh", offsetof(eShadowCaster, hideMesh), false);
    e->enumStringProp("mesh", offsetof(eShadowCaster, mesh), "");
    e->enumFloatProp("sbOffsetX", offsetof(eShadowCaster, sbOffsetX), 0);
    e->enumFloatProp("sbOffsetY", offsetof(eShadowCaster, sbOffsetY), 50);
    e->enumFloatProp("sbOffsetZ", offsetof(eShadowCaster, sbOffsetZ), 0);
    e->enumFloatProp("sbRadius", offsetof(eShadowCaster, sbRadius), 50);
    e->enumFloatProp("secondSphereDist", offsetof(eShadowCaster, secondSphereDist), 200);
    e->enumIntProp("numSimpleVerts", offsetof(eShadowCaster, numSimpleVerts), 12);
    e->enumFloatProp("simpleRadius", offsetof(eShadowCaster, simpleRadius), 32);
    e->enumFloatProp("simpleOffset", offsetof(eShadowCaster, simpleOffset), 32);
    e->enumStringProp("simpleRoot", offsetof(eShadowCaster, simpleRoot), ".");
    e->enumBoolProp("forceSimple", offsetof(eShadowCaster, forceSimple), false);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  // The switch messages need an object; with none, they go on to the default handler like any
  // other message.
  if (auto* caster = static_cast<eShadowCaster*>(object)) {
    if (msg->is("enableShadowCaster")) return caster->m_enabled = true, 1;
    if (msg->is("disableShadowCaster")) return caster->m_enabled = false, 1;
  }
  return defaultClassHandler(object, msg);
}

void eShadowCaster::restart() {
  Gadget::restart();
  m_enabled = true;
  // A world-space point: drawVolume takes it to eye space with the view matrix alone.
  m_lightPosition = {0, 0, LIGHT_HEIGHT};
}

void eShadowCaster::makeModelVolume(Actor* actor) {
  eModelSet* set = eModelSetArray::getModelSetOf(actor);
  if (!set) return;
  for (int i = 0; i < set->modelCount(); ++i) {
    eModel* model = set->model(i);
    const int index = model->shadowMeshIndex();
    if (index < 0) {
      printf("%s\n", model->name().c_str());
      error("no shadow mesh in model '%s'.", model->name().c_str());
    }
    // Built once per model; later casters using the same model find the entry and share it.
    if (findModelVolume(model)) continue;
    const eModel::Mesh& shadow = model->mesh(index);
    s_modelVolumes.append({model, buildCheckedVolumeData(shadow.geoSet.get(), shadow.skin.get(),
                                                         model->meshName(index).c_str())});
  }
  // The volume gets the cache rather than a mesh, so it can follow a change of model. Without a
  // cache there is no volume and begin does not register the caster.
  if (eModelCache* cache = getModelCache(actor)) m_volume = new eShadowVolume(cache);
}

// Makes a flat disc to stand in for a detailed shadow mesh. With 12 vertices they are 30 degrees
// apart: the strip starts with i = 11 at 330 degrees, then i = 0 at 0 degrees, which for radius
// and offset 32 is (32, 0, 32).
void eShadowCaster::makeSimpleShadow(Actor* actor) {
  const int n = numSimpleVerts > MIN_SIMPLE_VERTS ? numSimpleVerts : MIN_SIMPLE_VERTS;
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(n);
  e3fXArray& positions = *set->positions();
  for (int k = 0; k < n; ++k) {
    // Zig-zag order n-1, 0, n-2, 1, ... makes the disc one strip.
    const int i = k % 2 == 0 ? n - 1 - k / 2 : k / 2;
    const float a = float(i) * TWO_PI / float(n);
    positions[k] = {std::cos(a) * simpleRadius, std::sin(a) * simpleRadius, simpleOffset, 1.0f};
  }
  eRefPtr<eIndexArray> strips(new eIndexArray(1));
  (*strips)[0] = uint16_t(n);
  set->setStripArray(strips.get());
  set->rebuildAABBTree();
  eTriMesh* disc = new eTriMesh(SIMPLE_SHADOW_NAME, nullptr, nullptr, eBox3::empty());
  disc->setGeoSet(set.get());
  disc->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  eNode* root = resolveRelative(this, actor, ".simpleRoot", simpleRoot, eGroup::staticTypeInfo());
  // A root that is missing or not a group falls back to the actor.
  auto* group = root && root->isKindOf<eGroup>() ? static_cast<eGroup*>(root) : actor;
  group->attachChild(disc);
  m_volume = new eShadowVolume(disc);
  hideShadowMesh(disc);
}

// Chooses the shadow's source: the model's own shadow mesh, a named mesh, or the disc when no mesh
// is named or the named one gives no volume. A simpleRadius of zero or less rules out the disc,
// and the caster may then stay without a volume.
void eShadowCaster::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_visibilityAncestor = nullptr;
  delete m_volume;
  m_volume = nullptr;
  m_prepared = false;
  m_meshMadeHere = false;
  if (mesh.equals(MODEL_MESH) && !forceSimple) {
    makeModelVolume(actor);
  } else if (mesh.length() > 0) {
    eNode* found = resolveRelative(this, actor, ".mesh", mesh, eTriMesh::staticTypeInfo());
    if (found && found->isKindOf<eTriMesh>()) {
      auto* node = static_cast<eTriMesh*>(found);
      // A mesh that casts is taken out of drawing. If the original has to stay visible, a clone
      // next to it takes over the casting.
      if (!hideMesh) {
        eTriMesh* clone = cloneMeshSharingBones(node);
        attachAfterSibling(clone, node);
        clone->setName(CLONE_NAME);
        node = clone;
        m_meshMadeHere = true;
        warning("_hideMesh = false");
      }
      hideShadowMesh(node);
      if (!forceSimple && node->geoSet()) m_volume = new eShadowVolume(node);
    }
    if (!m_volume && simpleRadius > 0) {
      makeSimpleShadow(actor);
      m_meshMadeHere = !hideMesh;
    }
  } else if (simpleRadius > 0) {
    makeSimpleShadow(actor);
  }
  if (m_volume) eShadowManager::addCaster(this);
}

void eShadowCaster::end() {
  if (m_volume) {
    // The node is asked of the volume, so it has to be detached before the volume is deleted.
    if (m_meshMadeHere)
      if (eTriMesh* node = m_volume->meshNode()) node->detach();
    delete m_volume;
    m_volume = nullptr;
    eShadowManager::removeCaster(this);
  }
  Gadget::end();
}

void eShadowCaster::drawVolume(eDrawContext& ctx) {
  Actor* actor = owner();
  if (!m_volume || !m_enabled || !actor || !isShownAndEnabled(actor)) return;
  // A caster that began after the scene was prepared finds its ancestor now.
  if (!m_visibilityAncestor) m_visibilityAncestor = findVisibilityAncestor(actor);
  if (!isShownAndEnabled(m_visibilityAncestor)) return;
  const eMatrix4& view = ctx.viewMatrix();
  shadowLightEye = view.transformPointCopy(m_lightPosition);
  // A radius of zero or less, or no observer, turns off both the distance test and the culling.
  if (sbRadius > 0 && ctx.observer) {
    const ePoint3 c = actor->world().transformPoint({sbOffsetX, sbOffsetY, sbOffsetZ});
    const ePoint3 toCamera = ctx.observer->world().pos - c;
    // Counting on depth pass gives wrong results once the camera is inside a volume, so a caster
    // within two radii of it is skipped: 100 units for a radius of 50.
    if (dot(toCamera, toCamera) < 4 * sbRadius * sbRadius) return;
    const ePoint3 e = view.transformPointCopy(c);
    ePoint3 d = e - shadowLightEye;
    const float len = std::sqrt(dot(d, d));
    if (len != 0) d = d * (1 / len);
    const ePoint3 e2 = e + d * secondSphereDist;
    // The shadow widens away from the light in proportion to distance. With the light 1000 away,
    // radius 50 and a second sphere 200 further on, that sphere gets 1200 * 50 / 1000 = 60. At
    // length zero there is no direction, and both spheres coincide.
    const float r2 = len != 0 ? (secondSphereDist + len) * sbRadius / len : sbRadius;
    for (int i = 0; i < eObserver::VIEW_PLANE_COUNT; ++i) {
      const ePoint4& plane = ctx.observer->viewPlane(i);
      // Both spheres must be outside the same plane. Then everything between them is outside as
      // well, which would not follow from two different planes.
      if (planeDistance(plane, e) < -sbRadius && planeDistance(plane, e2) < -r2) return;
    }
  }
  m_volume->innerDraw(ctx);
}

// ---- eShadowManager ----

eShadowManager::eShadowManager() {
  setName(NODE_NAME);
  setFlags(NEVER_CULLED);
  setDrawPassFlags(DRAW_PASS_D1);
  theShadowManager = this;
}

eShadowManager::~eShadowManager() {
  m_begin.release();
  m_end.release();
  for (auto& caster : m_casters) caster.release();
  m_casters.freeStorage();
  // Cleared only if it still points here, so a newer manager stays registered.
  if (theShadowManager == this) theShadowManager = nullptr;
}

int eShadowManager::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (eString(option).equals("-nosv")) {
      noShadowVolumes = true;
      return 1;
    }
    return -1;
  }
  return eNode::classHandler(object, msg);
}

// The manager is always drawn; the casters do their own culling in drawVolume.
int eShadowManager::cullTest(eDrawContext&) { return eObserver::VF_INSIDE; }

int eShadowManager::addCaster(eShadowCaster* caster) {
  // The constructor stores the new manager in theShadowManager, so the result of new is not
  // needed.
  if (!theShadowManager) new eShadowManager;
  theShadowManager->m_casters.append(eRefPtr<eShadowCaster>(caster));
  // The index holds only until an earlier caster is removed, as removal moves the later ones down.
  return theShadowManager->m_casters.count() - 1;
}

void eShadowManager::removeCaster(eShadowCaster* caster) {
  if (!theShadowManager) return;
  auto& list = theShadowManager->m_casters;
  for (int i = 0; i < list.count(); ++i)
    if (list[i].get() == caster) {
      // The list may hold the last reference; this one keeps the caster alive until the removal is
      // finished.
      eRefPtr<eShadowCaster> keep = list[i];
      list.removeOrdered(i);
      return;
    }
}

void eShadowManager::innerDraw(eDrawContext& ctx) {
  if (noShadowVolumes || !(renderFeatureMask & RENDER_FEATURE_SHADOW_VOLUMES) || m_casters.count() == 0) return;
  // Without both nodes no caster is drawn, because the volumes depend on the state set and
  // restored around them.
  if (!m_begin || !m_end) return;
  m_begin->innerDraw(ctx);
  for (int i = 0; i < m_casters.count(); ++i) m_casters[i]->drawVolume(ctx);
  m_end->innerDraw(ctx);
}
