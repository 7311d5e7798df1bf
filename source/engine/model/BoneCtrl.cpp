/*
 * Adds rotations and offsets to bones on top of their animation, for script gadgets that turn or
 * raise a bone. When a gadget begins and finds the bone as a transform under the actor, it wraps
 * the bone's controller in one of its own; otherwise it registers itself as an operation with the
 * actor's model cache, which works on the bone's matrix. A set m_extraCtrl marks the first path
 * and m_opCache the second, and the setters choose their destination by m_extraCtrl. Ending must
 * undo whichever was set up, so that neither bone nor cache keeps the gadget's hook.
 */
#include "engine/model/BoneCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/model/ModelCache.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/ScriptType.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eExtraRotMultiCtrl, eExtraRotMultiCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eExtraPosMultiCtrl, eExtraPosMultiCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eExtraRotCtrl, eExtraRotCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eLookAtCtrl, eLookAtCtrl, &eLookAtCtrl::classHandler)
E_IMPLEMENT_TABLE_CLASS(eSetRotation, eSetRotation, &eSetRotation::classHandler)
E_IMPLEMENT_TABLE_CLASS(eGiraffeNeck, eGiraffeNeck, &eGiraffeNeck::classHandler)

eQuat quatNlerp(const eQuat& a, const eQuat& b, float t) {
  // q and -q are the same rotation, so a negative dot product flips b to blend along the shorter
  // way: t 0.25 then gives weights 0.75 and -0.25. The weighted sum is not of unit length, hence
  // the normalize.
  const float tb = a.dot(b) < 0 ? -t : t;
  const float ta = 1 - t;
  eQuat r{a.x * ta + b.x * tb, a.y * ta + b.y * tb, a.z * ta + b.z * tb, a.w * ta + b.w * tb};
  return r.normalize();
}

namespace {

// A missing transform counts as identity, so a bone without a parent transform needs no special
// case.
eSRP worldOf(const eTransform* t) { return t ? t->world() : eSRP::identity(); }

eTransform* asTransform(eNode* node) {
  return node && node->isKindOf<eTransform>() ? static_cast<eTransform*>(node) : nullptr;
}

}  // namespace

// Blends currentRotation toward extraRotation and combines it with the wrapped animation. Although
// const, it stores the blended rotation and the remaining step time, so each call moves the
// smoothing on; evaluating twice for one frame advances it twice.
eSRP eExtraRotMultiCtrl::evaluateAnim(const eAnimate& anim) const {
  eSRP v = wrappedCtrl ? wrappedCtrl->evaluateAnim(anim) : fixedSRP;
  eQuat q = currentRotation;
  if (fixedStep) {
    // The absolute step lets backward playback smooth as well, and the cap limits how many steps
    // the loop must catch up after a long pause.
    stepTime = std::min(stepTime + std::fabs(anim.lastStep()), MAX_STEP_TIME);
    // What is left over waits for the next call: 2.5 steps of time take two steps and keep half a
    // step, which makes the smoothing less dependent on the frame rate.
    while (stepTime - FIXED_STEP > 0) {
      q = quatNlerp(q, extraRotation, interpolationFactor * FIXED_STEP_SHARE);
      stepTime -= FIXED_STEP;
    }
  } else {
    q = quatNlerp(q, extraRotation, interpolationFactor);
  }
  if (applyInWorld) {
    const eSRP w = worldOf(worldTransform);
    if (composeInWorld) {
      eSRP r;
      r.initFromScaleRotPos(1, q, ePoint3{0, 0, 0});
      eSRP inner = w.inverse();
      inner.multiply(r);
      eSRP outer = w;
      outer.multiply(inner);
      v = outer.multiply(v);
    } else {
      // The animated rotation is replaced here, not combined; position and scale remain those of
      // the animation.
      v.rot = q * w.rot.inverse();
    }
  } else {
    // postMultiply decides on which side of the animated rotation the extra one goes, which
    // matters because quaternion products do not commute.
    v.rot = postMultiply ? v.rot * q : q * v.rot;
  }
  currentRotation = q;
  return v;
}

