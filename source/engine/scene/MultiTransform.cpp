/*
 * Draws the same children once for each stored matrix, with a colour, a distance fade and a view
 * test per instance. A matrix carries its instance's colour as an integer tag in one element, so
 * the tag is cleared before the matrix is used in arithmetic and, when drawing, written back
 * afterwards. The bound calculation also stores the children's own sphere, which drawing tests
 * under each instance matrix, so a bound must have been computed or loaded before drawing.
 */
#include "engine/scene/MultiTransform.h"

#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/drawState.h"
#include "engine/scene/sceneActions.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eMultiTransform, eMultiTransform, &eMultiTransform::handleClassMsg)

namespace {
constexpr int32_t MIN_INSTANCE_BYTES = 64;

float firstRowLength(const eMatrix4& m) { return std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]); }

// The copy has its tag cleared, since those bits read as a float would spoil the transformed
// point. The radius grows by the length of the first row, which suits uniform scale: a row of (0,
// 2, 0) turns radius 5 into 10.
eSphere transformedSphere(const eSphere& s, const eMatrix4& instance) {
  eMatrix4 m = instance;
  m.m[eMultiTransform::TAG_ELEMENT] = 0;
  return {m.transformPointCopy(s.centre), s.radius * firstRowLength(m)};
}
}  // namespace

eMultiTransform::eMultiTransform(const eMultiTransform* source, Cloner& cloner)
    : eGroup(source, cloner),
      m_instances(source->m_instances),
      m_boneCount(source->m_boneCount),
      m_instanceSphere(source->m_instanceSphere),
      m_fadeDistance(source->m_fadeDistance) {}

namespace {
bool takesNoInstancingOption(eMsg* msg) {
  if (!msg || !msg->is("parseOption") || !msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  if (!value || !value->isKindOf<eString2>() || !static_cast<eString2*>(value)->getValue().equals("-nomx"))
    return false;
  eMultiTransform::noInstancing = true;
  return true;
}
}  // namespace

int eMultiTransform::handleClassMsg(eObject* object, eMsg* msg) {
  return takesNoInstancingOption(msg) ? 1 : eGroup::classHandler(object, msg);
}

int eMultiTransform::receiveMsg(eMsg* msg) { return takesNoInstancingOption(msg) ? 1 : eGroup::receiveMsg(msg); }

void eMultiTransform::serialize(Archive& ar) {
  eGroup::serialize(ar);
  int32_t n = m_instances.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, MIN_INSTANCE_BYTES);
    m_instances.freeStorage();
    m_instances.setCapacity(n);
    // Identity matrices only make room; the byte loop below overwrites them.
    for (int32_t i = 0; i < n; ++i) m_instances.append(eMatrix4::identity());
  } else {
    ar.serializeInt(n);
  }
  // Raw bytes: the tag word is an integer, not a float.
  for (eMatrix4& m : m_instances) ar.SerializeBytes(m.m, MIN_INSTANCE_BYTES);
  ar.serializeFloat(m_instanceSphere.centre.x);
  ar.serializeFloat(m_instanceSphere.centre.y);
  ar.serializeFloat(m_instanceSphere.centre.z);
  ar.serializeFloat(m_instanceSphere.radius);
  ar.serializeInt(m_boneCount);
}

uint32_t eMultiTransform::instanceTag(const eMatrix4& m) {
  uint32_t tag;
  std::memcpy(&tag, &m.m[eMultiTransform::TAG_ELEMENT], 4);
  return tag;
}

void eMultiTransform::setMatrix(int index, const eMatrix4& matrix) {
  invalidateBound();
  // The whole matrix is replaced, tag included, so a tag has to be set after this call.
  m_instances[index] = matrix;
}

void eMultiTransform::setInstanceTag(int index, uint32_t tag) {
  std::memcpy(&m_instances[index].m[eMultiTransform::TAG_ELEMENT], &tag, 4);
}

void eMultiTransform::setInstanceCount(int n) {
  if (n == m_instances.count()) return;
  while (m_instances.count() > n) m_instances.removeOrdered(m_instances.count() - 1);
  while (m_instances.count() < n) m_instances.append(eMatrix4::identity());
  invalidateBound();
}

