/*
 * Follows an actor over snow by keeping two ground points: m_floorPoint, which
 * traceFloorAndCeiling() finds, and m_snowPoint, which updateTracePoint() derives from it with
 * sudden height changes softened. getTargetPoint() blends the snow point with the actor's
 * position, or returns the floor point alone under relative steering or while the airborne clock
 * runs. That clock is driven by the trace and cleared by restart() and resetView().
 */
#include "camera/SnowCameraCtrl.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eSnowCameraCtrl, eSnowCameraCtrl, &eSnowCameraCtrl::classHandler)

namespace {
constexpr float DEFAULT_RATIO = 0.6f;
bool s_noNormalsReported = false;

ePoint3 toPoint3(const ePoint4& p) { return ePoint3{p.x, p.y, p.z}; }
}  // namespace

eSnowCameraCtrl::eSnowCameraCtrl() { m_traceToTargetRatio.set(DEFAULT_RATIO); }

void eSnowCameraCtrl::restart() {
  if (eScene* scene = eScene::current()) m_traceToTargetRatio.setClock(&scene->eventSys());
  if (Actor* actor = owner()) actor->setWorldSRP(actor->local());
  eFollowCameraCtrl::restart();
  m_relativeSteering = false;
  m_airborneClock = 0;
}

// With a ratio of 0.6, a snow point at height 0, no offset and an actor at height 100, the target
// lies at height 60.
ePoint3 eSnowCameraCtrl::getTargetPoint() {
  if (m_relativeSteering || m_airborneClock > 0) return m_floorPoint;
  return ePoint3::lerp(m_snowPoint + ePoint3{0, 0, m_offsetValue}, actorPosition(), m_traceToTargetRatio.getValue());
}

// The base call comes first so that the snow point copies the newly chosen floor point. A counter
// of -1 means that the snow point simply follows the floor.
void eSnowCameraCtrl::chooseTracePoint() {
  eCameraTarget::chooseTracePoint();
  m_snowPoint = m_floorPoint;
  m_fallCounter = -1;
}

// Keeps the snow point from jumping with the floor. A height gap above DROP_LIMIT starts a fall,
// during which the point holds its height or sinks with the actor until the floor is level with it
// or higher.
void eSnowCameraCtrl::updateTracePoint(float dt, float t) {
  eCameraTarget::updateTracePoint(dt, t);
  if (std::fabs(m_snowPoint.z - m_floorPoint.z) > DROP_LIMIT) m_fallCounter = 0;
  if (m_fallCounter < 0) {
    m_snowPoint = m_floorPoint;
    return;
  }
  ++m_fallCounter;
  // If the point is at 100 and the actor has sunk to 60, the point drops to 60; while the actor is
  // higher, only x and y follow the floor.
  if (m_snowPoint.z > m_currentActorPos.z) {
    m_snowPoint = m_currentActorPos;
  } else {
    m_snowPoint.x = m_floorPoint.x;
    m_snowPoint.y = m_floorPoint.y;
  }
  if (m_snowPoint.z <= m_floorPoint.z) {
    // The remaining height jump is handed to the offset blend, whose value getTargetPoint() adds
    // to the snow point. A gap within the epsilon takes the floor point but leaves the counter
    // running.
    if (m_floorPoint.z - m_snowPoint.z > LANDING_EPSILON) {
      startOffsetBlend(m_floorPoint.z - m_snowPoint.z);
      m_fallCounter = -1;
    }
    m_snowPoint = m_floorPoint;
  }
}

