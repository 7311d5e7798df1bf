/*
 * Draws many camera-facing quads in batches, one batch per shared target. Each proxy node
 * registers its target in begin(), which also counts the room needed, and animBillboardsBuild()
 * then allocates the instances and loads the images. While the scene is drawn, a proxy only
 * records its position and scale in the target. The billboard pass later draws those records and
 * empties them for the next batch. Targets are held in two global lists, unsorted and sorted,
 * until shutdown.
 */
#include "engine/geometry/AnimBillboard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoGL.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/XRef.h"

E_IMPLEMENT_TABLE_CLASS(eAnimBillboardTarget, eAnimBillboardTarget, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eAnimBillboardProxy, eAnimBillboardProxy, nullptr)

eArray<eRefPtr<eAnimBillboardTarget>> theAnimBillboardLists[2];

namespace {
GLuint s_quadList = 0;

// Runs during static initialisation and hooks the batch drawing into the render pass, so no
// explicit set-up call is needed.
const bool s_drawInstalled = [] {
  drawPassBillboards = &animBillboardsDraw;
  return true;
}();

// Orders by ascending z. The positions are in eye space, where the view looks along negative z, so
// an instance at -50 is drawn before a nearer one at -10, as blending needs.
int compareDepth(const void* a, const void* b) {
  return static_cast<const eAnimBillboardTarget::Instance*>(b)->z <
                 static_cast<const eAnimBillboardTarget::Instance*>(a)->z
             ? 1
             : -1;
}

void compileQuad() {
  // Compiled once and shared by all targets; shutdown sets the id back to 0, so a later build
  // compiles it again.
  if (s_quadList) return;
  s_quadList = glGenLists(1);
  glNewList(s_quadList, GL_COMPILE);
  glColor3f(1, 1, 1);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0, 1);
  // Corners lie at -1 and 1, so scaling by a half width and half height gives the full size.
  glVertex3f(-1, -1, 0);
  glTexCoord2f(1, 1);
  glVertex3f(1, -1, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-1, 1, 0);
  glTexCoord2f(1, 0);
  glVertex3f(1, 1, 0);
  glEnd();
  glEndList();
}
}  // namespace

// ---- eAnimBillboardTarget ----

eAnimBillboardTarget::~eAnimBillboardTarget() { m_instances.freeStorage(); }

// The order of these calls is the stored layout; changing it breaks existing data.
void eAnimBillboardTarget::serialize(Archive& ar) {
  ar.serializeByte(sorted);
  serializeString(ar, name);
  ar.serializeFloat(offset.x);
  ar.serializeFloat(offset.y);
  ar.serializeFloat(offset.z);
  ar.serializeFloat(halfWidth);
  ar.serializeFloat(halfHeight);
}

// Called once per registered proxy, before build() uses the total to reserve space.
void eAnimBillboardTarget::addCapacity() {
  if (m_capacity >= MAX_INSTANCES)
    eFatal("eAnimBillboardTarget '%s': more than MAX_INSTANCES (%i) proxies.", name.c_str(), MAX_INSTANCES);
  ++m_capacity;
}

void eAnimBillboardTarget::build() {
  m_instances.setCapacity(m_capacity);
  m_count = 0;
  m_images.load(name, sorted ? eMaterial::TM_BLEND : eMaterial::TM_OPAQUE, false);
}

void eAnimBillboardTarget::addInstance(eDrawContext& ctx) {
  // A proxy drawn more than once between two batches (several views) needs more room than its capacity.
  if (m_count >= MAX_INSTANCES) {
    if (!m_overflowWarned)
      printf("WARNING: eAnimBillboardTarget '%s': more than MAX_INSTANCES (%i) instances in one batch.\n",
             name.c_str(), MAX_INSTANCES);
    m_overflowWarned = true;
    return;
  }
  const eMatrixStackEntry& top = ctx.matrixStack.top();
  // Only the transformed position and the scale are kept. Leaving out the rotation is what makes
  // the quad face the viewer.
  const ePoint3 p = top.matrix.projectPoint(offset);
  const Instance entry{p.x, p.y, p.z, top.scale};
  // Slots from earlier batches are reused: m_count returns to 0 after a batch but the array keeps
  // its entries. After a batch of 5, the next one overwrites those 5 and appends the sixth.
  if (m_count < m_instances.count())
    m_instances[m_count] = entry;
  else
    m_instances.append(entry);
  ++m_count;
}

