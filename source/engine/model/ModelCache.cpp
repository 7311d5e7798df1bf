/*
 * Evaluates, once per frame and view, the matrices and alphas of the model an actor wears, and
 * draws its meshes with them. draw calls update, which fills the arrays from the matrix stack
 * downwards unless the stamp is current, then draws the opaque or the blended range of meshes. The
 * model is shared between actors: it holds the slot numbers of xform operations and virtual
 * xforms, while the lists of operations live in each cache. init must size the arrays before
 * anything is evaluated.
 */
#include "engine/model/ModelCache.h"

#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/material/Material.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/model/BoneCtrl.h"
#include "engine/model/ModelProxy.h"
#include "engine/model/ModelSet.h"
#include "engine/model/Morph.h"
#include "engine/model/Skin.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SndEmiter.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eModelCache, eModelCache, &defaultClassHandler)

#define modelFatal(...) (eLogf_SetLocation("model", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
// The models an actor's xform names must be bound in: its set's, or its own model when it has no set.
template <typename F>
void forEachModelOf(const eModelCache& cache, F f) {
  if (eModelSet* set = eModelSetArray::getModelSetOf(cache.actor())) {
    for (int i = 0; i < set->modelCount(); ++i) f(i, set->model(i));
  } else if (cache.model()) {
    f(0, cache.model());
  }
}

// The model's own lights take GL's first light slots; the lighting state around is saved and restored whole.
void beginModelLighting(const eModel& model) {
  glPushAttrib(GL_LIGHTING_BIT);
  glMatrixMode(GL_MODELVIEW);
  // GL transforms a light's position by the modelview matrix current at the call. With the
  // identity the rig stays fixed to the viewer and does not turn with the actor.
  glLoadIdentity();
  const float black[4] = {0, 0, 0, 0};
  for (int k = 0; k < eModel::LIGHTS; ++k) {
    GLenum light = GLenum(GL_LIGHT0 + k);
    glEnable(light);
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_SPECULAR, black);
    glLightfv(light, GL_DIFFUSE, &model.lightDiffuse[k].x);
    glLightfv(light, GL_POSITION, &model.lightDirection[k].x);
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &model.ambient.x);
}

// GL_LIGHTING_BIT covers material parameters too, so the pop also undoes material changes made
// while drawing; ctx is told which state is in force again.
void endModelLighting(eDrawContext& ctx, eMaterialState* stateBefore) {
  glPopAttrib();
  ctx.noteMaterialStateRestored(stateBefore);
}
}  // namespace

eModelCache::eModelCache() = default;

