/*
 * Keeps a node's scale, rotation and position, both local and in the world, and hands them down
 * the tree. The setters change m_local and mark the bound stale; m_world follows at the next
 * update, restart or computeWorldSRP. A controller, if there is one, overwrites m_local at each
 * update before the world value is built. Drawing instead multiplies m_local onto the matrix stack
 * on the way down. Scripts reach the values through native functions listed by the class message
 * handler.
 */
#include "engine/scene/Transform.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/MatrixStack.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/physics/IsectAction.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eTransform, eTransform, &eTransform::classHandler)

namespace {
constexpr int KEY_TRACE = 94;  // '^'
constexpr int KEY_AXES = 103;  // 'g'
constexpr float SCENE_AXES_LENGTH = 400;
constexpr float PIVOT_AXES_LENGTH = 100;
constexpr float TRANSFORM_AXES_LENGTH = 10;
constexpr float PIVOT_AXES_LINE_WIDTH = 2;
constexpr int PRINT_SRP_INDENT = 10;

// ---- script methods ----

eTransform* self(eObject* object) { return static_cast<eTransform*>(object); }
// Points and rotations travel on the script stack, so their natives take its top and answer it; a
// single float is passed as the ScriptCell itself.
ScriptCell* nativeSetPosP(eObject* object, ScriptCell* top) {
  self(object)->setPosition(popPoint3(top));
  return top;
}
ScriptCell* nativeSetRotQ(eObject* object, ScriptCell* top) {
  self(object)->setRotation(popQuat(top));
  return top;
}
ScriptCell nativeSetSclF(eObject* object, ScriptCell scale) {
  self(object)->setScale(cellToFloat(scale));
  return 0;
}
ScriptCell* nativeGetPos(eObject* object, ScriptCell* top) {
  pushPoint3(top, self(object)->local().pos);
  return top;
}
ScriptCell* nativeGetRot(eObject* object, ScriptCell* top) {
  pushQuat(top, self(object)->local().rot);
  return top;
}
ScriptCell nativeGetScl(eObject* object, ScriptCell) { return cellFromFloat(self(object)->local().scale); }
ScriptCell* nativeGetWorldPos(eObject* object, ScriptCell* top) {
  pushPoint3(top, self(object)->world().pos);
  return top;
}
ScriptCell* nativeGetWorldRot(eObject* object, ScriptCell* top) {
  pushQuat(top, self(object)->world().rot);
  return top;
}
ScriptCell nativeGetWorldScl(eObject* object, ScriptCell) { return cellFromFloat(self(object)->world().scale); }
}  // namespace

eTransform::eTransform(const eString& name, eGroup* parent) : eGroup(name, nullptr) {
  ++s_liveCount;
  // Attaching waits for the body, when the members of this class exist; the base is therefore
  // given no parent.
  if (parent) attachTo(parent, -1);
}

eTransform::eTransform(const eTransform* source, Cloner& cloner)
    : eGroup(source, cloner),
      m_local(source->m_local),
      m_world(source->m_world),
      m_previousWorld(source->m_previousWorld) {
  ++s_liveCount;
  eSRPCtrl* ctrl = source->m_ctrl.get();
  // Mode 0 clones the controller. In other modes the copy shares it with the source, except for
  // the eIKLimbSlaveCtrl kind, which is cloned regardless.
  if (ctrl && (cloner.mode() == 0 || ctrl->isKindOf(&eClassTable::record(eClassRow::eIKLimbSlaveCtrl))))
    m_ctrl = cloner.cloneAs(ctrl);
  else
    m_ctrl = ctrl;
}

void eTransform::setPosition(const ePoint3& p) {
  m_local.pos = p;
  // computeBound stores the sphere with m_local applied, so a new local value makes it stale.
  invalidateBound();
}

void eTransform::setRotation(const eQuat& q) {
  m_local.rot = q;
  invalidateBound();
}

void eTransform::setScale(float s) {
  m_local.scale = s;
  invalidateBound();
}

void eTransform::setSRP(const eSRP& srp) {
  m_local = srp;
  invalidateBound();
}

const eSRP* eTransform::parentWorldSRP() {
  eTransform* t = getParentTransform();
  return t ? &t->m_world : nullptr;
}

void eTransform::evaluateCtrl(eAnimate* anim) {
  eSRP before = m_local;
  m_local = anim ? m_ctrl->evaluateAnim(*anim) : m_ctrl->evaluate(0);
  // Compared with the old value so that a controller at rest does not invalidate the bound on each
  // update.
  if (m_local.differs(before)) invalidateBound();
}

void eTransform::computeWorldSRP() {
  m_world = m_local;
  // Reads the stored world value of the parent, so parents must be computed before their children.
  if (const eSRP* above = parentWorldSRP()) m_world.multiply(*above);
}

void eTransform::applyLocalSRP(eMatrixStack& stack) { stack.multiplySRP(m_local); }

void eTransform::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool) {
  clearFlags(WORLD_CHANGED);
  m_previousWorld = m_world;
  if (m_ctrl) evaluateCtrl(anim);
  m_world = m_local;
  if (parentWorld) m_world.multiply(*parentWorld);
  // The test is on the world value, so movement of a parent sets the flag as well as movement of
  // this node. The collision box is moved just then.
  if (m_world.differs(m_previousWorld)) {
    setFlags(WORLD_CHANGED);
    if (eALBox* box = getALBox()) box->setCenter(m_world.pos);
  }
  eGroup::update(anim, step, time, &m_world, hasFlags(WORLD_CHANGED));
}

void eTransform::restart(eAnimate* anim) {
  if (anim) {
    if (m_ctrl) evaluateCtrl(anim);
    computeWorldSRP();
    // The jump back to the start should not count as movement, so both world values are made
    // equal.
    m_previousWorld = m_world;
  }
  eGroup::restart(anim);
}

