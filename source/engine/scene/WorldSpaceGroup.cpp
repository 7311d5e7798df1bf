/*
 * Gathers unlit meshes into eWSGroup nodes and draws them in batches sorted by material.
 * buildWSGroups() moves the meshes, then setupWSGroupCtrl() adds two controllers to the scene.
 * While a frame is drawn a group normally just queues itself; the D1 controller turns the queue
 * into two sorted lists and draws the opaque one, and the D2 controller draws the blended one, so
 * the groups must be reached before the D1 controller, and D1 before D2. Queue and lists are
 * file-wide and stamped with the frame number. The functions at the end test and split triangles
 * against a plane.
 */
#include "engine/scene/WorldSpaceGroup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/MaterialState.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eWSGroup, eWSGroup, nullptr)
E_IMPLEMENT_TABLE_CLASS(eWSGroupCtrl, eWSGroupCtrl, nullptr)

eWSRebuildTimers theWSRebuildTimers;

namespace {
const char* const WS_GROUP_NAME = "#ws";
const char* const SHADOW_MANAGER_NAME = "$ShadowManager";
// Thirteen bits, so that two texture names fit into the sort key at bits 4 to 16 and 17 to 29.
constexpr uint32_t TEXTURE_NAME_MASK = 0x1FFF;
constexpr int LIST_OPAQUE = 0;
constexpr int LIST_BLENDED = 1;

struct ListEntry {
  eTriMesh* mesh;
  uint32_t key;
};

struct MeshList {
  ListEntry entries[eWSGroup::MAX_LISTED_MESHES];
  int count = 0;
};

eWSGroup* s_queue[eWSGroup::MAX_QUEUED_GROUPS];
int s_queued = 0;
MeshList s_lists[2];
// The frames the queue and the lists were filled in: what is left from an earlier frame (a pass without its
// controller) is dropped, never drawn.
int32_t s_queueFrame = 0;
int32_t s_listFrame = 0;

// Answers 0 without a texture or bitmap. Names that differ only above bit 12 look alike, as 8193
// and 1 do; that affects the sorting, while drawList() compares the materials themselves.
uint32_t textureName(const eMaterial* m, int layer) {
  const eTexture* t = m->layer(layer);
  const eBitmap* b = t ? t->bitmap() : nullptr;
  return b ? b->textureName() & TEXTURE_NAME_MASK : 0;
}

void listMesh(eTriMesh* mesh) {
  if (mesh->hasFlags(eTriMesh::INVISIBLE) && !isKeyToggled(eWSGroup::KEY_INVISIBLE_MESHES)) return;
  int list = mesh->hasFlags(eNode::DRAW_PASS_D1) ? LIST_OPAQUE : LIST_BLENDED;
  MeshList& l = s_lists[list];
  if (l.count >= eWSGroup::MAX_LISTED_MESHES)
    eFatal(list == LIST_OPAQUE ? "WS mesh buffer DP1 overrun." : "WS mesh buffer DP2 overrun.");
  l.entries[l.count++] = {mesh, computeWSSortKey(mesh->material())};
}

void listVisibleMeshes(eDrawContext& ctx, eWSGroup* group) {
  // The cull code was stored when the group was queued; if it says wholly inside, the meshes need
  // no test of their own.
  bool inside = (uint32_t(group->cullCode()) & eObserver::CULL_MASK) == eObserver::VF_INSIDE;
  uint32_t savedCull = ctx.cullState;
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    if (!child->hasFlags(eNode::SHOWN | eNode::ENABLED) || !child->isFrameVisible()) continue;
    if (!child->isKindOf<eTriMesh>()) continue;
    eTriMesh* mesh = static_cast<eTriMesh*>(child);
    if (inside) {
      listMesh(mesh);
      continue;
    }
    const eSphere& bound = mesh->getBound();
    int cull = ctx.testSphere(bound.centre, bound.radius);
    if (cull == eObserver::VF_OUTSIDE) continue;
    if (cull == eObserver::VF_INSIDE) {
      listMesh(mesh);
      continue;
    }
    // testBox() is given just the box, so the sphere's result goes in through the context; the
    // saved value is restored after the loop.
    ctx.cullState = uint32_t(cull);
    if (mesh->isBoxBoundDirty()) {
      mesh->computeBoxBound();
      mesh->setBoxBound(mesh->boxBound());
    }
    if (ctx.testBox(mesh->boxBound()) != eObserver::VF_OUTSIDE) listMesh(mesh);
  }
  ctx.cullState = savedCull;
}

