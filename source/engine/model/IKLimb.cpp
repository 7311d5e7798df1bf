/*
 * Solves two-segment limbs so that a bone chain's end meets a goal transform, and supplies a debug
 * view and a demo gadget for them. createChain stacks one slave controller on each bone; when the
 * index-0 slave is evaluated, solveChain brings the goal into the root bone's parent space,
 * solveLimb turns it into angles, and the results land in the SRPs that the other slaves then
 * return. This needs the root bone evaluated before the bones below it, and the goal's world
 * transform current before the root, which is what collectIKLimbSlaves arranges by reordering
 * siblings. The limb data is shared working state: the solver writes its angles into the same
 * struct that the debug node reads and solves again when drawing.
 */
#include "engine/model/IKLimb.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "port/gl/GLUT.h"

E_IMPLEMENT_TABLE_CLASS(eIKLimbChainProxy, eIKLimbChainProxy, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eIKLimbSlaveCtrl, eIKLimbSlaveCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eIKLimbNode, eIKLimbNode, nullptr)
E_IMPLEMENT_TABLE_CLASS(eIKLimbDemo, eIKLimbDemo, &eIKLimbDemo::classHandler)

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEGREES_PER_RADIAN = 57.295776f;

void serializePoint(Archive& ar, ePoint3& p) {
  ar.serializeFloat(p.x);
  ar.serializeFloat(p.y);
  ar.serializeFloat(p.z);
}

eQuat axisAngle(float x, float y, float z, float angle) {
  eQuat q;
  q.setAxisAngle(x, y, z, angle);
  return q;
}

// A missing node or a missing parent transform gives identity, so a root bone with no transform
// above it is solved directly in world space.
eSRP parentWorld(eNode* node) {
  eTransform* t = node ? node->getParentTransform() : nullptr;
  return t ? t->world() : eSRP::identity();
}

eIKLimbSlaveCtrl* asSlave(eCtrlBase* ctrl) {
  return ctrl && ctrl->isKindOf<eIKLimbSlaveCtrl>() ? static_cast<eIKLimbSlaveCtrl*>(ctrl) : nullptr;
}

const char* nameOf(const eNode* node) { return node ? node->name().c_str() : ""; }

}  // namespace

// ---- limb data and solver

void eIKLimbData::serialize(Archive& ar) {
  // The order is the stream layout: axisZ comes before axisX, unlike the order of the fields.
  // Goal, twist and the four angles are left out because they are working values set again when
  // the limb is solved.
  ar.serializeFloat(lengthA);
  ar.serializeFloat(lengthB);
  serializePoint(ar, axisZ);
  serializePoint(ar, axisX);
  ar.serializeByte(flags);
  if (ar.isLoading()) deriveFrame();
}

void eIKLimbData::deriveFrame() {
  // Z x X gives a right-handed frame. Only axisY is normalised here, so axisX and axisZ must
  // already be unit length and perpendicular for the three rows to form a rotation.
  axisY = axisZ.cross(axisX);
  axisY.normalize();
  const float rows[9] = {axisX.x, axisX.y, axisX.z, axisY.x, axisY.y, axisY.z, axisZ.x, axisZ.y, axisZ.z};
  restRotation = matrixToQuat(rows);
}

void solveLimb(eIKLimbData& limb, float s1, float s2) {
  // The dot products express the goal in the limb's own frame: azimuth then turns from axisX
  // towards axisY, and elevation lifts from that plane towards axisZ.
  const float x = limb.goal.dot(limb.axisX);
  const float y = limb.goal.dot(limb.axisY);
  const float z = limb.goal.dot(limb.axisZ);
  const float a = limb.lengthA * s1;
  // The second segment hangs below both scaled bones, so its length takes both scales, while the
  // first takes s1 alone.
  const float b = limb.lengthB * s1 * s2;
  const float d = std::sqrt(x * x + y * y + z * z);
  limb.elevation = std::atan2(z, std::sqrt(x * x + y * y));
  limb.azimuth = std::atan2(y, x);
  // The goal is out of reach, or there is no elbow to bend: the limb points straight at the goal
  // and may stop short of it. With lengths 30 and 20 this applies from a distance of 50.
  if (a + b <= d || (limb.flags & eIKLimbData::SINGLE_SEGMENT)) {
    limb.shoulderAngle = limb.elbowAngle = 0;
  } else if (a - b >= d) {
    // The goal is nearer than the difference of the lengths, so the second segment folds right
    // back along the first. With lengths 30 and 20 the end then stays 10 from the root for a goal
    // closer than that.
    limb.shoulderAngle = 0;
    limb.elbowAngle = PI;
  } else {
    // The law of cosines on the triangle a, b, d. For a = 30, b = 20, d = 40 the shoulder is
    // acos(0.875), about 29 degrees, and the inner elbow angle is acos(-0.25), about 104.5;
    // elbowAngle is the bend away from straight, so about 75.5.
    limb.shoulderAngle = std::acos((a * a + d * d - b * b) / (2 * a * d));
    limb.elbowAngle = PI - std::acos((a * a + b * b - d * d) / (2 * a * b));
  }
}