// Evaluation by plain time leaves out the extra rotation and does not advance the smoothing; only
// evaluateAnim does both.
eSRP eExtraRotMultiCtrl::evaluate(float t) const { return wrappedCtrl ? wrappedCtrl->evaluate(t) : fixedSRP; }

eSRP eExtraRotMultiCtrl::evaluateDeltaAnim(const eAnimate& anim) const {
  return wrappedCtrl ? wrappedCtrl->evaluateDeltaAnim(anim) : ctrlIdentityValue<eSRP>();
}

// Either scales the animated position per axis or shifts it by an offset given in world space. The
// scale factor applies in both modes.
eSRP eExtraPosMultiCtrl::evaluateAnim(const eAnimate& anim) const {
  eSRP v = wrappedCtrl ? wrappedCtrl->evaluateAnim(anim) : fixedSRP;
  if (scaleMode) {
    v.pos.x *= positionScale.x;
    v.pos.y *= positionScale.y;
    v.pos.z *= positionScale.z;
  } else {
    eSRP w = worldOf(worldTransform);
    // Without its position the inverse only undoes the parent's rotation and scale, so worldOffset
    // is converted as a direction, not as a point.
    w.pos = {0, 0, 0};
    eMatrix4 m;
    w.writeInverseMatrix(m);
    v.pos = v.pos + m.transformPointCopy(worldOffset);
  }
  v.scale *= scaleFactor;
  return v;
}

eSRP eExtraPosMultiCtrl::evaluate(float t) const { return wrappedCtrl ? wrappedCtrl->evaluate(t) : fixedSRP; }

eSRP eExtraPosMultiCtrl::evaluateDeltaAnim(const eAnimate& anim) const {
  return wrappedCtrl ? wrappedCtrl->evaluateDeltaAnim(anim) : ctrlIdentityValue<eSRP>();
}

eQuat eExtraRotCtrl::evaluate(float t) const {
  return wrappedCtrl ? wrappedCtrl->evaluate(t) * extraRotation : extraRotation;
}

// Makes sure the transform has a position controller and hands it back through ctrl. One already
// on top is reused, another controller is wrapped, and without a controller the current local pose
// becomes the fixed value so the bone does not jump. A null transform leaves ctrl unchanged.
void installExtraPosCtrl(eTransform* transform, eExtraPosMultiCtrl*& ctrl) {
  if (!transform) return;
  eSRPCtrl* current = transform->getCtrl();
  eExtraPosMultiCtrl* pos;
  if (!current) {
    pos = new eExtraPosMultiCtrl();
    pos->fixedSRP = transform->local();
    transform->setCtrl(pos);
  } else if (current->isKindOf<eExtraPosMultiCtrl>()) {
    pos = static_cast<eExtraPosMultiCtrl*>(current);
  } else {
    pos = new eExtraPosMultiCtrl(current);
    transform->setCtrl(pos);
  }
  // Set for a reused controller too, so it refers to the present parent.
  pos->worldTransform = transform->getParentTransform();
  ctrl = pos;
}

// ---- eLookAtCtrl

// An operation still registered must leave its cache's list before it goes.
eLookAtCtrl::~eLookAtCtrl() {
  if (m_opCache) m_opCache->unregisterXformOp(this, m_boneName, m_opActor);
}