eModelCache::eModelCache(const eModelCache* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_model(source->m_model), m_qualityMask(source->m_qualityMask) {
  // The copy gets arrays of its own and has no actor yet; its stamp is still -1, so the first
  // update evaluates it. Registered operations are not copied.
  init(nullptr, source->m_model, source->m_capacity);
  m_emitterAttenuation = source->m_emitterAttenuation;
  // The actor's copy is still being built while its children (which hold this cache) are cloned.
  if (const Actor* actor = source->m_actor)
    cloner.whenDone([this, actor, &cloner] {
      if (eObject* copy = cloner.findClone(actor)) bindActor(static_cast<Actor*>(copy));
    });
}

eModelCache::~eModelCache() {
  // Readers of current() must not be left with freed matrices. The actor's link is cleared only if
  // no other cache has taken it over.
  if (s_current == this) s_current = nullptr;
  if (m_actor && m_actor->modelLink() == this) m_actor->setModelLink(nullptr);
  delete[] m_matrices;
  delete[] m_alphas;
}

void eModelCache::init(Actor* actor, eModel* model, int capacity) {
  for (eXformOp*& op : m_xformOps) op = nullptr;
  delete[] m_matrices;
  delete[] m_alphas;
  m_capacity = capacity > 0 ? capacity : 0;
  m_matrices = new eMatrix4[size_t(m_capacity > 0 ? m_capacity : 1)];
  m_alphas = new float[size_t(m_capacity > 0 ? m_capacity : 1)];
  for (int i = 0; i < m_capacity; ++i) {
    m_matrices[i] = eMatrix4::identity();
    m_alphas[i] = 1;
  }
  bindActor(actor);
  m_model = model;
}

void eModelCache::bindActor(Actor* actor) {
  if (m_actor && m_actor != actor && m_actor->modelLink() == this) m_actor->setModelLink(nullptr);
  m_actor = actor;
  if (actor) actor->setModelLink(this);
}

void eModelCache::reset() {
  m_stamp = -1;
  m_nodeRefMask = DEFAULT_NODE_REF_MASK;
  m_emitterAttenuation = 1.0f;
}

void eModelCache::selectModel(int i) {
  if (eModelSet* set = eModelSetArray::getModelSetOf(m_actor))
    if (eModel* model = set->getModel(i)) m_model = model;
}

void eModelCache::setHighQualityLodBit(int n) {
  std::printf("%s - setHighQualityLodBit: %i\n", m_actor ? m_actor->name().c_str() : "", n);
  // 0 gives QUALITY_LOW, 0x2000, and 1 gives QUALITY_HIGH, 0x4000.
  m_qualityMask = uint16_t(QUALITY_LOW << n);
}

// ---- evaluation ----

int32_t eModelCache::frameStamp(const eDrawContext& ctx) {
  // Stamps are distinct as long as view indices stay below 8: view 1 of frame 10 gives 81, view 0
  // of frame 11 gives 88.
  return splitScreenViewIndex + STAMP_VIEWS * ctx.frameNumber;
}

// The caller's matrix stack must already include the actor's transform, whereas updateWithActor
// multiplies it in itself. Both set the same stamp, so the first of them in a frame and view
// decides the matrices.
void eModelCache::update(eDrawContext& ctx) {
  if (isCurrent(ctx)) return;
  m_stamp = frameStamp(ctx);
  evaluateXforms(ctx);
}

void eModelCache::updateWithActor(eDrawContext& ctx) {
  if (isCurrent(ctx)) return;
  m_stamp = frameStamp(ctx);
  ctx.matrixStack.push();
  if (m_actor) ctx.matrixStack.multiplySRP(m_actor->local());
  evaluateXforms(ctx);
  ctx.matrixStack.pop();
}

void eModelCache::evaluateXforms(eDrawContext& ctx) {
  if (!m_model || m_capacity == 0 || !m_actor) return;
  // The root takes the top of the matrix stack; its own srpCtrl is not evaluated.
  m_matrices[0] = ctx.matrixStack.top().matrix;
  m_alphas[0] = 1;
  int n = m_model->xformCount() < m_capacity ? m_model->xformCount() : m_capacity;
  uint16_t mask = lodMask();
  const eAnimate& actorTime = m_actor->anim();
  const eScene* scene = eScene::current();
  for (int i = 1; i < n; ++i) {
    const eModel::Xform& x = m_model->xform(i);
    // A skipped xform keeps its old matrix. No xform that passes the mask reads it as a parent,
    // since setupLodBits gives the ancestors of an xform its bits as well.
    if (!(x.lodBits & mask)) continue;
    const eAnimate& time = x.independentTime && scene ? scene->anim() : actorTime;
    eMatrix4& m = m_matrices[i];
    eMatrix4::multiplyTo(x.srpCtrl->evaluateAnim(time).toMatrix(), m_matrices[x.parent], m);
    // Operations change the matrix after the parent is applied, so the xforms below inherit the
    // change. They come before the billboard step, which overwrites rotation and scale.
    if (x.opSlot != eModel::NO_SLOT && m_xformOps[x.opSlot]) m_xformOps[x.opSlot]->apply(m);
    if (x.billboard) {
      // Replaces the rotation but keeps the translation in m[12] to m[14]. The length of the first
      // row becomes a uniform scale, so (0, 2, 0, 0) gives s = 2; local z then points up in view
      // space and local y away from the viewer.
      float s = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2] + m.m[3] * m.m[3]);
      const float rows[12] = {s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0};
      for (int k = 0; k < 12; ++k) m.m[k] = rows[k];
    }
    m_alphas[i] = m_alphas[x.parent] * (x.alphaCtrl ? x.alphaCtrl->evaluateAnim(actorTime) : 1.0f);
  }
}