// ---- chain proxy

eIKLimbChainProxy::eIKLimbChainProxy(const eIKLimbChainProxy* source, Cloner& cloner)
    : eFloatCtrl(source, cloner), twistCtrl(source->twistCtrl), limb(source->limb) {
  // The end bone goes through the cloner so that the copy can refer to the copied skeleton, while
  // twistCtrl is shared with the source and the limb is copied by value.
  endBone = cloner.cloneAs(source->endBone.get());
}

void eIKLimbChainProxy::serialize(Archive& ar) {
  limb.serialize(ar);
  ar.serializeRef(twistCtrl);
  ar.serializeRef(endBone);
}

// ---- slave controllers

eIKLimbSlaveCtrl::eIKLimbSlaveCtrl(const eIKLimbSlaveCtrl* source, Cloner& cloner)
    : eSRPCtrl(source, cloner), index(source->index), srp(source->srp) {
  chain = cloner.cloneAs(source->chain);
  goalNode = cloner.cloneAs(source->goalNode);
  bone = cloner.cloneAs(source->bone);
  for (int i = 0; i < MAX_SLAVES; ++i) slaves[i] = cloner.cloneAs(source->slaves[i]);
  eSRPCtrl* wrapped = source->wrappedCtrl.get();
  // In a non-zero clone mode an ordinary wrapped controller is shared with the source. A wrapped
  // slave is still cloned, because it carries its own SRP and pointers to one particular chain and
  // set of bones.
  if (cloner.mode() != 0 && !asSlave(wrapped))
    wrappedCtrl = wrapped;
  else
    wrappedCtrl = cloner.cloneAs(wrapped);
}

void eIKLimbSlaveCtrl::serialize(Archive& ar) {
  ar.serializePtr(chain);
  ar.serializeInt(index);
  ar.serializePtr(goalNode);
  ar.serializeRef(wrappedCtrl);
  srp.serialize(ar);
  ar.serializePtr(bone);
  for (eIKLimbSlaveCtrl*& s : slaves) ar.serializePtr(s);
}

eSRP eIKLimbSlaveCtrl::evaluateAnim(const eAnimate& anim) const {
  // Slaves with a higher index return what the last solve left in srp, so asking one of them
  // before the root slave in a pass yields the previous pose.
  if (index == 0) solveChain(&anim, 0);
  return srp;
}

eSRP eIKLimbSlaveCtrl::evaluate(float t) const {
  if (index == 0) solveChain(nullptr, t);
  return srp;
}