// Lists the script properties with their member offsets and defaults, then hands the message on
// whether or not it was an enumeration request. boneName has no offset; begin asks the state for
// it by name.
int eLookAtCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("enabled", offsetof(eLookAtCtrl, m_enabled), false);
    e->enumBoolProp("pitchPostRotated", offsetof(eLookAtCtrl, m_pitchPostRotated), false);
    e->enumIntProp("pitchAxis", offsetof(eLookAtCtrl, m_pitchAxis), 1);
    e->enumStringProp("boneName", Property::APPLY_POLL, DEFAULT_BONE);
    e->enumFloatProp("interpolationFactor", offsetof(eLookAtCtrl, m_interpolationFactor),
                     eExtraRotMultiCtrl::DEFAULT_INTERPOLATION);
    e->enumBoolProp("applyInWorld", offsetof(eLookAtCtrl, m_applyInWorld), false);
    e->enumBoolProp("quib3", offsetof(eLookAtCtrl, m_quib3), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

// Finds the bone and hooks into it, through a controller if the actor's tree holds it and through
// the model cache if not. An error is reported when neither is available.
void eLookAtCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_extraCtrl = nullptr;
  m_bone = nullptr;
  m_boneName = state ? state->getGadgetStringProp(this, "boneName", eString(DEFAULT_BONE)) : eString(DEFAULT_BONE);
  if (eTransform* bone = asTransform(actor->findByName(m_boneName))) {
    if (bone == actor) error("_neckBone==getActor(): cylcle eRef.");
    eSRPCtrl* current = bone->getCtrl();
    eRefPtr<eExtraRotMultiCtrl> extra;
    if (current && current->isKindOf<eExtraRotMultiCtrl>()) {
      eExtraRotMultiCtrl* old = static_cast<eExtraRotMultiCtrl*>(current);
      // An older extra rotation is bypassed, not nested: the new controller takes over what the
      // old one wrapped, or its fixed pose, so rotations do not pile up.
      extra = old->wrappedCtrl ? new eExtraRotMultiCtrl(old->wrappedCtrl.get()) : new eExtraRotMultiCtrl(old->fixedSRP);
    } else if (current) {
      extra = new eExtraRotMultiCtrl(current);
    } else {
      extra = new eExtraRotMultiCtrl(bone->local());
    }
    m_bone = bone;
    m_extraCtrl = extra;
    bone->setCtrl(extra.get());
    extra->composeInWorld = m_quib3;
    if (m_applyInWorld) {
      extra->applyInWorld = true;
      extra->worldTransform = bone->getParentTransform();
    }
    extra->postMultiply = m_pitchPostRotated;
    return;
  }
  if (eModelCache* cache = getModelCache(actor)) {
    // m_extraCtrl stays null on this path, which sends later targets and factors to the fields
    // that apply reads.
    cache->registerXformOp(this, m_boneName);
    m_opCache = cache;
    m_opActor = actor;
    return;
  }
  error("no bone named: '%s'", m_boneName.c_str());
}

// Takes the extra rotation out of the bone's controller chain, or the operation out of the cache.
// Clearing the pointers makes a second call harmless, and keeps the destructor from unregistering
// again.
void eLookAtCtrl::releaseBone() {
  if (m_extraCtrl) {
    eSRPCtrl* current = m_bone->getCtrl();
    if (current == m_extraCtrl.get()) {
      m_bone->setCtrl(m_extraCtrl->wrappedCtrl.get());
    } else if (current && current->isKindOf<eExtraPosMultiCtrl>() &&
               static_cast<eExtraPosMultiCtrl*>(current)->wrappedCtrl.get() == m_extraCtrl.get()) {
      // A position controller placed on top afterwards stays in place: bone, position, rotation,
      // original becomes bone, position, original.
      static_cast<eExtraPosMultiCtrl*>(current)->wrappedCtrl = m_extraCtrl->wrappedCtrl;
    } else {
      error("problems");
    }
    m_extraCtrl = nullptr;
    m_bone = nullptr;
  } else if (m_opCache) {
    m_opCache->unregisterXformOp(this, m_boneName, m_opActor);
    m_opCache = nullptr;
    m_opActor = nullptr;
  }
}

void eLookAtCtrl::end() {
  releaseBone();
  Gadget::end();
}

void eLookAtCtrl::enterState(State* state) {
  Gadget::enterState(state);
  // Copies the property to the controller or operation in use, since begin and restart do not do
  // so.
  setInterpolationFactor(m_interpolationFactor);
}

// Disabling only resets the target to identity; the bone then eases back at the interpolation
// factor instead of snapping.
void eLookAtCtrl::update(eAnimate* anim) {
  Gadget::update(anim);
  if (m_enabled) return;
  if (m_extraCtrl)
    m_extraCtrl->extraRotation = eQuat::identity();
  else
    m_targetRotation = eQuat::identity();
}

void eLookAtCtrl::restart() {
  Gadget::restart();
  // Target and current value are reset together, so no blend from the old pose remains.
  m_targetRotation = m_currentRotation = eQuat::identity();
  // At factor 1 a blend reaches its target in one call; this holds until setInterpolationFactor is
  // called again.
  m_opInterpolationFactor = 1;
  if (m_extraCtrl) m_extraCtrl->extraRotation = m_extraCtrl->currentRotation = eQuat::identity();
}

