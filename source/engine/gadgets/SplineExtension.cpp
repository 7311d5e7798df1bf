/*
 * Turns free planar moves of an actor into moves along its spline and keeps the result across
 * checkpoints. A move is projected on the track's direction, and the parameter is advanced in
 * shrinking steps until the projected distance is used up. Between begin and end the gadget
 * listens for scene commits, which copy the live parameters to a saved set; a restart copies them
 * back after the base class has reset its own. The saved set can also be rebuilt from the knot
 * nearest to a changed start position.
 */
#include "engine/gadgets/SplineExtension.h"

#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/highlightDebugNode.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

E_IMPLEMENT_TABLE_CLASS(eSplineExtension, eSplineExtension, &eSplineExtension::classHandler)

namespace {
// While this debug key is toggled on, a newly set spline is highlighted.
constexpr int DEBUG_HIGHLIGHT_KEY = 'w';
void printPoint(const ePoint3& p) { printf("%f %f %f\n", double(p.x), double(p.y), double(p.z)); }

float splineLength(const eBezierSplineNode* node) {
  // Yields 0 without a spline. In slide that falls under SHORT_SPLINE, so the divisions by the
  // length aren't reached.
  const eSpline3D* s = node ? node->firstSpline() : nullptr;
  return s ? s->length : 0;
}
}  // namespace

void eSplineExtension::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  if (eScene* scene = eScene::current()) scene->addCommitListener(this);
  // The saved set starts just past the first knot, so a restart before any commit has a valid
  // place to return to.
  m_committedCurrent = PARAM_GAP;
  m_committedPrevious = m_committedThird = 0;
  m_startPosition = actor->initialSRP().pos;
}

void eSplineExtension::end() {
  if (eScene* scene = eScene::current()) scene->removeCommitListener(this);
  Gadget::end();
}

void eSplineExtension::commit() {
  printf("eSplineExtension::commit ()\n");
  m_committedCurrent = m_current;
  m_committedPrevious = m_previous;
  m_committedThird = m_third;
}

// Touches the parameters only; callers pose the actor afterwards.
void eSplineExtension::rollBack() {
  m_current = m_committedCurrent;
  m_previous = m_committedPrevious;
  m_third = m_committedThird;
}

void eSplineExtension::restart() {
  Actor* actor = owner();
  const ePoint3 start = actor->initialSRP().pos;
  if ((start - m_startPosition).length() > MOVED_START) {
    m_startPosition = start;
    printf("eSplineExtension::restart () : ");
    printPoint(start);
    const eSpline3D* path = m_spline ? m_spline->firstSpline() : nullptr;
    if (path && path->knotCount() > 0) {
      const int count = path->knotCount();
      const float span = count > 1 ? float(count - 1) : 1;
      int nearest = 0;
      float best = 0;
      for (int i = 0; i < count; ++i) {
        // Knots are compared by world position, as the start may lie anywhere; on a tie the
        // earlier knot stays.
        const float d = (m_spline->getWorldPointAt(float(i) / span) - start).length();
        if (i == 0 || d < best) nearest = i, best = d;
      }
      const float tk = float(nearest) / span;
      // Knot 2 of 5 gives tk = 0.5 and a current parameter of 0.5 + 0.00001 / 4 = 0.5000025. The
      // last knot gets no gap, which keeps the parameter from exceeding 1.
      m_committedCurrent = tk + (nearest < count - 1 ? PARAM_GAP / span : 0);
      m_committedPrevious = m_committedThird = tk;
    }
  }
  // The base restart sets the parameters to 0, so rollBack has to come after it or the checkpoint
  // would be lost.
  eSplineBase::restart();
  m_movementEnabled = false;
  rollBack();
  if (m_spline) {
    const ePoint3 p = m_spline->getWorldPointAt(m_current);
    eSRP world = actor->world();
    world.pos = p;
    actor->setWorldSRP(world);
    actor->setPosition(p);
    actor->invalidateBound();
  }
  printf("eSplineExtension::restart : ");
  printPoint(actor->world().pos);
}

bool eSplineExtension::status(const eString& name, eRefCounter* argument) {
  if (name == "isMovementEnabled") return m_movementEnabled;
  return eSplineBase::status(name, argument);
}

