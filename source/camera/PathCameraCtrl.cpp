/*
 * Each update() turns the target's look point into a new path time, and that into an observer
 * position. searchOptimal() walks both ways from m_time, limited to a world length of path speed
 * times time step, and lets bisect() refine the better end; place() then reads m_time.
 * startAtOptimal() sets m_time afresh instead, to zero or from a scan of the path. Since m_time is
 * the state these methods share, placing has to follow searching. Both searches dereference m_path
 * and m_ownerCamera, so the two must be set before a target is followed.
 */
#include "camera/PathCameraCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera/Camera.h"
#include "camera/CameraCtrl2.h"
#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/render/GLUtil.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/PathConstrainCtrl.h"
#include "engine/spline/Spline3D.h"

E_IMPLEMENT_TABLE_CLASS(ePathCamCtrl, ePathCamCtrl, &ePathCamCtrl::classHandler)

namespace {
// A walk along the path ends after this many steps even when the path has no length to spend the budget on.
constexpr int MAX_WALK_STEPS = 2000;
constexpr int SEARCH_TEXT_X = 100;
constexpr int SEARCH_TEXT_Y = 750;
constexpr int RESULT_TEXT_Y = 700;
// Graph offsets and scales, as the labels state.
constexpr float GRAPH_STEPS_BASE = 50;
constexpr float GRAPH_ERROR_SCALE = 5;
// Shared by all controllers, so the nesting warning is printed once per program run.
bool s_recursionReported = false;
}  // namespace

ePathCamCtrl::ePathCamCtrl() { ++s_liveCount; }

// A path is taken only from a combine controller whose position part is a path constraint. With
// any other setup m_path stays null, runsOnPath() is false and the camera's local position is
// recorded.
ePathCamCtrl::ePathCamCtrl(eCamera* owner) : m_ownerCamera(owner) {
  ++s_liveCount;
  if (!owner) return;
  eSRPCtrl* ctrl = owner->getCtrl();
  if (ctrl && ctrl->isKindOf<eSRPCombineCtrl>()) {
    ePoint3Ctrl* position = static_cast<eSRPCombineCtrl*>(ctrl)->positionCtrl.get();
    if (position && position->isKindOf<ePathConstrainCtrl>())
      m_path = static_cast<ePathConstrainCtrl*>(position)->getPathNode();
  }
  if (!m_path) m_fixedPosition = owner->local().pos;
}

// m_time and m_target are not copied: a clone starts at time 0 and has no target until
// setPathTarget() is called. Owner and path go through the cloner instead of being copied as plain
// pointers.
ePathCamCtrl::ePathCamCtrl(const ePathCamCtrl* source, Cloner& cloner)
    : eCameraCtrl(*source),
      m_distanceMode(source->m_distanceMode),
      m_useZ(source->m_useZ),
      m_returnAtEnd(source->m_returnAtEnd),
      m_beyondStart(source->m_beyondStart),
      m_beyondEnd(source->m_beyondEnd),
      m_placementMode(source->m_placementMode),
      m_height(source->m_height),
      m_sideMin(source->m_sideMin),
      m_sideMax(source->m_sideMax),
      m_fixedPosition(source->m_fixedPosition),
      m_ownerCamera(cloner.cloneAs(source->m_ownerCamera)),
      m_path(cloner.cloneAs(source->m_path)),
      m_searchMode(source->m_searchMode) {
  ++s_liveCount;
}

ePathCamCtrl::~ePathCamCtrl() { --s_liveCount; }

// One sequence of calls serves loading and saving, so their order is the archive layout. The side
// limits and the search mode are not stored; a loaded controller keeps those it already had.
void ePathCamCtrl::serialize(Archive& ar) {
  ar.serializePtr(m_ownerCamera);
  eRefPtr<eRefCounter> unused;
  ar.serializeDroppedRef(unused);
  ar.serializeFloat(m_time);
  ar.serializeInt(m_placementMode);
  ar.serializePtr(m_path);
  ar.serializeInt(m_distanceMode);
  ar.serializeBool(m_useZ);
  ar.serializeBool(m_returnAtEnd);
  ar.serializeFloat(m_fixedPosition.x);
  ar.serializeFloat(m_fixedPosition.y);
  ar.serializeFloat(m_fixedPosition.z);
  if (ar.version() >= VERSION_HEIGHT) {
    ar.serializeFloat(m_height);
    ar.serializeBool(m_beyondStart);
    ar.serializeBool(m_beyondEnd);
  } else if (ar.isLoading()) {
    // Older archives lack these fields. Their paths end at parameter 1, although a newly built
    // controller has m_beyondEnd set.
    m_beyondStart = false;
    m_height = 180;
    m_beyondEnd = false;
  }
}