// ---- drawing ----

void eModelCache::draw(eDrawContext& ctx) {
  if (!m_model || !m_actor) return;
  update(ctx);
  s_current = this;
  const eRefPtr<eMaterialState> stateBefore(ctx.materialState());
  beginModelLighting(*m_model);
  bool opaquePass = (ctx.passFilter & eNode::DRAW_PASS_D1) != 0;
  int begin = opaquePass ? 0 : m_model->opaqueMeshCount();
  int end = opaquePass ? m_model->opaqueMeshCount() : begin + m_model->blendedMeshCount();
  uint16_t mask = lodMask();
  for (int i = begin; i < end && i < m_model->meshCount(); ++i) {
    const eModel::Mesh& mesh = m_model->mesh(i);
    if (!(mesh.lodBits & mask) || mesh.xform >= m_capacity) continue;
    float alpha = m_alphas[mesh.xform];
    if (mesh.alphaCtrl) alpha *= mesh.alphaCtrl->evaluateAnim(m_actor->anim());
    if (alpha >= 1) {
      drawMesh(mesh, ctx, m_actor);
    } else if (alpha > 0) {
      float saved = ctx.multiplyAlpha(alpha);
      drawMesh(mesh, ctx, m_actor);
      ctx.restoreAlpha(saved);
    }
  }
  // drawMesh loads matrices directly into GL, so the transform that ctx takes as loaded is out of
  // date.
  ctx.invalidateLoadedTransform();
  endModelLighting(ctx, stateBefore.get());
}

void eModelCache::drawMesh(const eModel::Mesh& mesh, eDrawContext& ctx, Actor* actor) {
  eGeoSet* set = mesh.geoSet.get();
  if (!set) return;
  glMatrixMode(GL_MODELVIEW);
  if (mesh.skin) {
    eModifier* chained = mesh.skin->chained();
    // The weight controller hangs on the shared model, so it is pointed at this actor before each
    // apply.
    if (chained && chained->isKindOf<eMorpherMod>())
      if (eMultiBlockIndexCtrl* weights = static_cast<eMorpherMod*>(chained)->weightCtrl()) weights->setNode(actor);
    // The bone matrices already lead to view space, so skinned vertices are drawn under the
    // identity.
    glLoadIdentity();
    mesh.skin->apply(set, ctx);
  } else {
    glLoadMatrixf(m_matrices[mesh.xform].m);
  }
  eMaterial* material = mesh.material.get();
  int passes = material && set->texCoordSetCount() >= 1 ? material->layerCount() : 1;
  if (passes < 1) passes = 1;
  for (int i = 0; i < passes; ++i) {
    ctx.setMaterial(material, i);
    (material && material->isTransparent() ? ctx.stats.blendedTriangles : ctx.stats.opaqueTriangles) +=
        set->getNumTriangles();
    ctx.stats.strips += set->stripCount();
    ctx.stats.vertices += set->vertexCount();
    set->draw(ctx, i);
  }
}

// ---- xform operations and virtual xforms ----

int eModelCache::allocXformOpSlot(const eString& xformName) {
  for (int slot = 0; slot < XFORM_OP_SLOTS; ++slot) {
    // An empty list here is not enough: slot numbers are stored in the shared models, and another
    // actor's cache may have given this one to a different xform.
    if (m_xformOps[slot]) continue;
    // A slot serves one xform across the models, so that no actor's list runs at another actor's bone.
    bool heldElsewhere = false;
    forEachModelOf(*this, [&](int, eModel* model) {
      for (int x = 0; x < model->xformCount(); ++x)
        if (model->xform(x).opSlot == slot && !(model->xformName(x) == xformName)) heldElsewhere = true;
    });
    if (!heldElsewhere) return slot;
  }
  modelFatal("Too many xform ops, max %i, xform '%s'.", XFORM_OP_SLOTS, xformName.c_str());
}

