/*
 * Turns a subtree towards the camera in two places. update() solves the world and local placement
 * for the children and the bound, and applyLocalSRP() sets the matrix for drawing. Unless the
 * billboard is full, drawing uses the m_world that update() stored, so update() has to run first.
 */
#include "engine/geometry/Billboard.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/math/MatrixStack.h"
#include "engine/input/FrameState.h"

E_IMPLEMENT_TABLE_CLASS(eBillboard, eBillboard, nullptr)

namespace {
constexpr int KEY_PLAIN_BILLBOARDS = 82;
}

void eBillboard::serialize(Archive& ar) {
  eTransform::serialize(ar);
  if (ar.version() >= VERSION_FULL_SWITCH)
    ar.serializeByte(m_full);
  else if (ar.isLoading())
    m_full = 0;
}

void eBillboard::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  if (isKeyToggled(KEY_PLAIN_BILLBOARDS) || !s_camera) {
    eTransform::update(anim, step, time, parentWorld, moved);
    return;
  }
  m_local.rot = eQuat::identity();
  m_world = m_local;
  if (parentWorld) m_world.multiply(*parentWorld);
  m_world.rot = m_full ? s_camera->getFacingRotation() : s_camera->getHeadingRotation();
  eQuat parentRot = parentWorld ? parentWorld->rot : eQuat::identity();
  // Solves the local rotation back from the wanted world rotation, so that local combined with
  // parent still gives the facing one.
  m_local.rot = m_world.rot.multiplyConjugate(parentRot);
  invalidateBound();
  updateChildren(anim, step, time, &m_world, true);
}

void eBillboard::applyLocalSRP(eMatrixStack& stack) {
  if (!m_full) {
    stack.loadBase();
    stack.multiplySRP(m_world);
    return;
  }
  stack.translate(m_local.pos);
  stack.scaleUniform(m_local.scale);
  eMatrix4 m = stack.getMatrix();
  float e = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(0, 1) * m.at(0, 1) + m.at(0, 2) * m.at(0, 2) +
                      m.at(0, 3) * m.at(0, 3));
  // Keeps only the accumulated scale e and the origin; the rotation gathered on the stack is
  // dropped.
  eMatrix4 facing = {{e, 0, 0, 0, 0, 0, -e, 0, 0, e, 0, 0, m.at(3, 0), m.at(3, 1), m.at(3, 2), FULL_ORIGIN_W}};
  stack.load(facing, e);
}