void eIKLimbSlaveCtrl::solveChain(const eAnimate* anim, float t) const {
  eIKLimbData* limb = chain ? &chain->limb : nullptr;
  // A single-segment chain has a root and an end but no elbow, so its third slave entry stays null
  // and must not be touched.
  const int n = limb && (limb->flags & eIKLimbData::SINGLE_SEGMENT) ? 2 : 3;
  bool complete = limb && goalNode;
  for (int k = 0; k < n; ++k) complete = complete && slaves[k];
  if (!complete)
    eFatal("eIKLimbSlaveCtrl: the chain of '%s' lacks its limb, goal or slaves.", nameOf(bone));

  for (int k = 0; k < n; ++k) {
    eIKLimbSlaveCtrl* s = slaves[k];
    // The underlying animation is read first because the solve uses its positions and scales and
    // replaces just part of it; the end bone, for example, keeps its animated rotation. A slave
    // without a wrapped controller starts from its previous SRP. If the wrapped controller is the
    // root slave of another chain, that chain is solved here first.
    if (s->wrappedCtrl) s->srp = anim ? s->wrappedCtrl->evaluateAnim(*anim) : s->wrappedCtrl->evaluate(t);
  }

  float twist = 0;
  if (chain->twistCtrl) twist = anim ? chain->twistCtrl->evaluateAnim(*anim) : chain->twistCtrl->evaluate(t);
  // The rest frame may be turned for this one solve, so it is saved here and put back at the end.
  // Without that, the turn would build up from one evaluation to the next.
  const eQuat savedRest = limb->restRotation;
  const ePoint3 savedX = limb->axisX, savedY = limb->axisY, savedZ = limb->axisZ;
  const eSRP rootParent = parentWorld(slaves[0]->bone);
  if (limb->flags & eIKLimbData::SINGLE_SEGMENT) {
    twist = 0;
  } else if (limb->flags & eIKLimbData::FOLLOW_WORLD) {
    // Turns the rest frame by the rotation of the goal's parent relative to the root bone's
    // parent, so that the bend plane follows the goal's surroundings. The axes are rebuilt from
    // the same quaternion because solveLimb reads the axes, while the final root rotation uses
    // restRotation.
    const eQuat q = limb->restRotation * (parentWorld(goalNode).rot * rootParent.rot.inverse());
    limb->restRotation = q;
    limb->axisX = q.rotateVector({1, 0, 0});
    limb->axisY = q.rotateVector({0, 1, 0});
    limb->axisZ = q.rotateVector({0, 0, 1});
  }

  // The goal becomes an offset from the root joint in the space of the root's parent. It depends
  // on the root position refreshed above, so it cannot move ahead of that loop.
  limb->goal = rootParent.toInverseMatrix().projectPoint(goalNode->world().pos) - slaves[0]->srp.pos;
  limb->twist = twist;
  solveLimb(*limb, slaves[0]->srp.scale, slaves[1]->srp.scale);

  const eQuat a1 = axisAngle(0, 0, 1, -limb->azimuth);
  const eQuat a2 = axisAngle(0, -1, 0, -limb->elevation);
  const eQuat a3 = axisAngle(1, 0, 0, -limb->twist);
  const eQuat a4 = axisAngle(0, 0, 1, -limb->shoulderAngle);
  // The same sequence of turns as in eIKLimbNode::innerDraw, azimuth, elevation, twist, then
  // shoulder, here with negated angles and reversed factors, applied on top of the rest rotation.
  slaves[0]->srp.rot = a4 * a3 * a2 * a1 * limb->restRotation;
  if (limb->flags & eIKLimbData::SINGLE_SEGMENT) {
    slaves[1]->srp.pos = {limb->lengthB, 0, 0};
  } else {
    // Joint offsets come from the limb's lengths along x and replace the animated positions, so
    // the bones match the triangle that was solved. The elbow turns with the opposite sign to the
    // shoulder, which brings the second segment back towards the goal.
    slaves[1]->srp.pos = {limb->lengthA, 0, 0};
    slaves[1]->srp.rot = axisAngle(0, 0, 1, limb->elbowAngle);
    slaves[2]->srp.pos = {limb->lengthB, 0, 0};
  }

  limb->restRotation = savedRest;
  limb->axisX = savedX;
  limb->axisY = savedY;
  limb->axisZ = savedZ;
}

