/*
 * Blends two stored shapes into a geometry set each time the modifier is applied. apply asks
 * chooseBlend for two target indices and a weight, checks that all arrays are long enough and then
 * overwrites the set's positions and normals. The weight comes from the block-index controller if
 * that yields one, else from a blink timer driven by the current scene. Targets may be shared
 * between morphers, so remapping replaces them instead of editing them.
 */
#include "engine/model/Morph.h"

#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/math/Random.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eMorpherTarget, eMorpherTarget, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eMorpherMod, eMorpherMod, &defaultClassHandler)

namespace {
constexpr float PI = 3.14159265358979f;

bool arraysEqual(const e3fXArray* a, const e3fXArray* b) {
  // Two missing arrays are equal; one missing array equals nothing.
  if (!a || !b) return a == b;
  if (a->count() != b->count()) return false;
  for (int32_t i = 0; i < a->count(); ++i) {
    const ePoint4& p = (*a)[i];
    const ePoint4& q = (*b)[i];
    for (float d : {p.x - q.x, p.y - q.y, p.z - q.z, p.w - q.w})
      if (std::fabs(d) > eMorpherTarget::EQUAL_TOLERANCE) return false;
  }
  return true;
}

const eTypeInfo* weightCtrlClass() { return &eClassTable::record(eClassRow::eMultiBlockIndexCtrl); }
}  // namespace

// ---- eMorpherTarget ----

eMorpherTarget::eMorpherTarget(e3fXArray* positions, e3fXArray* normals, const eString& name)
    : m_normals(normals), m_positions(positions), m_name(name) {}

// Normals come before positions in the stream. The name is not stored, so a target created by
// loading has an empty one.
void eMorpherTarget::serialize(Archive& ar) {
  e3fXArray::serializeRef(ar, m_normals);
  e3fXArray::serializeRef(ar, m_positions);
}

bool eMorpherTarget::equals(const eMorpherTarget* other) const {
  return other && arraysEqual(m_normals.get(), other->m_normals.get()) &&
         arraysEqual(m_positions.get(), other->m_positions.get());
}

int32_t eMorpherTarget::vertexCount() const {
  // With 100 positions and 80 normals only 80 vertices can be morphed.
  if (!m_positions || !m_normals) return 0;
  return m_positions->count() < m_normals->count() ? m_positions->count() : m_normals->count();
}

// ---- eMorpherMod ----

eMorpherMod::eMorpherMod() { ++s_liveCount; }

eMorpherMod::eMorpherMod(const eMorpherMod* source, Cloner& cloner) : eModifier(source, cloner) {
  ++s_liveCount;
  // The clone refers to the same targets, not to copies; its blink timing starts from the
  // defaults.
  for (const eRefPtr<eMorpherTarget>& t : source->m_targets) m_targets.append(t);
}

eMorpherMod::~eMorpherMod() { --s_liveCount; }

eMultiBlockIndexCtrl* eMorpherMod::weightCtrl() const { return static_cast<eMultiBlockIndexCtrl*>(m_weightCtrl.get()); }

void eMorpherMod::setWeightCtrl(eMultiBlockIndexCtrl* ctrl) { m_weightCtrl = ctrl; }

void eMorpherMod::serialize(Archive& ar) {
  eModifier::serialize(ar);
  bool loading = ar.isLoading();
  int32_t count = m_targets.count();
  ar.serializeCount(count, int32_t(sizeof(int32_t)));
  if (loading) {
    m_targets.freeStorage();
    m_targets.setCapacity(count);
  }
  for (int32_t i = 0; i < count; ++i) {
    eRefPtr<eMorpherTarget> target = loading ? eRefPtr<eMorpherTarget>() : m_targets[i];
    ar.serializeRef(target);
    if (loading) m_targets.append(target);
  }

  if (!loading) {
    eRefCounter* ctrl = m_weightCtrl.get();
    int32_t tag = SHARED_NULL;
    if (ctrl) {
      // An object already in the archive is written as its index moved past the two reserved tags:
      // index 3 becomes tag 5, and loading takes the 2 off again.
      int32_t index = ar.findSavedReference(ctrl);
      tag = index >= 0 ? index + SHARED_FIRST : SHARED_NEW;
    }
    ar.serializeInt(tag);
    if (tag == SHARED_NEW) {
      // Recorded before its contents are written, as loading also adds the reference before
      // reading them. Both sides must keep this order or later indices would point to other
      // objects.
      ar.addSavedReference(ctrl);
      ctrl->serialize(ar);
    }
    return;
  }
  m_weightCtrl.release();
  m_lastFrame = -1;
  m_lastTime = -1.0f;
  int32_t tag = SHARED_NULL;
  ar.serializeInt(tag);
  if (tag == SHARED_NULL) return;
  if (tag == SHARED_NEW) {
    eObject* object = weightCtrlClass()->createInstance();
    if (!object) eFatal("%s: class %s cannot be loaded.", ar.name(), weightCtrlClass()->name);
    m_weightCtrl = static_cast<eRefCounter*>(object);
    ar.AddReference(object);
    object->serialize(ar);
    return;
  }
  if (tag < SHARED_FIRST) eFatal("%s: invalid object tag %i.", ar.name(), tag);
  auto* object = static_cast<eObject*>(ar.loadedReference(tag - SHARED_FIRST, Archive::RefKind::Object));
  // The index comes from the stream and may lead to an object of another class, so the class is
  // checked before the cast.
  if (!object->isKindOf(weightCtrlClass()))
    eFatal("%s: object of class %s where %s is expected.", ar.name(), object->getTypeInfo()->name,
           weightCtrlClass()->name);
  m_weightCtrl = static_cast<eRefCounter*>(object);
}