void eLookAtCtrl::setTargetRotation(const eQuat& q) {
  if (!m_enabled) return;
  if (m_extraCtrl)
    m_extraCtrl->extraRotation = q;
  else
    m_targetRotation = q;
}

// 0 selects X and 2 selects Z; any other value, including the default 1, selects Y.
ePoint3 eLookAtCtrl::pitchAxisVector() const {
  switch (m_pitchAxis) {
    case 0:
      return {1, 0, 0};
    case 2:
      return {0, 0, 1};
    default:
      return {0, 1, 0};
  }
}

// The angle is in the units of setAxisAngle16, not in degrees. While the gadget is disabled the
// result is ignored.
void eLookAtCtrl::setPitch(int32_t angle) {
  eQuat q;
  q.setAxisAngle16(pitchAxisVector(), angle);
  setTargetRotation(q);
}

void eLookAtCtrl::setInterpolationFactor(float f) {
  if (m_extraCtrl)
    m_extraCtrl->interpolationFactor = f;
  else
    m_opInterpolationFactor = f;
}

// Moves the smoothing on by one blend per call, so the speed follows how often the matrix is
// built. The next operation runs last and receives the already rotated matrix.
void eLookAtCtrl::apply(eMatrix4& boneMatrix) {
  m_currentRotation = quatNlerp(m_currentRotation, m_targetRotation, m_opInterpolationFactor);
  eMatrix4 r;
  r.setRotation(m_currentRotation);
  boneMatrix = eMatrix4::multiply(boneMatrix, r);
  if (next) next->apply(boneMatrix);
}

// ---- eSetRotation

namespace {
// Adapts a script call to the method. The cast relies on the registration under this class, and
// cellToFloat on the float parameter declared in the signature.
ScriptCell nativeSetRotation(eObject* object, ScriptCell angle) {
  static_cast<eSetRotation*>(object)->setRotation(cellToFloat(angle));
  return 0;
}
}  // namespace

int eSetRotation::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("setRotation", &nativeSetRotation, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_FLOAT));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("maxTime", offsetof(eSetRotation, m_maxTime), DEFAULT_MAX_TIME);
#pragma GCC diagnostic pop
  }
  return eLookAtCtrl::classHandler(object, msg);
}

// Starts from the angle reached so far, so a call in the middle of a turn continues without a
// jump.
void eSetRotation::setRotation(float degrees) {
  m_toAngle = degrees;
  m_fromAngle = m_currentAngle;
  m_elapsed = 0;
}

void eSetRotation::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  m_fromAngle = m_toAngle = m_currentAngle = 0;
  m_elapsed = FINISHED;
}

// Moves the angle linearly from m_fromAngle to m_toAngle over m_maxTime and then holds it. While
// disabled the clock stands still, so the turn resumes where it stopped.
void eSetRotation::update(eAnimate* anim) {
  eLookAtCtrl::update(anim);
  if (!m_enabled) return;
  if (Actor* actor = owner()) m_elapsed += actor->anim().lastStep();
  float d = m_toAngle - m_fromAngle;
  // Equal angles mean a full turn: from 90 to 90 passes 270 at half time and ends at 450, the same
  // heading. Other differences are used as they are, so 350 to 10 turns back by 340.
  if (std::fabs(d) < SAME_ANGLE) d = 360;
  const float e = m_elapsed / m_maxTime;
  m_currentAngle = m_fromAngle + (e <= 1 ? d * e : d);
  applyAngle();
}

void eSetRotation::restart() {
  eLookAtCtrl::restart();
  m_fromAngle = m_toAngle = m_currentAngle = 0;
  m_elapsed = FINISHED;
  applyAngle();
}

void eSetRotation::applyAngle() {
  if (!m_extraCtrl) return;
  // The cast cuts the converted angle toward zero. The result is only a target, which the
  // controller approaches at its own interpolation factor.
  m_extraCtrl->extraRotation.setAxisAngle16(pitchAxisVector(), int32_t(m_currentAngle * DEGREES_TO_ANGLE16));
}

// ---- eGiraffeNeck