void eIKLimbSlaveCtrl::createChain(eIKLimbChainProxy* chain, eTransform* goalNode) {
  eTransform* end = chain->endBone.get();
  if (!end) eFatal("eIKLimbChainProxy: no end bone.");
  const bool single = (chain->limb.flags & eIKLimbData::SINGLE_SEGMENT) != 0;
  const int n = single ? 2 : 3;
  eTransform* bones[MAX_SLAVES] = {};
  bones[n - 1] = end;
  // Bones are found by walking up from the end bone through parent transforms, so the chain must
  // consist of directly nested transforms.
  for (int i = n - 2; i >= 0; --i) {
    bones[i] = bones[i + 1]->getParentTransform();
    if (!bones[i]) eFatal("eIKLimbChainProxy: '%s' has too few transforms above it.", end->name().c_str());
  }

  auto printBone = [](const eTransform* b) {
    printf("   (");
    setConsoleColor(CONSOLE_LIGHT_GREEN);
    printf("%s", b->name().c_str());
    consoleColorDefault();
    printf(")");
  };
  const eIKLimbData& limb = chain->limb;
  printBone(bones[0]);
  if (single) {
    printf(" - %g -> ", limb.lengthB);
    printBone(bones[1]);
  } else {
    printf(" - %g -> ", limb.lengthA);
    printBone(bones[1]);
    printf(" - %g -> ", limb.lengthB);
    printBone(bones[2]);
  }
  printf("\n");
  printf("i-plane: (%g, %g, %g), i-ee-axie: (%g, %g, %g)\n", limb.axisZ.x, limb.axisZ.y, limb.axisZ.z, limb.axisX.x,
         limb.axisX.y, limb.axisX.z);

  eIKLimbSlaveCtrl* made[MAX_SLAVES] = {};
  for (int i = 0; i < n; ++i) {
    eTransform* b = bones[i];
    eIKLimbSlaveCtrl* s = new eIKLimbSlaveCtrl();
    made[i] = s;
    s->index = i;
    // The bone's present local SRP is the starting value, and it supplies position and scale when
    // there is no controller to wrap.
    s->srp = b->local();
    s->bone = b;
    s->chain = chain;
    s->goalNode = goalNode;
    eIKLimbSlaveCtrl* front = asSlave(b->getCtrl());
    // A bone can belong to several chains, for instance as the end of one and the root of another.
    // Lower indices stay outermost so that evaluating the bone reaches the root slave, which
    // solves its chain and reads the higher-index slave as its input. Adding index 2 to a bone
    // held by index 0 gives 0, then 2, then the original controller.
    if (front && front->index < i) {
      if (eIKLimbSlaveCtrl* deeper = asSlave(front->wrappedCtrl.get()); deeper && deeper->index < i) front = deeper;
      // The new slave takes hold of the inner controller before the front one lets go of it, so
      // the reference is not dropped in between.
      s->wrappedCtrl = front->wrappedCtrl;
      front->wrappedCtrl = s;
    } else {
      s->wrappedCtrl = b->getCtrl();
      b->setCtrl(s);
    }
  }
  // The slaves are linked in a second pass because the full table exists only once they have all
  // been created.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < MAX_SLAVES; ++k) made[i]->slaves[k] = made[k];
}

// ---- goal ordering

namespace {

class eIKLimbSortAction : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    // Checking the outermost controller is enough, since createChain keeps slaves in front of a
    // bone's ordinary controller.
    if (node->isKindOf<eTransform>() && asSlave(static_cast<eTransform*>(node)->getCtrl()))
      transforms.append(static_cast<eTransform*>(node));
    return CONTINUE;
  }
  eArray<eTransform*> transforms;
};

int childIndex(const eGroup* group, const eNode* node) {
  for (int i = 0; i < group->childCount(); ++i)
    if (group->child(i) == node) return i;
  return -1;
}