void processQueue(eDrawContext& ctx) {
  if (s_queueFrame != ctx.frameNumber) s_queued = 0;
  for (MeshList& l : s_lists) l.count = 0;
  s_listFrame = ctx.frameNumber;
  for (int g = 0; g < s_queued; ++g) listVisibleMeshes(ctx, s_queue[g]);
  for (MeshList& l : s_lists)
    std::sort(l.entries, l.entries + l.count, [](const ListEntry& a, const ListEntry& b) {
      // std::sort does not keep equal keys in order; the mesh address breaks ties, so the same
      // meshes sort alike in every frame.
      return a.key != b.key ? a.key < b.key : a.mesh < b.mesh;
    });
  s_queued = 0;
}

void drawMeshLayer(eDrawContext& ctx, eTriMesh* mesh, int layer) {
  eGeoSet* set = mesh->geoSet();
  if (!set) return;
  eMaterial* m = mesh->material();
  ((m && m->isTransparent()) ? ctx.stats.blendedTriangles : ctx.stats.opaqueTriangles) += set->getNumTriangles();
  ctx.stats.vertices += set->vertexCount();
  if (set->isIndexed()) ctx.stats.indices += set->indexCount();
  bool unlit = mesh->hasFlags(eTriMesh::NO_LIGHTING) && ctx.isLightingEnabled();
  if (unlit) glDisable(GL_LIGHTING);
  if (eModifier* modifier = mesh->modifier()) {
    // The modifier runs for layer 0 and later layers draw its result, so layer 0 has to come
    // first.
    if (layer == 0) modifier->apply(set, ctx);
    if (layer < set->texCoordSetCount() && set->texGenMode(layer) == eGeoSet::TEXGEN_ENVMAP)
      set->computeEnvMapTexCoords(ctx, layer);
    set->drawArrays(layer, false);
  } else {
    set->draw(ctx, layer);
  }
  if (unlit) glEnable(GL_LIGHTING);
}