void ePathCamCtrl::serializeState(Archive& ar) {
  ar.serializeFloat(m_time);
  // The target link is a pointer of the running program: written as 0 and ignored when read.
  int32_t link = 0;
  ar.serializeInt(link);
}

void ePathCamCtrl::cameraHook(int) { eFatal("< NOT implemented!!! >"); }

// The threshold lies below 1, so a time of 0.995 already counts as finished. With m_returnAtEnd
// off the path never finishes.
bool ePathCamCtrl::isPathFinished() const {
  return m_ownerCamera && m_ownerCamera->getCtrl() && m_returnAtEnd && m_time > FINISHED_TIME;
}

// For an offset of (3, 4, 0) from the path point and a tangent along x, STRAIGHT gives 5 and the
// tangent mode gives 3. Without m_useZ both vectors are flattened before the tangent is
// normalised, so a slope does not shorten the result. A zero tangent gives 0.
float ePathCamCtrl::distance(const ePoint3& p, float t) const {
  ePoint3 d = p - m_path->getWorldPointAt(t);
  if (!m_useZ) d.z = 0;
  if (m_distanceMode == STRAIGHT) return d.length();
  ePoint3 tangent = m_path->getWorldTangentAt(t);
  if (!m_useZ) tangent.z = 0;
  const float l = tangent.length();
  if (l > 0) tangent = tangent / l;
  return std::fabs(tangent.dot(d));
}

// Narrows the interval between two path times, given in either order. The flag describes the lower
// end: true means the distance there is below the optimum, false means it is above. If the
// interval holds no crossing, the halving runs to one end, which in searchOptimal() is the best
// point the walk reached.
float ePathCamCtrl::bisect(const ePoint3& p, float candidate, float time, bool flag, int* count) const {
  const float opt = m_ownerCamera ? m_ownerCamera->optimalDistance() : eCamera::DEFAULT_OPTIMAL_DISTANCE;
  float lo = std::min(candidate, time), hi = std::max(candidate, time);
  float m = (lo + hi) / 2;
  for (int halvings = 0;; ++halvings) {
    if (count) *count = halvings;
    m = (lo + hi) / 2;
    // An interval of one walk step, 0.001, gets below the epsilon after about ten halvings.
    if (hi - lo < BISECTION_EPSILON) return m;
    // From parameter 16 on, neighbouring floats lie about 1.9e-6 apart, so the width may never
    // drop below the epsilon; this limit ends the loop.
    if (halvings > MAX_HALVINGS) {
      printf("binarySearch(): possible deadlock. broken.\n");
      return m;
    }
    const float d = distance(p, m);
    // A target on the path at the midpoint: the midpoint is the answer.
    if (d < STALL_DISTANCE) return m;
    if ((!flag && d > opt) || (flag && d < opt))
      lo = m;
    else
      hi = m;
  }
}

// Moves m_time towards the optimal distance and returns the step counts for the debug output. When
// the distance matches exactly, m_time stays and the counts are zero.
ePathCamCtrl::SearchTrace ePathCamCtrl::searchOptimal(const ePoint3& p, float budget) {
  SearchTrace trace;
  const float opt = m_ownerCamera->optimalDistance();
  const float actual = distance(p, m_time);
  if (actual == opt) return trace;
  const bool tooFar = actual > opt;
  struct Walk {
    float best;
    float param;
    int steps;
  };
  auto walk = [&](float direction) {
    Walk w{actual, m_time, 0};
    float t = m_time, spent = 0;
    ePoint3 last = m_path->getWorldPointAt(t);
    // The budget is tested before a step is taken, so the last step may exceed it by its own
    // length. A budget of 0 allows no step and leaves m_time unchanged.
    for (int i = 0; i < MAX_WALK_STEPS && spent < budget; ++i) {
      float next = t + direction * WALK_STEP;
      if (direction > 0 && !m_beyondEnd) next = std::min(next, 1.0f);
      if (direction < 0 && !m_beyondStart) next = std::max(next, 0.0f);
      // Once clamped to an end of the path the parameter no longer changes, and further steps
      // would cost nothing from the budget.
      if (next == t) break;
      t = next;
      ++w.steps;
      const ePoint3 q = m_path->getWorldPointAt(t);
      spent += (q - last).length();
      last = q;
      const float d = distance(p, t);
      if (tooFar ? d < w.best : d > w.best) {
        w.best = d;
        w.param = t;
      }
      // The optimum now lies between m_time and this parameter, which is the bracket bisect()
      // needs.
      if (tooFar ? w.best < opt : w.best > opt) break;
    }
    return w;
  };
  const Walk forward = walk(1), backward = walk(-1);
  trace.forwardSteps = forward.steps;
  trace.backwardSteps = backward.steps;
  int* halvings = &trace.halvings;
  // The better direction is the one with the smaller distance when too far and the larger one when
  // too near. The flag follows from which end of the bracket is nearer than the optimum: too far
  // and walking backward, the lower end is the near one, hence true. If neither walk improved,
  // both ends equal m_time and bisect() returns it at once.
  if (tooFar)
    m_time = backward.best <= forward.best ? bisect(p, backward.param, m_time, true, halvings)
                                           : bisect(p, forward.param, m_time, false, halvings);
  else
    m_time = backward.best < forward.best ? bisect(p, forward.param, m_time, true, halvings)
                                          : bisect(p, backward.param, m_time, false, halvings);
  return trace;
}