float eSplineExtension::slide(float t, const ePoint3& move, ePoint3& point) const {
  ePoint3 dir{move.x, move.y, 0};
  float f = dir.normalizeGetLength();
  const ePoint3 T = m_spline->getWorldTangentAt(t).normalized();
  // Both vectors have unit length, so this is the cosine of the angle between move and track.
  // Below 0.1, beyond about 84 degrees, the move is across the track and the parameter stays.
  if (std::fabs(T.dot(dir)) < ACROSS_TRACK) return t;
  if (T.dot(dir) < 0) f = -f;
  const float L = splineLength(m_spline);
  // First guess of the parameter step. A move of 10 on a length of 1000 gives 10 / 1000 * 0.6 =
  // 0.006, deliberately less than the whole way.
  float G = L < SHORT_SPLINE ? 0.1f : std::fabs(f) < 1 ? 1 / L : std::fabs(f) / L * STEP_SHARE;
  if (f < 0) G = -G;
  ePoint3 p0 = m_spline->getPointAt(t);
  float travelled = 0;
  for (;;) {
    const float next = t + G;
    const ePoint3 pn = m_spline->getPointAt(next);
    // Progress is the part of the chord that lies along the move, so a curve that bends away uses
    // up less of it.
    float u = std::fabs((pn - p0).dot(dir));
    t = next;
    // A step that gains nothing ends the search, which could otherwise go on without end.
    if (u <= MIN_MOVE) {
      point = pn;
      return t;
    }
    if (t >= 1 && std::fabs(f) > u + travelled) {
      point = m_spline->getPointAt(1);
      return 1;
    }
    // The step would reach or pass the goal, so it is undone and halved unless the rest is within
    // GOAL_TOLERANCE. With the 10 above on a straight, even spline: 6 is taken, 12 refused, 9
    // taken, then 12 and 10.5 refused, 9.75 taken, and so on.
    if (std::fabs(f) <= u + travelled) {
      if (std::fabs(std::fabs(f) - travelled) < GOAL_TOLERANCE) {
        point = pn;
        return t;
      }
      t -= G;
      u = 0;
      G /= 2;
    }
    p0 = pn;
    travelled += u;
  }
}

void eSplineExtension::constrainMove(ePoint3& position, const ePoint3& move) {
  // Also keeps a zero vector from being normalized in slide.
  if (!m_spline || std::sqrt(move.x * move.x + move.y * move.y) < MIN_MOVE) return;
  ePoint3 point{position.x, position.y, position.z};
  m_current = slide(m_current, move, point);
  position.x = point.x;
  position.y = point.y;
  m_previous = m_current;
  if (m_current > PARAM_GAP)
    m_previous = m_current - PARAM_GAP;
  else
    m_current = m_current - PARAM_GAP;
}

void eSplineExtension::step(ePoint3& out) {
  // Goes one place back in the history. Two calls in a row leave all three parameters equal to
  // m_third.
  m_current = m_previous;
  m_previous = m_third;
  if (!m_spline) return;
  const ePoint3 p = m_spline->getWorldPointAt(m_current);
  out.x = p.x;
  out.y = p.y;
}

int eSplineExtension::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("enableMovement", nullptr);
    e->enumMessage("disableMovement", nullptr);
    e->enumStatus("isMovementEnabled", nullptr);
    eSplineBase::classHandler(object, msg);
    return -1;
  }
  if (!object || !object->isKindOf<eSplineExtension>()) return eSplineBase::classHandler(object, msg);
  auto* self = static_cast<eSplineExtension*>(object);
  if (msg->is("enableMovement")) return self->m_movementEnabled = true, 1;
  if (msg->is("disableMovement")) return self->m_movementEnabled = false, 1;
  if (msg->is("setSpline")) {
    eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
    // Only the first spline is accepted. A later one is swallowed with answer 1, so the base
    // handler doesn't replace the spline and reset the parameter.
    if (!self->m_spline && value && value->isKindOf<eBezierSplineNode>()) {
      if (isKeyToggled(DEBUG_HIGHLIGHT_KEY)) highlightDebugNode(static_cast<eBezierSplineNode*>(value), 0, true);
      self->setSpline(static_cast<eBezierSplineNode*>(value));
      // The saved parameter is taken up instead of 0, and placeActor then poses the actor from it.
      self->rollBack();
      self->placeActor();
    }
    return 1;
  }
  return eSplineBase::classHandler(object, msg);
}