// Replaces a hit on a flat triangle by the matching point on a cubic patch (a PN triangle) built
// from the corner positions and normals. The camera thus glides over the facets instead of
// following their edges. Without normals or positions the hit is returned unchanged.
ePoint3 eSnowCameraCtrl::curvedSurfacePoint(eTriMesh* mesh, int32_t id, const ePoint3& worldHit) {
  const eGeoSet* set = mesh->geoSet();
  if (!set || !set->normals() || !set->positions()) {
    if (!s_noNormalsReported) printf("WARNING: %s has no normals.\n", mesh->name().c_str());
    s_noNormalsReported = true;
    return worldHit;
  }
  const int32_t first = int32_t(uint32_t(id) & eIsectAction::TRIANGLE_ID_MASK);
  const bool odd = (uint32_t(id) & eIsectAction::ODD_TRIANGLE) != 0;
  // In a triangle strip every second triangle has the opposite winding, so its last two corners
  // are swapped: first = 7 gives 7, 8, 9 for an even one and 7, 9, 8 for an odd one.
  const int32_t entries[3] = {first, odd ? first + 2 : first + 1, odd ? first + 1 : first + 2};
  ePoint3 P[3], N[3];
  for (int k = 0; k < 3; ++k) {
    const int v = set->vertexAt(entries[k]);
    P[k] = toPoint3(set->positions()->data()[v]);
    N[k] = toPoint3(set->normals()->data()[v]);
  }
  eTransform* frame = mesh->getParentTransform();
  const eSRP world = frame ? frame->world() : eSRP::identity();
  // Vertices are stored in the mesh's own space, so the hit is brought there and the result is
  // turned back at the end.
  const ePoint3 local = world.toInverseMatrix().transformPointCopy(worldHit);
  // Barycentric weights of the hit in the corners' plane.
  const ePoint3 e1 = P[1] - P[0], e2 = P[2] - P[0], d = local - P[0];
  const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), d1 = d.dot(e1), d2 = d.dot(e2);
  const float den = d11 * d22 - d12 * d12;
  // A triangle without area has no barycentric weights and would divide by zero.
  if (den == 0) return worldHit;
  const float u = (d22 * d1 - d12 * d2) / den, v = (d11 * d2 - d12 * d1) / den, w = 1 - u - v;
  // Takes the point a third of the way from corner i to corner j and moves it into the tangent
  // plane at i, which assumes unit normals. For corners (0, 0, 0) and (3, 0, 0) and a normal of
  // (0.6, 0, 0.8) this gives (0.64, 0, -0.48).
  auto edge = [&](int i, int j) { return (P[i] * 2 + P[j] - N[i] * (P[j] - P[i]).dot(N[i])) / 3; };
  const ePoint3 b210 = edge(0, 1), b120 = edge(1, 0), b021 = edge(1, 2), b012 = edge(2, 1), b102 = edge(2, 0),
                b201 = edge(0, 2);
  const ePoint3 E = (b210 + b120 + b021 + b012 + b102 + b201) / 6;
  const ePoint3 V = (P[0] + P[1] + P[2]) / 3;
  // Lifts the centre control point beyond the average of the edge points by half its offset from
  // the flat centre.
  const ePoint3 b111 = E + (E - V) / 2;
  // The weights sum to 1, and at a corner only that corner counts. Along an edge only its own two
  // corners and normals matter, so neighbours that share them meet without a gap.
  const ePoint3 q = P[0] * (w * w * w) + P[1] * (u * u * u) + P[2] * (v * v * v) + b210 * (3 * w * w * u) +
                    b120 * (3 * w * u * u) + b201 * (3 * w * w * v) + b021 * (3 * u * u * v) +
                    b102 * (3 * w * v * v) + b012 * (3 * u * v * v) + b111 * (6 * w * u * v);
  return world.transformPoint(q);
}