// Looks the name up in each model of the set and insists on one slot number, so the list still
// applies when selectModel changes the variant.
eXformOp* eModelCache::registerXformOp(eXformOp* op, const eString& xformName) {
  int slot = eModel::NO_SLOT;
  int previous = -1;
  forEachModelOf(*this, [&](int i, eModel* model) {
    eModel::Xform& x = model->xform(model->getXform(xformName.c_str()));
    int current = x.opSlot;
    if (current == eModel::NO_SLOT) {
      if (slot == eModel::NO_SLOT) slot = allocXformOpSlot(xformName);
      x.opSlot = uint8_t(slot);
      current = slot;
    }
    if (previous >= 0 && current != previous)
      modelFatal("%s/%s: invalid xform op initialization. i=%i, prevOp=%i, currOp=%i", model->name().c_str(),
                 xformName.c_str(), i, previous, current);
    previous = current;
  });
  if (previous < 0) return op;
  // An operation has a single next link, so listing it twice would tie the list into a loop.
  for (eXformOp* o = m_xformOps[previous]; o; o = o->next)
    if (o == op) return op;
  op->next = m_xformOps[previous];
  m_xformOps[previous] = op;
  return op;
}

// Searches the slots by pointer, so the name and actor are not needed. link addresses the pointer
// that leads to the current operation, which lets the head and later entries be removed alike. The
// slot number stays in the model.
void eModelCache::unregisterXformOp(eXformOp* op, const eString&, Actor*) {
  for (eXformOp*& head : m_xformOps)
    for (eXformOp** link = &head; *link; link = &(*link)->next)
      if (*link == op) {
        *link = op->next;
        op->next = nullptr;
        return;
      }
}

// The number comes from each model's own table, and the tables must agree on it. Registering a
// name again returns its existing slot; without a model the result is NO_SLOT.
int eModelCache::registerVirtualXform(const eString& xformName) {
  int slot = eModel::NO_SLOT;
  int previous = -1;
  forEachModelOf(*this, [&](int i, eModel* model) {
    int x = model->getXform(xformName.c_str());
    slot = model->allocVirtualXformSlot(xformName, x);
    if (previous >= 0 && slot != previous)
      modelFatal("%s/%s: invalid virtual xform initialization. i=%i, prevSlot=%i, currSlot=%i", model->name().c_str(),
                 xformName.c_str(), i, previous, slot);
    model->setVirtualXformSlot(slot, x);
    previous = slot;
  });
  return slot;
}

// ---- sound ----

eNode* eModelCache::soundEmitterNode() const { return m_model ? m_model->soundEmitter() : nullptr; }

void eModelCache::updateSoundEmitter(float step) {
  auto* emitter = static_cast<eSndEmiter*>(m_model ? m_model->soundEmitter() : nullptr);
  if (!emitter || !m_actor) return;
  // The emitter is shared by the actors wearing this model, so this actor's settings are passed
  // before its update. A value of 0 leaves the variant selector alone.
  if (m_emitterValue != 0) emitter->setVariantSelector(m_emitterValue);
  emitter->setVolume(m_emitterAttenuation);
  emitter->setWindowMemory(m_soundWindowMemory);
  const eScene* scene = eScene::current();
  float time = scene ? scene->anim().outerTime() : 0;
  emitter->update(&m_actor->anim(), step, time, &m_actor->world(), true);
}

eModelCache* getModelCache(const Actor* actor) {
  if (!actor) return nullptr;
  // Searched from the last child back, so of several proxies the one latest in the list wins.
  for (int i = actor->childCount() - 1; i >= 0; --i) {
    eNode* child = actor->child(i);
    if (child->isKindOf<eModelProxy>()) return static_cast<eModelProxy*>(child)->cache();
  }
  return nullptr;
}
