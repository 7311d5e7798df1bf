/*
 * Plays animation tracks on a transform and lets scripts control it. Each update advances the
 * track player, evaluates a controller into the local transform, combines that with the world
 * above and passes the result to the children. Scripts reach a pivot through messages, which
 * handlePivotMsg answers or hands on to the transform's handler, and through native procedures;
 * enumPivot announces both. The initial transform is the pose that restart returns to, and loading
 * sets it from the loaded local one. A pivot whose animation runs at commit is marked as kept and
 * is then passed over by restart and by the play message until begin clears the mark.
 */
#include "engine/scene/Pivot.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/math/MatrixStack.h"
#include "core/platform/Log.h"
#include "engine/physics/IsectAction.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(ePivot, ePivot, &ePivot::classHandler)

namespace {
// Null stands both for a message of another kind and for a reference message with nothing in it,
// so callers need one test only.
eRefCounter* refPayload(eMsg* msg) {
  return msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
}

// The kind is checked before the cast: a payload of the wrong class gives null, which the handlers
// below treat as nothing to do.
template <typename T>
T* payloadAs(eMsg* msg) {
  eRefCounter* value = refPayload(msg);
  return value && value->isKindOf<T>() ? static_cast<T*>(value) : nullptr;
}

eString srpText(const eSRP& srp) {
  std::ostringstream os;
  os << srp;
  return eString(os.str().c_str());
}

// ---- script methods ----

ePivot* self(eObject* object) { return static_cast<ePivot*>(object); }
// self casts without a check, so these procedures rely on being called on a pivot, the type that
// enumPivot registers them with.
ScriptCell nativeGetRotZ(eObject* object, ScriptCell) { return cellFromFloat(self(object)->getRotZ()); }
ScriptCell nativeNumTracks(eObject* object, ScriptCell) { return cellFromInt(self(object)->anim().trackCount()); }
ScriptCell nativeIsAtEndOfTrack(eObject* object, ScriptCell) { return self(object)->anim().isAtEndOfTrack(); }
ScriptCell nativeSetOuterTime(eObject* object, ScriptCell time) {
  self(object)->anim().setOuterTime(cellToFloat(time));
  return 0;
}
ScriptCell nativeRestartOuterAnim(eObject* object, ScriptCell) {
  self(object)->anim().resetOuterTime();
  return 0;
}
ScriptCell nativePauseOuterAnim(eObject* object, ScriptCell) {
  self(object)->anim().pauseOuterAnim();
  return 0;
}
ScriptCell nativeResumeOuterAnim(eObject* object, ScriptCell) {
  self(object)->anim().resumeOuterAnim();
  return 0;
}
// Simple procedures take and return a single cell. Points and quaternions go over the script stack
// instead, and such a procedure returns the stack top.
ScriptCell* nativeSetInitialPos(eObject* object, ScriptCell* top) {
  self(object)->setInitialPos(popPoint3(top));
  return top;
}
ScriptCell* nativeSetInitialRot(eObject* object, ScriptCell* top) {
  self(object)->setInitialRot(popQuat(top));
  return top;
}
ScriptCell nativeSetInitialScl(eObject* object, ScriptCell scale) {
  self(object)->setInitialScl(cellToFloat(scale));
  return 0;
}
ScriptCell* nativeGetInitialPos(eObject* object, ScriptCell* top) {
  pushPoint3(top, self(object)->initialSRP().pos);
  return top;
}
ScriptCell* nativeGetInitialRot(eObject* object, ScriptCell* top) {
  pushQuat(top, self(object)->initialSRP().rot);
  return top;
}
ScriptCell nativeGetInitialScl(eObject* object, ScriptCell) {
  return cellFromFloat(self(object)->initialSRP().scale);
}

// A name is listed once for each payload it accepts, so play appears bare, with a number and with
// a string, as in ePivot::play. A message added to handlePivotMsg needs its entry here to be
// announced.
void enumPivot(eEnumMsg* e) {
  const eTypeInfo* type = ePivot::staticTypeInfo();
  const eTypeInfo* transform = eTransform::staticTypeInfo();
  const eTypeInfo* number = eFloat::staticTypeInfo();
  e->enumMessage("play", nullptr);
  e->enumMessage("play", number);
  e->enumMessage("play", eString2::staticTypeInfo());
  e->enumMessage("pause", nullptr);
  e->enumMessage("resume", nullptr);
  e->enumMessage("restart", nullptr);
  e->enumMessage("setPos", transform);
  e->enumMessage("setRot", transform);
  e->enumMessage("setScl", number);
  e->enumMessage("setRotZ", number);
  e->enumMessage("setInitialPosRot", transform);
  e->enumSimpleProc("getRotZ", &nativeGetRotZ, type, nativeSignature(TYPE_FLOAT));
  e->enumSimpleProc("numTracks", &nativeNumTracks, type, nativeSignature(TYPE_INT));
  e->enumSimpleProc("isAtEndOfTrack", &nativeIsAtEndOfTrack, type, nativeSignature(TYPE_BOOL));
  e->enumSimpleProc("setOuterTime", &nativeSetOuterTime, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
  e->enumSimpleProc("restartOuterAnim", &nativeRestartOuterAnim, type, nativeSignature(TYPE_VOID));
  e->enumSimpleProc("pauseOuterAnim", &nativePauseOuterAnim, type, nativeSignature(TYPE_VOID));
  e->enumSimpleProc("resumeOuterAnim", &nativeResumeOuterAnim, type, nativeSignature(TYPE_VOID));
  for (const char* name : {"setCtrlBlendEnabled", "setCtrlBlendDisabled", "disableRelativeCtrl", "enableRelativeCtrl",
                           "enableSRPInheritance", "disableSRPInheritance", "enableAnimInheritance",
                           "disableAnimInheritance"})
    e->enumMessage(name, nullptr);
  e->enumStackProc("setInitialPos", &nativeSetInitialPos, type, nativeSignature(TYPE_VOID, TYPE_PT3F));
  e->enumStackProc("setInitialRot", &nativeSetInitialRot, type, nativeSignature(TYPE_VOID, TYPE_QUATF));
  e->enumSimpleProc("setInitialScl", &nativeSetInitialScl, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
  e->enumStackProc("getInitialPos", &nativeGetInitialPos, type, nativeSignature(TYPE_PT3F));
  e->enumStackProc("getInitialRot", &nativeGetInitialRot, type, nativeSignature(TYPE_QUATF));
  e->enumSimpleProc("getInitialScl", &nativeGetInitialScl, type, nativeSignature(TYPE_FLOAT));
  e->enumMessage("setRate", eFloatPair::staticTypeInfo());
  e->enumMessage("setRate", number);
}
}  // namespace

ePivot::ePivot() { setFlags(DEFAULT_PIVOT_FLAGS); }

// The base gets no parent; the pivot attaches itself after its flags are set, so the group
// receives a node that already has them.
ePivot::ePivot(const eString& name, eGroup* parent) : eTransform(name, nullptr) {
  setFlags(DEFAULT_PIVOT_FLAGS);
  if (parent) attachTo(parent, -1);
}

// A clone takes over the tracks and the initial transform but not the playing position: it starts
// again at track 0.
ePivot::ePivot(const ePivot* source, Cloner& cloner) : eTransform(source, cloner), m_initialSRP(source->m_initialSRP) {
  m_anim.copyFrom(source->m_anim);
  if (m_anim.trackCount() < 2)
    m_anim.playEndless(0, 0);
  else
    m_anim.playTrack(0, 0, 0, 0);
  // Set after the play calls above, so that the clone ends up paused or running like its source.
  source->m_anim.isPaused() ? m_anim.pause() : m_anim.resume();
  m_anim.setAutoplay(source->m_anim.autoplay());
}

ePivot::~ePivot() {
  // The hook is optional. It runs in the destructor's body, while the members of the pivot still
  // exist.
  if (unrefPhysiqueBonesHook) unrefPhysiqueBonesHook(this);
}

eSRP ePivot::getAnimSRP() const {
  if (!m_ctrl) return eSRP::identity();
  // With blending the controller sees the whole animation state, otherwise the newest slot alone.
  if (hasCtrlBlend()) return m_ctrl->evaluateDeltaAnim(m_anim);
  return m_ctrl->evaluateDelta(m_anim.newestSlot());
}

void ePivot::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  // Kept before anything changes, as the comparison further down decides from it whether this
  // pivot moved.
  m_previousWorld = m_world;
  // A paused player does not advance, but it is still told the length of the step.
  if (m_anim.isPaused())
    m_anim.setLastDelta(step);
  else
    m_anim.advance(step);
  // One controller is enough to enter, so the branches without m_pivotCtrl can use m_ctrl
  // unchecked.
  if (hasFlags(CTRL_ON) && (m_ctrl || m_pivotCtrl)) {
    eSRP before = m_local;
    // The pivot controller takes precedence and runs on the outer time; the relative and absolute
    // evaluations of m_ctrl come after it.
    if (m_pivotCtrl) {
      m_local = m_pivotCtrl->evaluate(m_anim.outerTime());
    } else if (hasRelativeCtrl()) {
      // The change is applied on top of the current local transform and so adds up: a step of 2
      // along x takes an unrotated, unscaled pivot from 10 to 12, then to 14. Normalising keeps
      // rounding errors from building up in the rotation over many frames.
      eSRP relative = getAnimSRP();
      m_local = relative.multiply(m_local);
      m_local.rot.normalize();
    } else {
      m_local = m_ctrl->evaluateAnim(m_anim);
    }
    if (m_local.differs(before)) invalidateBound();
  }
  onAnimTime(step);
  bool inherits = hasSRPInheritance();
  // The bound is held in the parent's space. A pivot that ignores its parent shifts within that
  // space whenever the parent moves, even if its own transform stays the same.
  if (moved && !inherits) invalidateBound();
  m_world = m_local;
  if (parentWorld && inherits) m_world.multiply(*parentWorld);
  // The flag is only ever raised here, so a movement reported from above still reaches the
  // children.
  if (m_world.differs(m_previousWorld)) moved = true;
  if (eALBox* box = getALBox()) box->setCenter(m_world.pos);
  // The children come last because they build on the m_world finished above.
  eGroup::update(childAnim(anim), step, time, &m_world, moved);
}

void ePivot::restart(eAnimate* anim) {
  // Returning here leaves the whole subtree as it is, not just this pivot.
  if (isKeptOnRestart()) return;
  m_anim.restart();
  m_local = m_initialSRP;
  computeWorldSRP();
  // With both worlds equal, the jump back to the initial pose does not count as motion.
  m_previousWorld = m_world;
  eGroup::restart(childAnim(anim));
  if (eALBox* box = getALBox()) box->setCenter(m_world.pos);
  invalidateBound();
}

void ePivot::commit() {
  updateKeepFlag();
  eGroup::commit();
}

void ePivot::begin() {
  clearFlags(KEEP_ON_RESTART);
  eNode::begin();
}

void ePivot::updateKeepFlag() {
  // The mark is only set here, never cleared, so it outlasts the end of the animation.
  if (m_anim.isRunning()) setKeepOnRestart();
}

void ePivot::computeWorldSRP() {
  if (hasSRPInheritance())
    eTransform::computeWorldSRP();
  else
    m_world = m_local;
}

void ePivot::applyLocalSRP(eMatrixStack& stack) {
  // Drawing has to agree with computeWorldSRP: without inheritance the local transform is applied
  // to the stack's base, not to what the parents put there.
  if (!hasSRPInheritance()) stack.loadBase();
  stack.multiplySRP(m_local);
}

// Without SRP inheritance the sphere is brought into the parent's space through the inverse of the
// world above; with no transform above that world is the identity.
void ePivot::computeBound() {
  if (hasSRPInheritance()) {
    eTransform::computeBound();
    return;
  }
  eGroup::computeBound();
  eSphere s = boundAsIs();
  // A negative radius means an empty bound, which is left untransformed.
  if (s.radius < 0) return;
  s = m_local.transformSphere(s);
  // If the local transform puts the sphere at x = 10 and the world above is a plain shift of 4,
  // the stored centre is 6, and the parent's shift brings it back to 10.
  if (const eSRP* above = parentWorldSRP()) s = above->inverse().transformSphere(s);
  setBoundSphere(s);
}

E_ISECT_ACCEPT int ePivot::acceptIsect(eIsectAction& action) { return action.visitPivot(this); }

void ePivot::print(std::ostream& os, int indent) {
  eTransform::print(os, indent);
  m_anim.dumpTracks(os);
}

// Taken from the local rotation, so the turn of the parents is not included.
float ePivot::getRotZ() const { return m_local.rot.getHeading() * RADIANS_TO_DEGREES; }

// ---- messages ----

int ePivot::receiveMsg(eMsg* msg) { return handlePivotMsg(this, msg); }

// With no pivot at hand only the enumeration is answered; the message then goes on to the
// transform's handler.
int ePivot::classHandler(eObject*, eMsg* msg) { return handlePivotMsg(nullptr, msg); }

void ePivot::play(eMsg* msg) {
  // A message without a reference plays track 0, while a reference of any class other than the two
  // below changes nothing.
  if (!msg->isKindOf<eRefMsg>()) {
    m_anim.playTrack(0, 0, 0, 0);
    return;
  }
  if (eFloat* f = payloadAs<eFloat>(msg)) {
    // The fraction is cut off, so 1.9 plays track 1. An index out of range is reported and the
    // current animation goes on.
    int index = int(f->value);
    if (index >= 0 && index < m_anim.trackCount()) {
      m_anim.playTrack(index, 0, 0, 0);
    } else {
      consoleColorLightRed();
      printf("%s trackID %i out of range.\n", getFullName().c_str(), index);
      consoleColorDefault();
    }
  } else if (eString2* s = payloadAs<eString2>(msg)) {
    eString trackName = s->getValue();
    int index = m_anim.findTrack(trackName.c_str());
    if (index >= 0) {
      m_anim.playTrack(index, 0, 0, 0);
    } else {
      consoleColorLightRed();
      printf("WARNING: ePivot::play(): Anim <%s> not found in actor '%s'.\n", trackName.c_str(), name().c_str());
      consoleColorDefault();
    }
  }
}

int ePivot::handlePivotMsg(ePivot* pivot, eMsg* msg) {
  // The enumeration falls through to the transform's handler, so that the base class can answer
  // the same request.
  if (eEnumMsg* e = pivot ? nullptr : enumRequest(msg)) enumPivot(e);
  if (!pivot) return handleTransformMsg(nullptr, msg);
  struct FlagMsg {
    const char* name;
    uint32_t bit;
    bool on;
  };
  // These messages switch one flag bit and need no further work. The relative controller messages
  // switch CTRL_ON, the bit that update checks before it evaluates any controller.
  static const FlagMsg FLAG_MSGS[] = {
      {"enableAnimInheritance", ANIM_INHERITANCE, true}, {"disableAnimInheritance", ANIM_INHERITANCE, false},
      {"setCtrlBlendEnabled", CTRL_BLEND, true},          {"setCtrlBlendDisabled", CTRL_BLEND, false},
      {"enableRelativeCtrl", CTRL_ON, true},              {"disableRelativeCtrl", CTRL_ON, false},
  };
  for (const FlagMsg& f : FLAG_MSGS) {
    if (!msg->is(f.name)) continue;
    f.on ? pivot->setFlags(f.bit) : pivot->clearFlags(f.bit);
    return 1;
  }
  if (msg->is("enableSRPInheritance") || msg->is("disableSRPInheritance")) {
    msg->is("enableSRPInheritance") ? pivot->setFlags(SRP_INHERITANCE) : pivot->clearFlags(SRP_INHERITANCE);
    // The bound is computed differently with and without inheritance, so the old one no longer
    // holds; this is why the two messages are not in the table.
    pivot->invalidateBound();
    return 1;
  }
  if (msg->is("restart")) {
    // A kept pivot returns from restart at once, but launchScene is called in either case.
    pivot->restart(&pivot->m_anim);
    launchScene(pivot);
    return 1;
  }
  if (msg->is("setScl")) {
    // A payload of another class is ignored, yet the message counts as handled and does not reach
    // the transform's handler.
    if (eFloat* f = payloadAs<eFloat>(msg)) pivot->setScale(f->value);
    return 1;
  }
  if (msg->is("play")) {
    if (!pivot->isKeptOnRestart()) pivot->play(msg);
    return 1;
  }
  if (msg->is("pause")) {
    pivot->pauseAnim();
    return 1;
  }
  if (msg->is("resume")) {
    pivot->resumeAnim();
    return 1;
  }
  if (msg->is("setPos")) {
    // The payload's world position is passed on as it is, with no conversion here.
    if (eTransform* t = payloadAs<eTransform>(msg)) pivot->setPosition(t->world().pos);
    return -1;
  }
  if (msg->is("setRot")) {
    if (eTransform* t = payloadAs<eTransform>(msg)) pivot->setRotation(t->world().rot);
    return -1;
  }
  if (msg->is("setRotZ")) {
    if (eFloat* f = payloadAs<eFloat>(msg)) {
      eQuat q;
      q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(f->value * DEGREES_TO_ANGLE16));
      // The whole local rotation is replaced, so a tilt about x or y is lost as well. A value of
      // 90 becomes about 16384, a quarter of 65536.
      pivot->m_local.rot = q;
    }
    return 1;
  }
  if (msg->is("setInitialPosRot")) {
    if (eTransform* t = payloadAs<eTransform>(msg)) {
      eSRP srp = t->world();
      // The message carries position and rotation only, so the initial scale is kept. The pivot
      // itself does not move until its next restart.
      srp.scale = pivot->m_initialSRP.scale;
      pivot->m_initialSRP = srp;
      printf("setInitialSRP: %s\n", srpText(srp).c_str());
    }
    return -1;
  }
  // Without a reference the message is left to the transform's handler. A single number sets the
  // rate with 0 as the second argument.
  if (msg->is("setRate") && msg->isKindOf<eRefMsg>()) {
    if (eFloatPair* pair = payloadAs<eFloatPair>(msg))
      pivot->m_anim.setRate(pair->first, pair->second);
    else if (eFloat* f = payloadAs<eFloat>(msg))
      pivot->m_anim.setRate(f->value, 0);
    return 1;
  }
  return handleTransformMsg(pivot, msg);
}

// ---- archive ----

void ePivot::serialize(Archive& ar) {
  eTransform::serialize(ar);
  m_anim.serialize(ar);
  if (!ar.stateOnly()) {
    // Holds a place in the full archive: saved as 0, and read and dropped on loading.
    int32_t reserved = 0;
    ar.serializeInt(reserved);
  }
  // This must follow eTransform::serialize, which fills m_local; a restart then returns to the
  // loaded pose.
  if (ar.isLoading()) m_initialSRP = m_local;
}