eGiraffeNeck::~eGiraffeNeck() {
  if (m_opCache) m_opCache->unregisterXformOp(this, m_neckName, m_opActor);
}

int eGiraffeNeck::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) e->enumStringProp("neckName", Property::APPLY_POLL, eLookAtCtrl::DEFAULT_BONE);
  return defaultClassHandler(object, msg);
}

// Hooks a position controller onto the neck bone, or registers with the model cache if the actor's
// tree lacks the bone. The offset starts at zero, so nothing moves until setMinHeight is called.
void eGiraffeNeck::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_extraCtrl = nullptr;
  m_neckBone = nullptr;
  const eString fallback(eLookAtCtrl::DEFAULT_BONE);
  m_neckName = state ? state->getGadgetStringProp(this, "neckName", fallback) : fallback;
  if (eTransform* bone = asTransform(actor->findByName(m_neckName))) {
    if (bone == actor) error("cyclic eRef...");
    eRefPtr<eExtraPosMultiCtrl> extra(new eExtraPosMultiCtrl(bone->getCtrl()));
    // With no controller to wrap, the bone's present pose must be kept as the fixed value.
    if (!bone->getCtrl()) extra->fixedSRP = bone->local();
    extra->worldOffset = {0, 0, 0};
    extra->scaleMode = false;
    m_extraCtrl = extra;
    m_neckBone = bone;
    bone->setCtrl(extra.get());
    extra->worldTransform = bone->getParentTransform();
    return;
  }
  if (eModelCache* cache = getModelCache(actor)) {
    cache->registerXformOp(this, m_neckName);
    m_opCache = cache;
    m_opActor = actor;
    return;
  }
  error("no bone named: '%s'", m_neckName.c_str());
}

void eGiraffeNeck::end() {
  if (m_extraCtrl) {
    if (m_neckBone->getCtrl() != m_extraCtrl.get()) error("problems");
    // Gives the bone back the controller it had before begin, or null if it had none.
    m_neckBone->setCtrl(m_extraCtrl->wrappedCtrl.get());
    m_extraCtrl = nullptr;
    m_neckBone = nullptr;
  } else if (m_opCache) {
    m_opCache->unregisterXformOp(this, m_neckName, m_opActor);
    m_opCache = nullptr;
    m_opActor = nullptr;
  }
  Gadget::end();
}

// With a controller the lift is worked out now, from the world height of the bone's parent: height
// 2 over a parent at 1.5 lifts by 0.5, and a parent above 2 by nothing. It must be called again
// when the parent moves. Otherwise the values are stored for apply, which measures the bone
// itself.
void eGiraffeNeck::setMinHeight(float height, bool on) {
  if (m_extraCtrl) {
    const float lift = on ? std::max(height - worldOf(m_extraCtrl->worldTransform).pos.z, 0.0f) : 0.0f;
    m_extraCtrl->worldOffset = {0, 0, lift};
  } else {
    m_minHeight = height;
    m_liftOn = on;
  }
}

void eGiraffeNeck::apply(eMatrix4& boneMatrix) {
  eDrawContext* ctx = eDrawContext::global();
  if (m_liftOn && ctx) {
    const eMatrix4& frame = ctx->matrixStack.top().matrix;
    // n is the Z axis of the top matrix on the stack and o its origin, so h is the bone's height
    // above that origin along n.
    const ePoint3 n{frame.m[8], frame.m[9], frame.m[10]};
    const ePoint3 o{frame.m[12], frame.m[13], frame.m[14]};
    const ePoint3 p{boneMatrix.m[12], boneMatrix.m[13], boneMatrix.m[14]};
    const ePoint3 rel = p - o;
    const float h = n.x * rel.x + n.y * rel.y + n.z * rel.z;
    const float lift = m_minHeight - h;
    // A bone is only raised, never lowered. With n (0, 0, 1), o at height 10, the bone at 11 and a
    // minimum of 1.5, h is 1 and the bone moves up by 0.5 to 11.5.
    if (lift > 0) {
      boneMatrix.m[12] += lift * n.x;
      boneMatrix.m[13] += lift * n.y;
      boneMatrix.m[14] += lift * n.z;
    }
  }
  // The chain continues even when no lift was applied or there is no draw context.
  if (next) next->apply(boneMatrix);
}