// Updates m_floorPoint and returns whether ground or water was found. On failure x and y still
// follow the actor while the height stays at its last value.
bool eSnowCameraCtrl::traceFloorAndCeiling() {
  const ePoint3 a = actorPosition();
  eVerticalTrace trace;
  trace.setExcludeMask(EXCLUDED_GROUPS);
  trace.setVerticalRange(a, -TRACE_REACH, TRACE_REACH, TRACE_SPLIT);
  if (Actor* actor = owner(); actor && actor->getALBox()) trace.traverseColliders(*actor->getALBox());
  // Tested before the clock can be cleared below, so once the limit is passed the state holds
  // until restart() or resetView().
  if (m_airborneClock > AIRBORNE_LIMIT) {
    m_floorPoint.x = a.x;
    m_floorPoint.y = a.y;
    return false;
  }
  const bool upward = trace.aboveCode() != eFreeDirTrace::NO_HIT;
  eNode* upNode = trace.aboveNode();
  const eMaterial* upMaterial =
      upNode && upNode->isKindOf<eGeometry>() ? static_cast<eGeometry*>(upNode)->material() : nullptr;
  const uint16_t upFlags = upMaterial ? upMaterial->surface().flags : 0;
  // Under a surface marked this way the time adds up over successive calls; the first call without
  // such a surface overhead clears it.
  if (upward && trace.aboveTriangle() >= 0 && (upFlags & AIRBORNE_FLAG) && !(upFlags & AIRBORNE_EXCLUDING_FLAG)) {
    m_floorPoint.x = a.x;
    m_floorPoint.y = a.y;
    if (eScene* scene = eScene::current()) m_airborneClock += scene->lastStep();
    return false;
  }
  m_airborneClock = 0;
  if (upward && (trace.aboveCode() & WATER_FLAG)) {
    const ePoint3 water = trace.abovePoint();
    // A water surface overhead means that the actor is submerged. With water at 100, m_lookAtH of
    // 30 and ground at 80, the point would be at 70 and is raised to 80.
    m_floorPoint = ePoint3{water.x, water.y, water.z - m_lookAtH};
    if (trace.belowCode() != eFreeDirTrace::NO_HIT && trace.belowPoint().z > m_floorPoint.z)
      m_floorPoint.z = trace.belowPoint().z;
    return true;
  }
  eNode* floorNode = trace.belowNode();
  if (trace.belowCode() != eFreeDirTrace::NO_HIT && trace.belowTriangle() >= 0 && floorNode) {
    m_floorPoint = trace.belowPoint();
    // The patch refines the traced hit, so it runs only for triangle meshes and can be switched
    // off by property.
    if (!m_disableNPatchTess && floorNode->isKindOf<eTriMesh>())
      m_floorPoint = curvedSurfacePoint(static_cast<eTriMesh*>(floorNode), trace.belowTriangle(), m_floorPoint);
    return true;
  }
  m_floorPoint.x = a.x;
  m_floorPoint.y = a.y;
  return false;
}

ePoint3 eSnowCameraCtrl::getResponseTarget(const ePoint3& target) {
  ePoint3 p = eFollowCameraCtrl::getResponseTarget(target);
  // While airborne the floor height is frozen, and the response target may not sink below it.
  if (m_airborneClock > 0 && p.z < m_floorPoint.z) p.z = m_floorPoint.z;
  return p;
}

void eSnowCameraCtrl::resetView() {
  eFollowCameraCtrl::resetView();
  m_airborneClock = 0;
}

int eSnowCameraCtrl::classHandler(eObject* object, eMsg* msg) {
  static FloatValue declaration;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  using S = eSnowCameraCtrl;
  const size_t ratioPlace = offsetof(S, m_traceToTargetRatio);
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("disableNPatchTess", offsetof(S, m_disableNPatchTess), false);
    // The static value declares the property, since enumeration may come without an object.
    declaration.handleClassMsg(nullptr, ratioPlace, "traceToTargetRatio", msg, DEFAULT_RATIO);
    e->enumFloatProp("pathDirAmount", offsetof(S, m_pathDirAmount), 0.5f);
    e->enumMessage("enableRelativeSteering", nullptr);
    e->enumMessage("disableRelativeSteering", nullptr);
    return eFollowCameraCtrl::classHandler(object, msg);
  }
#pragma GCC diagnostic pop
  if (!object || !object->isKindOf<eSnowCameraCtrl>()) return eFollowCameraCtrl::classHandler(object, msg);
  auto* self = static_cast<eSnowCameraCtrl*>(object);
  if (msg->is("enableRelativeSteering")) return self->m_relativeSteering = true, 1;
  if (msg->is("disableRelativeSteering")) return self->m_relativeSteering = false, 1;
  // Any result but -1 means the ratio took the message; the rest goes to the follow camera's
  // handler.
  const int r = self->m_traceToTargetRatio.handleClassMsg(object, ratioPlace, "traceToTargetRatio", msg, DEFAULT_RATIO);
  if (r != -1) return r;
  return eFollowCameraCtrl::classHandler(object, msg);
}