void eMorpherMod::chooseBlend(eDrawContext& ctx, int& first, int& second, float& weight) {
  if (m_weightCtrl && weightCtrl()->evaluate(first, second, weight)) {
    // While the controller decides, the timer stays at zero, so blinking resumes with a full
    // pause.
    m_blinkTimer = 0;
    return;
  }
  // The default pair with weight 0 shows target 0, the shape between blinks and when there is no
  // scene.
  first = 0;
  second = 1;
  weight = 0;
  eScene* scene = eScene::current();
  if (!scene) return;
  float time = scene->anim().outerTime();
  bool changed = time != m_lastTime;
  m_lastTime = time;
  // Advances once per frame however often the set is drawn, and not at all while the scene's time
  // stands still.
  if (ctx.frameNumber != m_lastFrame && changed) {
    m_lastFrame = ctx.frameNumber;
    m_blinkTimer += scene->anim().lastStep();
  }
  // d is the time since the blink began: negative while waiting, 0 to BLINK_LENGTH during it.
  // Beyond that a new pause is drawn, 45 ticks for a random value of 0.5, and the timer starts
  // over.
  float d = m_blinkTimer - m_nextBlink;
  if (d < 0) return;
  if (d > BLINK_LENGTH) {
    m_nextBlink = BLINK_PAUSE_RANGE * nextRandom() + BLINK_PAUSE_MIN;
    m_blinkTimer = 0;
    return;
  }
  // Half a sine wave closes and reopens: with the first blink at 60, a timer of 62.5 gives d = 2.5
  // and weight 1. At d = 5 rounding can push the sine just below zero, hence the clamp.
  float w = std::sin(d * PI / BLINK_LENGTH);
  weight = w < 0 ? 0 : (w > 1 ? 1 : w);
}

int eMorpherMod::findShortTarget(int32_t vertexCount) const {
  for (int i = 0; i < m_targets.count(); ++i)
    if (!m_targets[i] || m_targets[i]->vertexCount() < vertexCount) return i;
  return -1;
}

void eMorpherMod::apply(eGeoSet* set, eDrawContext& ctx) {
  int first = 0;
  int second = 0;
  float weight = 0;
  chooseBlend(ctx, first, second, weight);
  int n = m_targets.count();
  // Also covers a morpher with fewer than two targets: the blink asks for target 1, so the set is
  // left alone.
  if (first < 0 || second < 0 || first >= n || second >= n) return;
  e3fXArray* positions = set->positions();
  e3fXArray* normals = set->normals();
  // Tests all targets, not just the chosen pair, so a single short or null one turns morphing off
  // for the set. Nothing has been written by then.
  if (!positions || !normals || findShortTarget(set->vertexCount()) >= 0) return;
  if (positions->count() < set->vertexCount() || normals->count() < set->vertexCount()) return;
  const eMorpherTarget* a = m_targets[first].get();
  const eMorpherTarget* b = m_targets[second].get();
  blendVertexArrays(positions, a->positions(), b->positions(), weight, set->vertexCount());
  blendVertexArrays(normals, a->normals(), b->normals(), weight, set->vertexCount());
}

void eMorpherMod::remapVertices(const eGeoArray<uint16_t>* indices) {
  if (!indices || indices->count() == 0) return;
  uint16_t highest = 0;
  for (int32_t i = 0; i < indices->count(); ++i)
    if ((*indices)[i] > highest) highest = (*indices)[i];
  // Targets may be shared with other morphers: each remapped target is a new one. A target too short for the
  // indices stays as it is, and too short for the set.
  for (eRefPtr<eMorpherTarget>& t : m_targets) {
    // The highest index needs one vertex more than its value: index 10 requires at least 11
    // vertices.
    if (!t || t->vertexCount() <= highest) continue;
    eRefPtr<eMorpherTarget> copy = new eMorpherTarget(t->positions(), t->normals(), t->name());
    cowRemap(copy->positionsRef(), *indices);
    cowRemap(copy->normalsRef(), *indices);
    t = copy;
  }
}

void blendVertexArrays(e3fXArray* dst, const e3fXArray* first, const e3fXArray* second, float w, int32_t count) {
  ePoint4* out = dst->data();
  const ePoint4* a = first->data();
  const ePoint4* b = second->data();
  if (w == 0 || w == 1) {
    // The end weights copy whole elements, which gives the exact target values without rounding.
    // memcpy requires that dst does not overlap the chosen source.
    std::memcpy(out, w == 0 ? a : b, size_t(count) * sizeof(ePoint4));
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    out[i].x = lerpFloat(a[i].x, b[i].x, w);
    out[i].y = lerpFloat(a[i].y, b[i].y, w);
    out[i].z = lerpFloat(a[i].z, b[i].z, w);
    out[i].w = lerpFloat(a[i].w, b[i].w, w);
  }
}