void eAnimBillboardTarget::drawBatch(eDrawContext& ctx) {
  if (m_count == 0) return;
  eMaterial* material = m_images.getMaterialAt(ctx.currentTime);
  if (!material) {
    // Without a material the records are still dropped, or they would pile up into the next batch.
    m_count = 0;
    return;
  }
  ctx.setMaterial(material, 0);
  if (sorted == 1) qsort(m_instances.data(), size_t(m_count), sizeof(Instance), &compareDepth);
  eMatrix4 view{};
  // Column-major matrix: the diagonal holds the scale and elements 12 to 14 the position. Only
  // these change per instance, so the constant elements are set once.
  view.m[10] = 1;
  view.m[15] = 1;
  for (int i = 0; i < m_count; ++i) {
    const Instance& e = m_instances[i];
    view.m[0] = e.scale * halfWidth;
    view.m[5] = e.scale * halfHeight;
    view.m[12] = e.x;
    view.m[13] = e.y;
    view.m[14] = e.z;
    glLoadMatrixf(view.m);
    glCallList(s_quadList);
  }
  // The loop loaded matrices directly into GL, so the context must not assume that its last
  // transform is still in place.
  ctx.invalidateLoadedTransform();
  m_count = 0;
}

// ---- eAnimBillboardProxy ----

eAnimBillboardProxy::eAnimBillboardProxy() {
  setFlags(PROXY_DRAW_PASSES);
  ++s_liveProxies;
}

eAnimBillboardProxy::eAnimBillboardProxy(eAnimBillboardTarget* target) : eAnimBillboardProxy() { m_target = target; }

eAnimBillboardProxy::eAnimBillboardProxy(const eAnimBillboardProxy* source, Cloner& cloner)
    : eNode(source, cloner), m_target(source->m_target) {
  // A clone has not registered yet; with the flag still set, its begin() would return early and
  // its room would not be counted.
  clearFlags(TARGET_REGISTERED);
  ++s_liveProxies;
}

eAnimBillboardProxy::~eAnimBillboardProxy() { --s_liveProxies; }

void eAnimBillboardProxy::serialize(Archive& ar) {
  eNode::serialize(ar);
  ar.serializeRef(m_target);
}

void eAnimBillboardProxy::innerDraw(eDrawContext& ctx) {
  if (m_target) m_target->addInstance(ctx);
}

void eAnimBillboardProxy::computeBound() {
  if (!m_target) {
    setBoundSphere({{0, 0, 0}, -1});
    return;
  }
  // Half the quad's diagonal, which encloses it whichever way it faces: half sizes 3 and 4 give
  // radius 5.
  const float r = std::sqrt(m_target->halfWidth * m_target->halfWidth + m_target->halfHeight * m_target->halfHeight);
  setBoundSphere({m_target->offset, r});
}

void eAnimBillboardProxy::begin() {
  // Keeps a repeated begin() from counting the same proxy twice.
  if (hasFlags(TARGET_REGISTERED)) return;
  setFlags(TARGET_REGISTERED);
  if (m_target) registerBillboardTarget(m_target.get());
}

// ---- the global lists ----

void registerBillboardTarget(eAnimBillboardTarget* target) {
  // A target enters its list once but gains room for every proxy: three proxies of one target give
  // one list entry and a capacity of 3.
  if (!target->registered) {
    target->registered = 1;
    theAnimBillboardLists[target->sorted ? 1 : 0].append(eRefPtr<eAnimBillboardTarget>(target));
  }
  target->addCapacity();
}

void animBillboardsEnsureManager() {
  if (eAnimBillboardProxy::liveCount() > 0) eXRefManager::getXRefManager();
}

// Has to run after the proxies have begun, since it reads the lists and capacities they fill, and
// needs a current GL context for the display list.
void animBillboardsBuild() {
  compileQuad();
  for (auto& list : theAnimBillboardLists)
    for (eRefPtr<eAnimBillboardTarget>& target : list) target->build();
}

void animBillboardsDraw(eDrawContext& ctx) {
  // The D2 pass draws the sorted, blended targets; any other pass draws the unsorted ones.
  eArray<eRefPtr<eAnimBillboardTarget>>& list = theAnimBillboardLists[(ctx.passFilter & eNode::DRAW_PASS_D2) ? 1 : 0];
  for (eRefPtr<eAnimBillboardTarget>& target : list) target->drawBatch(ctx);
}

void animBillboardsShutdown() {
  // Skips the GL call when the GL objects have been abandoned, but the id is forgotten either way.
  if (s_quadList && !glObjectsAbandoned) glDeleteLists(s_quadList, 1);
  s_quadList = 0;
  for (auto& list : theAnimBillboardLists) {
    // Cleared before the list lets go of its references, while the target surely still exists; a
    // target that others keep alive can then register again.
    for (eRefPtr<eAnimBillboardTarget>& target : list) target->registered = 0;
    list.freeStorage();
  }
}