void eMultiTransform::rebuild() {
  m_boneCount = findMaxBonesInSkinning(this);
  disableMXPath(this);
  stripColorArrays(this);
  // invalidateBound returns at once on a static bound, so the flag has to go first.
  if (hasFlags(STATIC_BOUND)) {
    clearFlags(STATIC_BOUND);
    invalidateBound();
  }
  if (hasFlags(BOUND_DIRTY)) {
    computeBound();
    clearFlags(BOUND_DIRTY);
  }
  // Not a plain self-assignment: setBound also invalidates the parent's bound.
  setBound(boundAsIs());
}

void eMultiTransform::computeBound() {
  eGroup::computeBound();
  eSphere children = boundAsIs();
  if (children.radius < 0) return;
  m_instanceSphere = children;
  // The box over all instance spheres only supplies a centre; the final sphere starts there with
  // radius -1 and is extended over the same spheres.
  eBox3 box = eBox3::empty();
  for (const eMatrix4& m : m_instances) box.extendBySphere(transformedSphere(children, m));
  eSphere bound{box.getCenter(), -1};
  for (const eMatrix4& m : m_instances) bound.extend(transformedSphere(children, m));
  setBoundSphere(bound);
}

// With d 1000 the alpha is 1 at depth 999, (1512 - 1256) / 512 = 0.5 at 1256 and 0 from 1512 on; d
// 0 turns the fade off.
float eMultiTransform::fadeAlpha(float d, float z) {
  if (d == 0 || z < d) return 1;
  if (z >= d + FADE_RANGE) return 0;
  return ((d + FADE_RANGE) - z) / FADE_RANGE;
}

void eMultiTransform::innerDraw(eDrawContext& ctx) {
  if (noInstancing || !(renderFeatureMask & RENDER_FEATURE_MULTI_TRANSFORMS)) return;
  if (m_children.isEmpty()) {
    eGroup::innerDraw(ctx);
    return;
  }
  bool lit = ctx.lightingOn;
  if (lit) glDisable(GL_LIGHTING);
  ctx.loadTransform();
  ctx.invalidateLoadedTransform();
  for (eMatrix4& m : m_instances) {
    uint32_t tag = instanceTag(m);
    m.m[eMultiTransform::TAG_ELEMENT] = 0;
    ctx.matrixStack.push();
    ctx.matrixStack.multiply(m, firstRowLength(m));
    float z = -ctx.matrixStack.top().matrix.at(3, 2);
    float alpha = fadeAlpha(m_fadeDistance, z);
    if (alpha > 0 && ctx.testSphere(m_instanceSphere.centre, m_instanceSphere.radius) != eObserver::VF_OUTSIDE) {
      uint32_t savedCull = ctx.cullState;
      ctx.cullState = eObserver::VF_INSIDE;
      ctx.loadMatrixStackTop();
      if (isKeyToggled(KEY_INSTANCE_AXES)) ctx.drawDebugAxes(INSTANCE_AXES_LENGTH);
      // Tag 0x00FF8040 gives red 64/255, green 128/255 and blue 1 before the light colour is
      // added; the top byte is not used.
      glColor4f(float(tag & 0xFF) / 255 + lightAddColor[0], float((tag >> 8) & 0xFF) / 255 + lightAddColor[1],
                float((tag >> 16) & 0xFF) / 255 + lightAddColor[2], alpha);
      const eMatrix4* savedInstance = activeInstanceMatrix;
      // Points into m_instances, so the array must not be resized while the children draw.
      activeInstanceMatrix = &m;
      eGroup::innerDraw(ctx);
      activeInstanceMatrix = savedInstance;
      ctx.cullState = savedCull;
      ctx.invalidateLoadedTransform();
    }
    ctx.matrixStack.pop();
    // Placed after the drawing block, so that skipped instances get their tag back too.
    setInstanceTag(int(&m - m_instances.begin()), tag);
  }
  if (lit) glEnable(GL_LIGHTING);
}