eString ePathCamCtrl::searchText(float optimal, float actual, float timeBefore) {
  return eString::format("optDist: %15.8f, actDist: %15.8f, actPathPos: %15.8f", double(optimal), double(actual),
                         double(timeBefore));
}

eString ePathCamCtrl::resultText(float timeAfter, float errorAfter) {
  return eString::format("curTime[actPos]/post: %8.4f actDist/post-optDist: %10.6f", double(timeAfter),
                         double(errorAfter));
}

// Runs after the search, so the error is computed from the new m_time, while actual and timeBefore
// come from before it.
void ePathCamCtrl::publishSearch(const SearchTrace& trace, const ePoint3& p, float actual, float timeBefore) const {
  const bool text = isKeyToggled(DEBUG_TEXT_KEY), graph = debugGraphPage() == DEBUG_GRAPH_PAGE;
  if (!text && !graph) return;
  const float opt = m_ownerCamera->optimalDistance();
  const float error = distance(p, m_time) - opt;
  if (text) {
    printfAt(SEARCH_TEXT_X, SEARCH_TEXT_Y, "%s", searchText(opt, actual, timeBefore).c_str());
    printfAt(SEARCH_TEXT_X, RESULT_TEXT_Y, "%s", resultText(m_time, error).c_str());
  }
  if (!graph) return;
  const float forward = float(trace.forwardSteps), backward = float(trace.backwardSteps);
  // Step counts are drawn mirrored around 50: 12 backward steps give 62 here and 38 on channel 2.
  setDebugGraphChannel(0, "(float)iB + 50.0f", backward + GRAPH_STEPS_BASE);
  setDebugGraphChannel(1, "(float)iF + 50.0f", forward + GRAPH_STEPS_BASE);
  setDebugGraphChannel(2, "-(float)iB + 50.0f", -backward + GRAPH_STEPS_BASE);
  setDebugGraphChannel(3, "-(float)iF + 50.0f", -forward + GRAPH_STEPS_BASE);
  setDebugGraphChannel(4, "5.0f * (actDist1 - optDist)", GRAPH_ERROR_SCALE * error);
  setDebugGraphChannel(5, "_actPathPos", m_time);
  setDebugGraphChannel(6, "(float)it", float(trace.halvings));
}

// Samples the distance from a to b and offers each optimum found to the search mode. Returns a
// path time, or -1 when the range holds none.
float ePathCamCtrl::findFirstOptimalInRange(const ePoint3& p, const ePoint3& observer, float a, float b, float step,
                                            int depth) {
  // The first call has depth 1, so up to three refinements run, the finest at 1/216 of the first
  // step.
  if (depth > MAX_SEARCH_NESTING) {
    if (!s_recursionReported)
      printf("ePathCamCtrl::findFirstOptimalInRange(): possible inf recursion. (%g, %g)\n", double(a), double(b));
    s_recursionReported = true;
    return 0;
  }
  const float opt = m_ownerCamera->optimalDistance();
  float best = -1, bestDistance = 0;
  auto offer = [&](float x) {
    if (x < 0) return;
    const float d = (m_path->getWorldPointAt(x) - observer).length();
    // Mode 1 keeps the candidate nearest the observer, 2 the smallest path time and 3 the largest;
    // with another mode the first candidate stays.
    const bool take = best < 0 || (m_searchMode == 1 && d < bestDistance) || (m_searchMode == 2 && x < best) ||
                      (m_searchMode == 3 && x > best);
    if (!take) return;
    best = x;
    bestDistance = d;
  };
  auto delta = [&](float t) { return distance(p, t) - opt; };
  float previous = delta(a), previousSlope = 0, t = a;
  for (;;) {
    const float dt = delta(t);
    // A change of sign between two samples brackets an optimum. The sign of the earlier sample
    // becomes the flag for the lower end.
    if ((dt < 0) != (previous < 0) && t > a) offer(bisect(p, t, t - step, previous < 0));
    const float slope = dt - previous;
    // The distance fell and then rose without a sampled value below the optimum, so it may have
    // dipped under it between samples. The last two steps are searched again, six times finer.
    if (t > a && previousSlope < 0 && slope > 0 && dt >= 0) {
      offer(findFirstOptimalInRange(p, observer, std::max(a, t - 2 * step), t - step, step / FIRST_SEARCH_SUBDIVISION,
                                    depth + 1));
      offer(findFirstOptimalInRange(p, observer, t - step, t, step / FIRST_SEARCH_SUBDIVISION, depth + 1));
    }
    previous = dt;
    if (t > a) previousSlope = slope;
    if (t >= b) break;
    t = std::min(t + step, b);
  }
  return best;
}