void drawList(eDrawContext& ctx, int list) {
  MeshList& l = s_lists[list];
  if (s_listFrame != ctx.frameNumber) l.count = 0;
  if (ctx.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  ctx.scene = eScene::current();
  // Loaded once for the whole list: no mesh gets a transform of its own here, so
  // eCreateWSGroups::visit() must not take meshes from below transforms.
  ctx.loadTransform();
  for (int i = 0; i < l.count;) {
    eMaterial* m = l.entries[i].mesh->material();
    if (!m || m->layerCount() < 2) {
      ctx.setMaterial(m, 0);
      drawMeshLayer(ctx, l.entries[i].mesh, 0);
      ++i;
      continue;
    }
    int end = i + 1;
    while (end < l.count && l.entries[end].mesh->material() == m) ++end;
    // The whole run is drawn layer by layer: three meshes with two layers need two setMaterial()
    // calls instead of six.
    for (int layer = 0; layer < m->layerCount(); ++layer) {
      ctx.setMaterial(m, layer);
      for (int k = i; k < end; ++k) drawMeshLayer(ctx, l.entries[k].mesh, layer);
    }
    i = end;
  }
  l.count = 0;
  if (ctx.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

bool hasOmniLight(const eEnvironment* env) {
  for (int i = 0; i < env->lightCount(); ++i)
    if (env->light(i)->isKindOf<eOmniLight>()) return true;
  return false;
}

// drawList() sets up only a mesh's material, lighting switch and modifier, so a mesh qualifies
// only with nearly full alpha, no visibility controller and an unlit material.
bool isBatchable(eNode* child) {
  if (!child->isKindOf<eTriMesh>() || child->visibilityCtrl()) return false;
  if (std::fabs(child->alpha() - 1.0f) > eCreateWSGroups::ALPHA_TOLERANCE) return false;
  eMaterial* m = static_cast<eTriMesh*>(child)->material();
  return m && m->state() && !m->state()->isLit();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

// ---- eWSGroup ----

eWSGroup::eWSGroup() {
  setFlags(DRAW_PASS_D1);
  ++s_liveCount;
}

eWSGroup::~eWSGroup() { --s_liveCount; }

void eWSGroup::serialize(Archive& ar) {
  eGroup::serialize(ar);
  ar.serializeInt(reinterpret_cast<int32_t&>(m_childPassBits));
}

void eWSGroup::updateDrawPassFlags() { m_childPassBits = collectDrawPassFlags(); }

void eWSGroup::innerDraw(eDrawContext& ctx) {
  // Kept because ctx.cullState may have moved on by the time the queue is processed.
  m_cullCode = int(ctx.cullState);
  if (isKeyToggled(KEY_PLAIN_GROUPS)) {
    eGroup::innerDraw(ctx);
    return;
  }
  if (s_queueFrame != ctx.frameNumber) {
    s_queued = 0;
    s_queueFrame = ctx.frameNumber;
  }
  if (s_queued >= MAX_QUEUED_GROUPS) eFatal("WSGroup buffer overrun.");
  s_queue[s_queued++] = this;
}

void eWSGroup::rebuildMesh(eTriMesh* mesh) {
  eGeoSet* set = mesh->geoSet();
  if (!set) return;
  auto start = std::chrono::steady_clock::now();
  if (!set->isIndexed()) eFatal("Only indexed meshes are supported.");
  if (weldRebuiltGeoSet) weldRebuiltGeoSet(set);
  theWSRebuildTimers.volumeData += secondsSince(start);

  start = std::chrono::steady_clock::now();
  mesh->stripify();
  mesh->invalidateBoxBound();
  mesh->invalidateBound();
  theWSRebuildTimers.stripify += secondsSince(start);

  start = std::chrono::steady_clock::now();
  // Built last, from the welded and stripified triangles; a set that had no tree gets none.
  if (set->boxTree()) {
    set->setAABBTree(nullptr);
    set->buildAABBTree();
  }
  theWSRebuildTimers.boxTree += secondsSince(start);
}

// ---- eWSGroupCtrl ----

eWSGroupCtrl::eWSGroupCtrl() : eWSGroupCtrl(0) {}

eWSGroupCtrl::eWSGroupCtrl(uint32_t bits) {
  clearFlags(UPDATABLE);
  setFlags(DRAW_PASS_DA | bits);
}

void eWSGroupCtrl::innerDraw(eDrawContext& ctx) {
  // The D1 controller fills both lists. If it did not run this frame, drawList() finds the old
  // frame number and draws nothing.
  if (hasFlags(DRAW_PASS_D1)) {
    processQueue(ctx);
    drawList(ctx, LIST_OPAQUE);
  } else {
    drawList(ctx, LIST_BLENDED);
  }
}

// ---- building ----

int eCreateWSGroups::visit(eNode* node) {
  if (!node->isKindOf<eGroup>() || node->isKindOf<eScene>()) return CONTINUE;
  if (node->visibilityCtrl()) return SKIP_CHILDREN;
  const eTypeInfo* type = node->getTypeInfo();
  // Exact types are compared, so groups derived from these, transforms and eWSGroup among them,
  // end the walk; this also keeps the new groups from being batched again.
  if (node->alpha() != 1.0f || (type != eGroup::staticTypeInfo() && type != eEnvironment::staticTypeInfo()))
    return SKIP_CHILDREN;
  if (type == eEnvironment::staticTypeInfo() && !(node->parent() && node->parent()->isKindOf<eScene>())) {
    const eEnvironment* env = static_cast<const eEnvironment*>(node);
    if (env->isFogOn() || hasOmniLight(env)) return SKIP_CHILDREN;
  }
  eGroup* group = static_cast<eGroup*>(node);
  eRefPtr<eWSGroup> ws;
  // The index advances only past a child that stays: when child 0 is detached, the former child 1
  // becomes child 0.
  for (int i = 0; i < group->childCount();) {
    eNode* child = group->child(i);
    if (!isBatchable(child)) {
      ++i;
      continue;
    }
    if (!ws) {
      ws = new eWSGroup();
      ws->setName(WS_GROUP_NAME);
    }
    // Holds the mesh between detach and attach, when the group's reference may have been its last.
    eRefPtr<eNode> keep(child);
    group->detachChild(child);
    ws->attachChild(child);
    ++meshesReattached;
  }
  if (ws) {
    group->attachChild(ws.get());
    ++groupsMade;
  }
  return CONTINUE;
}

void buildWSGroups(eNode* node) {
  if (eWSGroup::liveCount() > 0) return;
  printf("INFO: building eWSGroup(s)...\n");
  eCreateWSGroups action;
  if (node) node->accept(action);
  printf("createWSGroups: _numWSGroups: %i, _numMeshesReattched: %i\n", action.groupsMade, action.meshesReattached);
}

void setupWSGroupCtrl() {
  if (eWSGroup::liveCount() == 0) return;
  eScene* scene = eScene::current();
  if (!scene) return;
  eNode* found = findNodeByNameAndType(scene, eString("global_env"), eEnvironment::staticTypeInfo());
  eGroup* target = found ? static_cast<eGroup*>(found) : scene;
  eRefPtr<eWSGroupCtrl> opaque(new eWSGroupCtrl(eNode::DRAW_PASS_D1));
  eNode* shadows = target->findChild(eString(SHADOW_MANAGER_NAME));
  target->attachChild(opaque.get(), shadows ? target->indexOfChild(shadows) : -1);
  eRefPtr<eWSGroupCtrl> blended(new eWSGroupCtrl(eNode::DRAW_PASS_D2));
  // First in the child list, yet it depends on the D1 controller; the passes, not this position,
  // have to give the order.
  target->attachChild(blended.get(), 0);
}

void setupColorClipBugFix(eNode* node) {
  struct Mark : eTraverseAction {
    int visit(eNode* n) override {
      // The scene is itself a transform, so without the exception the walk would stop at it.
      if (n->isKindOf<eTransform>() && !n->isKindOf<eScene>()) return SKIP_CHILDREN;
      if (!n->isKindOf<eWSGroup>()) return CONTINUE;
      eWSGroup* g = static_cast<eWSGroup*>(n);
      for (int i = 0; i < g->childCount(); ++i)
        if (g->child(i)->isKindOf<eTriMesh>())
          if (eGeoSet* set = static_cast<eTriMesh*>(g->child(i))->geoSet()) set->setColorClipFlag();
      return CONTINUE;
    }
  } mark;
  if (node) node->accept(mark);
}

// Bits 0 to 2 hold bits 1 to 3 of the material flags, bits 4 to 29 the texture names with the
// first layer's on top, and bit 30 is set without water, so water sorts first. Flags 6, layer
// textures 5 and 9 and no water give 3 + (9 << 4) + (5 << 17) + 0x40000000 = 0x400A0093.
uint32_t computeWSSortKey(const eMaterial* m) {
  if (!m) return 0;
  uint32_t key = (uint32_t(m->flags()) >> 1) & 0x7;
  int layers = m->layerCount();
  if (layers >= 2) {
    key |= textureName(m, 1) << 4;
    key |= textureName(m, 0) << 17;
  } else if (layers == 1) {
    key |= textureName(m, 0) << 4;
  }
  if (!(m->surface().word & eSurfaceProps::WATER)) key |= 0x40000000u;
  return key;
}

int listedWSMeshes(int list) { return s_lists[list].count; }

const eTriMesh* listedWSMesh(int list, int i) { return s_lists[list].entries[i].mesh; }

// ---- planes ----

namespace {
float planeDistance(const ePoint4& plane, const ePoint4& p) {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
}  // namespace

// Only ever sets the two answers, so the caller clears them first. A vertex within
// ON_PLANE_DISTANCE sets both, and the loop ends as soon as both are set.
void classifyGeoSetAgainstPlane(bool& front, bool& back, const eGeoSet* set, const ePoint4& plane) {
  const eIndexArray* indices = set->indices();
  const e3fXArray* positions = set->positions();
  if (!indices || !positions) return;
  for (int32_t i = 0; i < indices->count() && !(front && back); ++i) {
    uint16_t v = (*indices)[i];
    if (v >= positions->count()) continue;
    float d = planeDistance(plane, (*positions)[v]);
    if (std::fabs(d) < ON_PLANE_DISTANCE)
      front = back = true;
    else if (d < 0)
      back = true;
    else
      front = true;
  }
}

// Sides are 0 in front, 1 on the plane and 2 behind, and also index counts: distances 2, 0 and -1
// give sides 0, 1, 2 and counts 1, 1, 1.
void classifyTriangle(int counts[3], int sides[3], const uint16_t triangle[3], const ePoint4* positions,
                      const ePoint4& plane) {
  counts[0] = counts[1] = counts[2] = 0;
  for (int k = 0; k < 3; ++k) {
    float d = planeDistance(plane, positions[triangle[k]]);
    sides[k] = std::fabs(d) < ON_PLANE_DISTANCE ? 1 : (d < 0 ? 2 : 0);
    ++counts[sides[k]];
  }
}

int32_t splitEdgeAtPlane(eGeoSet* set, const ePoint4& plane, int32_t i, int32_t j) {
  const e3fXArray& p = *set->positions();
  float di = planeDistance(plane, p[i]);
  float dj = planeDistance(plane, p[j]);
  // The fraction runs from i to j: distances 3 and -1 give 3 / 4 = 0.75. The ends must lie on
  // opposite sides; equal distances would divide by zero.
  return set->addVertexBetween(i, j, di / (di - dj));
}
