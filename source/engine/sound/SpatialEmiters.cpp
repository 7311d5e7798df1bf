/*
 * Computes the volume and pan of placed sounds from the listener's position and rotation. Each
 * computeVolumeAndPan resets its output, asks listenerPlacement for the listener, and answers
 * false with volume 0 when there is no observer or the listener is out of range. Otherwise the
 * volume falls from 1 at the inner bound towards 0 at the outer one, and the pan comes from
 * listenerSideCubed unless monoOutput is set. The directional emitter inherits the omni
 * computation.
 */
#include "engine/sound/SpatialEmiters.h"

#include <algorithm>
#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eSndEmiterOmni, eSndEmiterOmni, nullptr)
E_IMPLEMENT_TABLE_CLASS(eSndEmiterBox, eSndEmiterBox, nullptr)
E_IMPLEMENT_TABLE_CLASS(eSndEmiterDir, eSndEmiterDir, nullptr)

eSoundListener theSoundListener;
bool monoOutput = false;

namespace {
constexpr float SPHERE_ALPHA = 0.1f;
constexpr float MIN_BOX_SPAN = 1;

eTransform* worldNode(eNode* node) { return node && node->isKindOf<eTransform>() ? static_cast<eTransform*>(node) : nullptr; }
}  // namespace

bool listenerPlacement(ePoint3* position, eQuat* rotation) {
  eTransform* observer = theSoundListener.observer ? theSoundListener.observer() : nullptr;
  if (!observer) return false;
  eTransform* hero = theSoundListener.hero ? theSoundListener.hero() : nullptr;
  *rotation = observer->world().rot;
  *position = (hero ? hero : observer)->world().pos;
  return true;
}

float listenerSideCubed(const ePoint3& source, const ePoint3& listener, const eQuat& rotation) {
  // The inverse rotation brings the vector into the listener's frame. Cubing keeps the sign but
  // flattens the centre: a side component of 0.5 gives 0.125, while 1 stays 1.
  ePoint3 v = rotation.inverse().rotateVector(listener - source);
  v.normalize();
  return v.x * v.x * v.x;
}

// ---- omni ----

void eSndEmiterOmni::serializeRadii(Archive& ar) {
  ar.serializeFloat(m_inner);
  ar.serializeFloat(m_outer);
}

void eSndEmiterOmni::serialize(Archive& ar) {
  eSndEmiter::serialize(ar);
  serializeRadii(ar);
}

void eSndEmiterOmni::innerDraw(eDrawContext& ctx) {
  eGroup::innerDraw(ctx);
  if (!isKeyToggled(KEY_DRAW_RADII)) return;
  ctx.unbindMaterial();
  glColor4f(1, 0, 1, SPHERE_ALPHA);
  ctx.drawDebugSphere(world().pos, m_outer, true);
  glColor4f(1, 1, 1, SPHERE_ALPHA);
  ctx.drawDebugSphere(world().pos, m_inner, true);
}

bool eSndEmiterOmni::computeVolumeAndPan(eEmitterOutput& out, float, eNode* positionNode) {
  out = eEmitterOutput{0, 0, 1};
  ePoint3 listener;
  eQuat rotation;
  if (!listenerPlacement(&listener, &rotation)) return false;
  eTransform* placed = worldNode(positionNode);
  const ePoint3 p = placed ? placed->world().pos : world().pos;
  // The radii are compared with twice the distance: with inner 100 and outer 300, a listener 100
  // away gives g = 200 and a volume of 1 - 100 / 200 = 0.5.
  const float g = 2 * (p - listener).length();
  if (g > m_outer) return false;
  out.volume = g <= m_inner ? 1 : std::clamp(1 - (g - m_inner) / (m_outer - m_inner), 0.0f, 1.0f);
  if (monoOutput) return true;
  float pan = PAN_SCALE * listenerSideCubed(p, listener, rotation);
  // Close by, the pan shrinks linearly to 0, so it does not jump from side to side as the listener
  // passes the source.
  if (g < NEAR_DISTANCE) pan = pan * g / NEAR_DISTANCE;
  out.volume = std::clamp(out.volume, 0.0f, 1.0f);
  out.pan = std::clamp(pan, -1.0f, 1.0f);
  if (debugGraphPage() == PAN_GRAPH_PAGE) {
    setDebugGraphChannel(0, "p->pan * 50.0f + 50.0f", out.pan * 50.0f + 50.0f);
    setDebugGraphChannel(1, "50.0f", 50.0f);
  }
  return true;
}

// ---- box ----

void eSndEmiterBox::serialize(Archive& ar) {
  eSndEmiter::serialize(ar);
  for (float* v : {&m_inner.x, &m_inner.y, &m_inner.z, &m_outer.x, &m_outer.y, &m_outer.z}) ar.serializeFloat(*v);
}

bool eSndEmiterBox::computeVolumeAndPan(eEmitterOutput& out, float, eNode*) {
  out = eEmitterOutput{0, 0, 1};
  ePoint3 listener;
  eQuat rotation;
  if (!listenerPlacement(&listener, &rotation)) return false;
  const ePoint3 e = world().pos;
  const ePoint3 l = world().rot.inverse().rotateVector(listener - e);
  const ePoint3 a{std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)};
  if (a.x > m_outer.x || a.y > m_outer.y || a.z > m_outer.z) return false;
  if (a.x <= m_inner.x && a.y <= m_inner.y && a.z <= m_inner.z) {
    out.volume = 1;
    return true;
  }
  const ePoint3 beyond{std::max(0.0f, a.x - m_inner.x), std::max(0.0f, a.y - m_inner.y), std::max(0.0f, a.z - m_inner.z)};
  const float din = beyond.length();
  const float dout = std::min({m_outer.x - a.x, m_outer.y - a.y, m_outer.z - a.z});
  const float s = din + dout;
  // din is the distance beyond the inner box, dout the gap to the nearest outer face. With
  // half-extents 1 and 5 and the listener at (3, 0, 0), both are 2 and the volume is 0.5. The
  // MIN_BOX_SPAN test also keeps s = 0 out of the division.
  out.volume = s < MIN_BOX_SPAN ? 0 : std::clamp(1 - din / s, 0.0f, 1.0f);
  if (monoOutput) return true;
  const float pan = PAN_SCALE * listenerSideCubed(e, listener, rotation);
  out.spare = 1;
  // The pan fades out towards the inner box, where the early return leaves it at 0.
  out.pan = std::clamp(pan * (1 - out.volume), -1.0f, 1.0f);
  return true;
}

// ---- directional ----

void eSndEmiterDir::serialize(Archive& ar) {
  eSndEmiter::serialize(ar);
  // The stored order is inner, outer, dir0, dir1, while the constructor takes inner, dir0, outer,
  // dir1.
  serializeRadii(ar);
  ar.serializeFloat(m_dir0);
  ar.serializeFloat(m_dir1);
}