float ePathCamCtrl::findFirstOptimal(const ePoint3& p, const ePoint3& observer) {
  const eSpline3D* spline = m_path->firstSpline();
  const int knots = spline ? spline->knots.count() : 0;
  // Two knots give 7 * 2 - 6 = 8 samples and a step of 0.125. Without a spline the count is
  // negative and the scan is skipped.
  const float samples = FIRST_SEARCH_SAMPLES_PER_KNOT * float(knots) - FIRST_SEARCH_SUBDIVISION;
  const float result = samples > 0 ? findFirstOptimalInRange(p, observer, 0, 1, 1 / samples, 1) : -1;
  if (result >= 0) return result;
  printf("WARNING: ePathCameraCtrl::findFirstOptimal(): no solution, using time = 0.\n");
  return 0;
}

void ePathCamCtrl::place(eObserver* observer, const ePoint3& p) const {
  ePoint3 q = m_path->getWorldPointAt(m_time);
  if (m_placementMode == SIDE_AND_HEIGHT || m_placementMode == SIDE_ONLY) {
    // The cross product with the up axis is horizontal, so sliding leaves the height alone. On a
    // vertical tangent it is zero and the point stays on the path.
    ePoint3 s = m_path->getWorldTangentAt(m_time).cross(ePoint3{0, 0, 1});
    const float l = s.length();
    if (l > 0) s = s / l;
    // With limits of -100 and 100, a target 300 units to the side moves the camera 100 units.
    q = q + s * std::clamp((p - q).dot(s), m_sideMin, m_sideMax);
  }
  if (m_placementMode == TARGET_HEIGHT || m_placementMode == SIDE_AND_HEIGHT) q.z = p.z + m_height;
  observer->setPosition(q);
}

// Does nothing without a target. Mode 0, which restart() passes, starts at the beginning of the
// path without a search.
void ePathCamCtrl::startAtOptimal(eObserver* observer, int searchMode) {
  if (!m_target) return;
  const ePoint3 p = m_target->getLookPoint();
  if (m_path && searchMode != 0) {
    m_searchMode = searchMode;
    m_time = findFirstOptimal(p, observer->local().pos);
  } else {
    m_time = 0;
  }
  if (m_path) place(observer, p);
}

void ePathCamCtrl::update(eObserver* observer, float dt, float) {
  if (!m_path) {
    if (!m_ownerCamera) return;
    const eSRP& world = m_ownerCamera->world();
    observer->setPosition(world.pos);
    // Without a look target the camera looks along its own negative z axis.
    ePoint3 look = world.rot.rotateVector(ePoint3{0, 0, -1});
    if (eTransform* target = m_ownerCamera->lookTarget()) {
      look = target->world().pos - world.pos;
      const float l = look.length();
      if (l > 0) look = look / l;
    }
    observer->setLookDirection(look);
    return;
  }
  if (!m_target) eFatal("< NOT implemented!!! >");
  const ePoint3 p = m_target->getLookPoint();
  // Taken before the search because searchOptimal() overwrites m_time.
  const float timeBefore = m_time, actual = distance(p, m_time);
  const SearchTrace trace = searchOptimal(p, m_ownerCamera->maxPathSpeed() * dt);
  place(observer, p);
  publishSearch(trace, p, actual, timeBefore);
}

int ePathCamCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("setSideMoveLimits", eFloatPair::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<ePathCamCtrl>() && msg->is("setSideMoveLimits") && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    // A missing value or one of another type leaves the limits as they were, though the message
    // still returns 1. The pair must be ordered low, high, because place() passes it to
    // std::clamp.
    if (v && v->isKindOf<eFloatPair>()) {
      auto* self = static_cast<ePathCamCtrl*>(object);
      self->m_sideMin = static_cast<eFloatPair*>(v)->first;
      self->m_sideMax = static_cast<eFloatPair*>(v)->second;
    }
    return 1;
  }
  return defaultClassHandler(object, msg);
}