bool isAncestorOrSelf(const eNode* ancestor, const eNode* node) {
  for (const eNode* n = node; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

// Moves the goal's branch in front of the bone's branch below their nearest common group.
void orderGoalBefore(eNode* goal, eNode* bone) {
  for (eNode* g = goal; g && g->parent(); g = g->parent()) {
    eGroup* group = g->parent();
    // Climbing from the goal, the first group that also contains the bone is their nearest common
    // one; g is then the child of that group on the goal's side.
    if (!isAncestorOrSelf(group, bone)) continue;
    eNode* b = bone;
    while (b && b->parent() != group) b = b->parent();
    // There is nothing to reorder when one node lies above the other: b is null if the common
    // group is the bone itself, and equals g if the goal is an ancestor of the bone or the bone
    // itself.
    if (!b || b == g) return;
    const int goalIndex = childIndex(group, g);
    const int boneIndex = childIndex(group, b);
    if (goalIndex > boneIndex) {
      // The extra reference keeps the branch alive between detaching and attaching. Since the
      // goal's branch came later, removing it does not shift boneIndex: with the bone at 2 and the
      // goal at 5, the goal lands at 2 and the bone moves to 3.
      eRefPtr<eNode> hold(g);
      group->detachChild(g);
      group->attachChild(g, boneIndex);
    }
    return;
  }
}

}  // namespace

void collectIKLimbSlaves(eNode* subtree) {
  if (!subtree) return;
  eIKLimbSortAction action;
  // Transforms are gathered before anything moves, because reordering children during the
  // traversal could skip or repeat nodes.
  subtree->accept(action);
  for (eTransform* t : action.transforms) {
    // Follows the stack of slaves on one bone, as each may belong to a different chain with its
    // own goal.
    for (eIKLimbSlaveCtrl* s = asSlave(t->getCtrl()); s; s = asSlave(s->wrappedCtrl.get()))
      if (s->goalNode) orderGoalBefore(s->goalNode, t);
  }
}

// ---- debug node

eIKLimbNode::eIKLimbNode() { setFlags(DRAW_PASS_D1 | DRAW_PASS_DA); }

namespace {

constexpr float BONE_GREY = 0.3f;
constexpr float AXIS_MARK_LENGTH = 5;
constexpr float FRAME_ARROW_LENGTH = 50;
constexpr float FRAME_LINE_WIDTH = 5;
constexpr int AXIS_BEADS = 10;
constexpr float AXIS_BEAD_SPACING = 10;
constexpr float AXIS_BEAD_RADIUS = 0.25f;
constexpr float GOAL_CROSS = 5;

// Two cones along x: one from 0.1 L to L, one from 0.1 L back to the joint.
void drawBone(float length) {
  const float radius = length / 8;
  glPushMatrix();
  glTranslatef(0.1f * length, 0, 0);
  // GLUT cones point along +z; this turn aims them along +x, the direction in which the limb's
  // segments extend, and the half turn below aims the short cone back at the joint.
  glRotatef(90, 0, 1, 0);
  glutSolidCone(radius, 0.9f * length, 3, 1);
  glRotatef(180, 0, 1, 0);
  glutSolidCone(radius, 0.1f * length, 3, 1);
  glPopMatrix();
}

}  // namespace

void eIKLimbNode::innerDraw(eDrawContext& ctx) {
  // The cones and spheres below come from GLUT, which must be initialised before they are drawn.
  if (!m_limbData || !isGlutInitialized()) return;
  eIKLimbData& limb = *m_limbData;
  ctx.loadTransform();
  ctx.setMaterial(material(), 0);
  // Solves again at unit scale and overwrites the angles in the shared limb; goal and twist are
  // used as their owner last left them.
  solveLimb(limb, 1, 1);

  glPushMatrix();
  glRotatef(limb.azimuth * DEGREES_PER_RADIAN, 0, 0, 1);
  glRotatef(limb.elevation * DEGREES_PER_RADIAN, 0, -1, 0);
  glRotatef(limb.twist * DEGREES_PER_RADIAN, 1, 0, 0);
  glRotatef(limb.shoulderAngle * DEGREES_PER_RADIAN, 0, 0, 1);
  glColor3f(BONE_GREY, BONE_GREY, BONE_GREY);
  drawBone(limb.lengthA);
  glTranslatef(limb.lengthA, 0, 0);
  glRotatef(limb.elbowAngle * DEGREES_PER_RADIAN, 0, 0, -1);
  drawBone(limb.lengthB);
  glTranslatef(limb.lengthB, 0, 0);
  drawDebugAxes(AXIS_MARK_LENGTH);
  glPopMatrix();

  glDisable(GL_LIGHTING);
  glColor3f(1, 0, 1);
  drawDebugArrow({0, 0, 0}, limb.axisX);
  glColor3f(1, 1, 1);
  drawDebugArrow({0, 0, 0}, limb.axisZ);
  const ePoint3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  glLineWidth(FRAME_LINE_WIDTH);
  for (const ePoint3& a : axes) {
    // Each axis vector doubles as its colour, giving red for x, green for y and blue for z; the
    // beads use the same colours at half brightness, at distances 0 to 90.
    glColor3f(a.x, a.y, a.z);
    drawDebugArrow({0, 0, 0}, a * FRAME_ARROW_LENGTH);
  }
  glLineWidth(1);
  for (const ePoint3& a : axes) {
    glColor3f(a.x * 0.5f, a.y * 0.5f, a.z * 0.5f);
    for (int i = 0; i < AXIS_BEADS; ++i) {
      const ePoint3 c = a * (AXIS_BEAD_SPACING * float(i));
      glPushMatrix();
      glTranslatef(c.x, c.y, c.z);
      glutSolidSphere(AXIS_BEAD_RADIUS, 8, 8);
      glPopMatrix();
    }
  }
  glColor3f(0, 0, 0.7f);
  const ePoint3& g = limb.goal;
  drawDebugLine({g.x - GOAL_CROSS, g.y, g.z}, {g.x + GOAL_CROSS, g.y, g.z});
  drawDebugLine({g.x, g.y - GOAL_CROSS, g.z}, {g.x, g.y + GOAL_CROSS, g.z});
  drawDebugLine({g.x, g.y, g.z - GOAL_CROSS}, {g.x, g.y, g.z + GOAL_CROSS});
  glEnable(GL_LIGHTING);
  ctx.invalidateLoadedTransform();
}

// ---- demo gadget

eIKLimbDemo::eIKLimbDemo() {
  // These match the defaults in classHandler. With the default goal radius of 40 they form a bent
  // limb, neither stretched nor folded.
  m_limb.lengthA = 30;
  m_limb.lengthB = 20;
}

eIKLimbDemo::~eIKLimbDemo() {
  // The node shows this gadget's limb or its target's: it must not outlive the gadget.
  if (m_node) m_node->detach();
}

int eIKLimbDemo::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Properties are addressed by byte offset into the object, so each entry must name a field of
    // the matching type. The warning is silenced because offsetof is applied to a class with
    // virtual functions.
    e->enumFloatProp("ab", offsetof(eIKLimbDemo, m_limb.lengthA), 30);
    e->enumFloatProp("bc", offsetof(eIKLimbDemo, m_limb.lengthB), 20);
    e->enumFloatProp("g.x", offsetof(eIKLimbDemo, m_goalX), 40);
    e->enumFloatProp("g.y", offsetof(eIKLimbDemo, m_goalY), 0);
    e->enumFloatProp("g.z", offsetof(eIKLimbDemo, m_goalZ), 0);
    e->enumStringProp("xform", offsetof(eIKLimbDemo, m_xform), "");
    e->enumBoolProp("sph", offsetof(eIKLimbDemo, m_spherical), true);
    e->enumFloatProp("sa", offsetof(eIKLimbDemo, m_twistDegrees), 0);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

ePoint3 eIKLimbDemo::goal() const {
  if (!m_spherical) return {m_goalX, m_goalY, m_goalZ};
  // A radius of 40 with yaw 90 and pitch 0 gives (0, 40, 0); with yaw 0 and pitch 30 it gives
  // about (34.6, 0, 20).
  const float yaw = m_goalY / DEGREES_PER_RADIAN;
  const float pitch = m_goalZ / DEGREES_PER_RADIAN;
  return {m_goalX * std::cos(pitch) * std::cos(yaw), m_goalX * std::cos(pitch) * std::sin(yaw),
          m_goalX * std::sin(pitch)};
}

void eIKLimbDemo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eIKLimbData* shown = &m_limb;
  m_target = nullptr;
  if (!m_xform.isEmpty()) {
    eNode* found = findNodeByNameAndType(actor, m_xform, eTransform::staticTypeInfo());
    if (!found) error("no such xform '%s'.", m_xform.c_str());
    m_target = static_cast<eTransform*>(found);
    // The controller is removed so that the position set here and in update drives the transform
    // instead of animation.
    m_target->setCtrl(nullptr);
    m_target->setPosition(goal());
    m_target->invalidateBound();
    eFloatCtrl* slot = m_target->visibilityCtrl();
    // When the target is the goal of a real chain, the node displays that chain's limb, whose goal
    // and twist are filled in by solveChain rather than by this gadget.
    if (slot && slot->isKindOf<eIKLimbChainProxy>()) shown = &static_cast<eIKLimbChainProxy*>(slot)->limb;
  }
  eRefPtr<eMaterial> material(new eMaterial);
  material->setFlags(uint8_t(material->flags() | eMaterial::TWO_SIDED));
  material->setState(new eMaterialState);
  // A repeated begin would otherwise leave the earlier node in the scene beside the new one.
  if (m_node) m_node->detach();
  m_node = new eIKLimbNode;
  m_node->setLimbData(shown);
  m_node->setMaterial(material.get());
  m_node->update(nullptr, 0, 0, nullptr, false);
  m_node->setBound(eSphere{{0, 0, 0}, SHOWN_BOUND_RADIUS});
  eNode* env = getGlobalEnvironment();
  if (env && env->isKindOf<eGroup>()) static_cast<eGroup*>(env)->attachChild(m_node.get());
}

void eIKLimbDemo::update(eAnimate* anim) {
  Gadget::update(anim);
  const ePoint3 g = goal();
  // With a target, moving the transform is enough, and "sa" has no effect because the twist comes
  // from the chain's own controller. Without one, the goal and twist go straight into the gadget's
  // limb, ready for the node to solve when it draws.
  if (m_target) {
    m_target->setPosition(g);
    m_target->invalidateBound();
  } else {
    m_limb.goal = g;
    m_limb.twist = m_twistDegrees / DEGREES_PER_RADIAN;
  }
}
