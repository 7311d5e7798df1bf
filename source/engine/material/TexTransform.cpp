/*
 * Turns up to four optional controllers, for scale and offset in u and v, into a texture matrix at
 * a given time. A missing controller counts as scale 1 or offset 0, so with none set the matrix is
 * the identity.
 */
#include "engine/material/TexTransform.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eTexTransform, eTexTransform, &defaultClassHandler)

namespace {
float valueOr(const eFloatCtrl* ctrl, float time, float absent) { return ctrl ? ctrl->evaluate(time) : absent; }
}  // namespace

void eTexTransform::serialize(Archive& ar) {
  ar.serializeRef(m_uScale);
  ar.serializeRef(m_vScale);
  ar.serializeRef(m_uOffset);
  ar.serializeRef(m_vOffset);
}

float eTexTransform::getUScale(float time) const { return valueOr(m_uScale.get(), time, 1); }
float eTexTransform::getVScale(float time) const { return valueOr(m_vScale.get(), time, 1); }
float eTexTransform::getUOffset(float time) const { return valueOr(m_uOffset.get(), time, 0); }
float eTexTransform::getVOffset(float time) const { return valueOr(m_vOffset.get(), time, 0); }

void eTexTransform::getMatrix(float time, float m[16]) const {
  const float su = getUScale(time), sv = getVScale(time);
  const float u = getUOffset(time), v = getVOffset(time);
  // Only the fraction of an offset is used; u moves against its offset, v along it.
  const float du = -(u - std::floor(u)), dv = v - std::floor(v);
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = su;
  m[5] = sv;
  m[10] = 1;
  m[15] = 1;
  // Scaling is about the centre 0.5. With scale 2 and offset 1.25, du is -0.25 and m[12] is -1, so
  // u = 0.75 lands on 0.5.
  m[12] = su * (du - 0.5f) + 0.5f;
  m[13] = sv * (dv - 0.5f) + 0.5f;
}
