/*
 * Each update moves the course parameter to the point nearest the owner and looks up a name on the
 * stretch just covered; a leading '+' or '-' switches the safe flag, and while it is set the safe
 * parameter follows along. A respawn request turns the safe parameter into a place and heading.
 * The spline node is looked up in begin; without one, updates do nothing and respawn requests
 * fail.
 */
#include "rides/SplineRespawner.h"

#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "engine/spline/splineParamSearch.h"

E_IMPLEMENT_TABLE_CLASS(eSplineRespawner, eSplineRespawner, &defaultClassHandler)

void eSplineRespawner::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  eNode* node = scene ? findNodeByNameAndType(scene, SPLINE_NAME, eBezierSplineNode::staticTypeInfo()) : nullptr;
  m_spline = static_cast<eBezierSplineNode*>(node);
}

void eSplineRespawner::restart() {
  m_isSafe = true;
  m_param = 0;
  m_safeParam = 0;
}

void eSplineRespawner::update(eAnimate*) {
  Actor* actor = owner();
  if (!m_spline || !actor || !m_spline->firstSpline()) return;
  // Kept before the search overwrites m_param, because the name lookup needs both ends of the
  // stretch.
  const float old = m_param;
  findSplineParamClosest(m_param, *m_spline, actor->world().pos, SEARCH_TOLERANCE, true, 0);
  const eString name = m_spline->getNaviPoint(old, m_param);
  const char first = name.isEmpty() ? 0 : name.c_str()[0];
  if (first == '+' || first == '-') {
    m_isSafe = first == '+';
    printf("isSplineSafe(%i) at %g\n", m_isSafe ? 1 : 0, double(m_spline->firstSpline()->length * m_param));
  }
  if (m_isSafe) m_safeParam = m_param;
}

bool eSplineRespawner::getRespawnPoint(ePoint3& position, eQuat& rotation, float back) {
  if (!m_spline) return false;
  const eSpline3D* path = m_spline->firstSpline();
  float param = m_safeParam;
  // The course is followed as a closed one (as in update): a step back from its start wraps to its end.
  if (back > 0 && path && path->length > 0) {
    // On a course 1000 long, 50 back from parameter 0.02 gives -0.03, which floor turns into 0.97.
    param -= back / path->length;
    param -= std::floor(param);
  }
  m_param = param;
  position = m_spline->getWorldPointAt(param);
  const ePoint3 t = m_spline->getWorldTangentAt(param);
  // A tangent along -y gives angle 0, so an unrotated actor faces -y.
  rotation.setAxisAngle(0, 0, 1, std::atan2(-t.x, -t.y));
  return true;
}