void eTransform::computeBound() {
  eGroup::computeBound();
  eSphere s = boundAsIs();
  if (s.radius < 0) return;
  s.centre = m_local.transformPoint(s.centre);
  // A scale of -2 turns radius 3 into 6; without fabs the result would be -6, which the test above
  // takes for no sphere.
  s.radius = std::fabs(m_local.scale * s.radius);
  setBoundSphere(s);
}

void eTransform::outerDraw(eDrawContext& ctx) {
  if (m_local.scale == 0) return;
  // Read once, so that the closing brace and outdent match the opening even if the key toggles
  // during drawing.
  bool trace = isKeyToggled(KEY_TRACE);
  if (trace) {
    std::ostringstream line;
    line << "eTransform::outerDraw(): \"" << name().c_str() << "\", local: " << m_local << " {";
    theIndentStream.write(line.str().c_str());
    theIndentStream.endLine();
    theIndentStream.indent();
  }
  eTransform* savedTransform = ctx.currentTransform;
  ctx.currentTransform = this;
  // The push here and the pop at the end must stay paired; a return in between would leave later
  // nodes drawn in the wrong space.
  ctx.matrixStack.push();
  applyLocalSRP(ctx.matrixStack);

  int axes = getKeyPressCount(KEY_AXES);
  bool isPivot = isKindOf<ePivot>();
  // The key count works in a cycle of four: 1 shows axes on pivots and plain transforms, 2 on
  // pivots alone with their names, 3 on both with names, and 4 on none.
  if ((axes & 3) && ((axes & 1) || isPivot)) {
    ctx.unbindMaterial();
    ctx.loadTransform();
    if (isPivot) {
      ctx.setLineWidth(PIVOT_AXES_LINE_WIDTH);
      ctx.drawDebugAxes(isKindOf<eScene>() ? SCENE_AXES_LENGTH : PIVOT_AXES_LENGTH);
      ctx.setLineWidth(1);
    } else {
      ctx.drawDebugAxes(TRANSFORM_AXES_LENGTH);
    }
    if (axes & 2) {
      ctx.setColor(1, 1, 1);
      ctx.drawBitmapText(ePoint3{0, 0, 0}, name().c_str());
    }
  }
  eNode::outerDraw(ctx);

  ctx.matrixStack.pop();
  ctx.currentTransform = savedTransform;
  if (trace) {
    theIndentStream.write("}");
    theIndentStream.endLine();
    theIndentStream.outdent();
  }
}

E_ISECT_ACCEPT int eTransform::acceptIsect(eIsectAction& action) { return action.visitTransform(this); }

void eTransform::printSRPs(std::ostream& os, int indent) {
  if (!dumpTransforms && !isKeyToggled(KEY_AXES)) return;
  std::string pad(size_t(indent), ' ');
  std::string srpPad(size_t(indent + PRINT_SRP_INDENT), ' ');
  os << pad << "& Transform[" << getTypeInfo()->name << "]: " << name().c_str() << "\n";
  os << srpPad << " * world: " << m_world << "\n";
  os << srpPad << " * local: " << m_local << "\n";
}

void eTransform::printCtrl(std::ostream& os) {
  if (!dumpControllers || !m_ctrl) return;
  os << (m_ctrl->isAnimated() ? "animated: " : "static: ") << "\n";
  m_ctrl->print(os, 0);
}

void eTransform::print(std::ostream& os, int indent) {
  printSRPs(os, indent);
  eGroup::print(os, indent);
  printCtrl(os);
}

int eTransform::receiveMsg(eMsg* msg) { return handleTransformMsg(this, msg); }

int eTransform::classHandler(eObject*, eMsg* msg) { return handleTransformMsg(nullptr, msg); }

int eTransform::handleTransformMsg(eTransform* transform, eMsg* msg) {
  // Enumeration is answered at class level, where transform is null. Either way handleGroupMsg
  // gets the message next, and its answer is the result.
  if (eEnumMsg* e = transform ? nullptr : enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumStackProc("setPosP", &nativeSetPosP, type, nativeSignature(TYPE_VOID, TYPE_PT3F));
    e->enumStackProc("setRotQ", &nativeSetRotQ, type, nativeSignature(TYPE_VOID, TYPE_QUATF));
    e->enumSimpleProc("setSclF", &nativeSetSclF, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumStackProc("getPos", &nativeGetPos, type, nativeSignature(TYPE_PT3F));
    e->enumStackProc("getRot", &nativeGetRot, type, nativeSignature(TYPE_QUATF));
    e->enumSimpleProc("getScl", &nativeGetScl, type, nativeSignature(TYPE_FLOAT));
    e->enumStackProc("getWorldPos", &nativeGetWorldPos, type, nativeSignature(TYPE_PT3F));
    e->enumStackProc("getWorldRot", &nativeGetWorldRot, type, nativeSignature(TYPE_QUATF));
    e->enumSimpleProc("getWorldScl", &nativeGetWorldScl, type, nativeSignature(TYPE_FLOAT));
  }
  return handleGroupMsg(transform, msg);
}

void eTransform::serialize(Archive& ar) {
  // A state-only archive holds just the two values: no group data and no controller.
  if (!ar.stateOnly()) eGroup::serialize(ar);
  m_local.serialize(ar);
  m_world.serialize(ar);
  // The previous value is not stored; making it equal to the loaded one keeps the load from
  // looking like movement.
  if (ar.isLoading()) m_previousWorld = m_world;
  if (!ar.stateOnly()) {
    if (ar.isLoading()) m_ctrl.release();
    ar.serializeRef(m_ctrl);
  }
}
