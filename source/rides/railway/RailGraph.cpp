/*
 * Cuts the sub-splines of one spline node into linked segments and moves a cursor along them.
 * build must run first: it welds nearby knots, makes one segment per sub-spline, then cuts or
 * links segments where an open sub-spline starts or ends on another. Links are array indices, so
 * segments are only ever appended. Travel goes through solve, which carries the rest of a signed
 * distance across segment ends; move applies it to the shared cursor in short steps and refreshes
 * the direction after each.
 */
#include "rides/railway/RailGraph.h"

#include <cmath>

#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"
#include "engine/scene/sceneActions.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "engine/spline/splineParamSearch.h"

namespace {
constexpr eRailSegmentEnd OPEN_END{{eRailGraph::NO_WAY, eRailGraph::NO_WAY, eRailGraph::NO_WAY}, 0, 0};

bool nearlyZero(const ePoint3& v) {
  return std::fabs(v.x) <= eRailGraph::ZERO_VECTOR && std::fabs(v.y) <= eRailGraph::ZERO_VECTOR &&
         std::fabs(v.z) <= eRailGraph::ZERO_VECTOR;
}

// Moves both vectors to their midpoint when they are close enough: x values 2 and 5 both become
// 3.5. They are then equal, so meeting the same pair again changes nothing.
void weldVectors(ePoint3& a, ePoint3& b) {
  if (!a.equalsWithin(b, eRailGraph::WELD_TOLERANCE)) return;
  a = b = (a + b) * 0.5f;
}

void printEnd(FILE* out, const eRailSegmentEnd& e) {
  fprintf(out, "knot=%2i, ways=(%2i,%2i,%2i)", e.knot, e.ways[0], e.ways[1], e.ways[2]);
}

ePoint3 flatNormal(const ePoint3& outward) {
  ePoint3 n{-outward.y, outward.x, 0};
  return n.normalize();
}
}  // namespace

const eSpline3D& eRailGraph::subSpline(int index) const { return *spline->splines()[index]; }
int eRailGraph::knotCount(int spl) const { return subSpline(spl).knotCount(); }
ePoint3 eRailGraph::knotPosition(int spl, int knot) const { return subSpline(spl).knots[knot].position; }

// ---- build ----

void eRailGraph::build(const char* splineName) {
  eScene* scene = eScene::current();
  eNode* node = scene ? findNodeByNameAndType(scene, eString(splineName), eBezierSplineNode::staticTypeInfo()) : nullptr;
  if (!node) eFatal("Spline '%s' not found.", splineName);
  spline = static_cast<eBezierSplineNode*>(node);
  // Welding comes first because junctions are matched within KNOT_TOLERANCE, which is tighter:
  // knots 3 apart on an axis count as one point only once welded.
  weldKnots();
  printConnections();
  const int n = spline->splines().count();
  if (n == 0) eFatal("Spline '%s' has no subsplines (is empty).", splineName);
  for (int i = 0; i < n; ++i) {
    const eSpline3D& s = subSpline(i);
    eRailSegment segment{OPEN_END, OPEN_END, i};
    segment.bgn.time = 0;
    segment.bgn.knot = 0;
    segment.end.time = 1;
    segment.end.knot = s.knotCount() - 1;
    if (s.isClosed()) {
      // A closed sub-spline leads back into itself: out of its begin travel enters at its end, and
      // the other way round.
      segment.bgn.ways[STRAIGHT] = i + ENTER_AT_END;
      segment.end.ways[STRAIGHT] = i;
    }
    appendSegment(segment, splineName);
  }
  findJunctions(splineName);
}

void eRailGraph::appendSegment(const eRailSegment& s, const char* splineName) {
  // Indices must stay below ENTER_AT_END to keep the flag bit free: 3 + 64 = 67, and masking the
  // flag off gives 3 again.
  if (segments.count() >= MAX_RAIL_SEGMENTS)
    eFatal("Spline '%s' needs more than %i track segments (MAX_RAIL_SEGMENTS).", splineName, MAX_RAIL_SEGMENTS);
  segments.append(s);
}

// Tests both ends of each open sub-spline against the segments of the others. A hit on an inner
// knot cuts that segment; a hit on an end knot can only add a side way to an earlier cut or a
// loop's seam.
void eRailGraph::findJunctions(const char* splineName) {
  const int n = spline->splines().count();
  for (int i = 0; i < n; ++i) {
    const eSpline3D& branch = subSpline(i);
    if (branch.isClosed() || branch.knotCount() == 0) continue;
    const int last = branch.knotCount() - 1;
    // The count is read afresh on each pass because breakSeg appends, so new pieces are tested in
    // this same loop.
    for (int s = 0; s < segments.count(); ++s) {
      if (segments[s].spl == i) continue;
      const ePoint3 first = branch.knots[0].position;
      // An earlier junction may have cut the branch itself, so the segment holding its end knot is
      // looked up, not assumed to be i.
      const int b = findSegment(i, 0);
      const ePoint3 outFromFirst = -branch.getTangentAt(0);
      if (b >= 0) {
        const EndRef bgn{b, false};
        if (int k = findInnerKnot(segments[s], first); k >= 0) {
          breakSeg(s, k, first, bgn, outFromFirst, b, splineName);
        } else if (int k2 = findEndKnot(segments[s], first); k2 >= 0 && endOf(bgn).ways[STRAIGHT] == NO_WAY) {
          attachBranch(s, k2, bgn, outFromFirst, b);
        }
      }
      const ePoint3 lastPoint = branch.knots[last].position;
      const int e = findSegment(i, last);
      const ePoint3 outFromLast = branch.getTangentAt(1);
      if (e < 0) continue;
      const EndRef end{e, true};
      if (int k = findInnerKnot(segments[s], lastPoint); k >= 0) {
        breakSeg(s, k, lastPoint, end, outFromLast, e + ENTER_AT_END, splineName);
      } else if (int k2 = findEndKnot(segments[s], lastPoint); k2 >= 0 && endOf(end).ways[STRAIGHT] == NO_WAY) {
        attachBranch(s, k2, end, outFromLast, e + ENTER_AT_END);
      }
    }
  }
}

void eRailGraph::weldKnots() {
  auto& splines = spline->splines();
  for (int i = 0; i < splines.count(); ++i)
    for (int j = 0; j < splines.count(); ++j) {
      if (i == j) continue;
      for (eSplineKnot& a : splines[i]->knots)
        for (eSplineKnot& b : splines[j]->knots) {
          weldVectors(a.position, b.position);
          weldVectors(a.outControl, b.outControl);
          weldVectors(a.inControl, b.inControl);
        }
    }
}

void eRailGraph::printConnections() const {
  const int n = spline->splines().count();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i == j || knotCount(j) == 0) continue;
      const ePoint3 first = knotPosition(j, 0), last = knotPosition(j, knotCount(j) - 1);
      int atFirst = -1, atLast = -1;
      for (int k = 0; k < knotCount(i); ++k) {
        if (knotPosition(i, k).equalsWithin(first, KNOT_TOLERANCE)) atFirst = k;
        if (knotPosition(i, k).equalsWithin(last, KNOT_TOLERANCE)) atLast = k;
      }
      if (atFirst >= 0) printf("spline %i connected to %i at knot %i using first knot\n", j, i, atFirst + 1);
      if (atLast >= 0) printf("spline %i connected to %i at knot %i using last knot\n", j, i, atLast + 1);
    }
}

// Leaves out both end knots, so a cut leaves at least one span on each side: knots 0 to 4 can be
// cut at 1, 2 or 3.
int eRailGraph::findInnerKnot(const eRailSegment& s, const ePoint3& p) const {
  for (int k = s.bgn.knot + 1; k < s.end.knot; ++k)
    if (knotPosition(s.spl, k).equalsWithin(p, KNOT_TOLERANCE)) return k;
  return -1;
}

int eRailGraph::findEndKnot(const eRailSegment& s, const ePoint3& p) const {
  if (knotPosition(s.spl, s.bgn.knot).equalsWithin(p, KNOT_TOLERANCE)) return s.bgn.knot;
  if (knotPosition(s.spl, s.end.knot).equalsWithin(p, KNOT_TOLERANCE)) return s.end.knot;
  return -1;
}

int eRailGraph::findSegment(int spl, int knot) const {
  for (int i = 0; i < segments.count(); ++i)
    if (segments[i].spl == spl && segments[i].bgn.knot <= knot && knot <= segments[i].end.knot) return i;
  return -1;
}

// Cuts segment s at the knot: s keeps its index and the lower part, and the upper part becomes
// segment n. The two are joined straight on; the branch leads into one of them, whose cut end gets
// a side way back.
void eRailGraph::breakSeg(int s, int knot, const ePoint3& p, const EndRef& branch, const ePoint3& d, int32_t way,
                          const char* splineName) {
  printf("breakSeg( segId=%i, knot=%i, pt=(%g, %g, %g) )", s, knot, double(p.x), double(p.y), double(p.z));
  consoleColorDefault();
  printf("\n");
  const int n = segments.count();
  const int spl = segments[s].spl;
  // Knots sit at even parameter steps: knot 1 of 5 lies at 1 / 4 = 0.25.
  const float t = float(knot) / float(knotCount(spl) - 1);
  eRailSegment added{{{NO_WAY, s + ENTER_AT_END, NO_WAY}, t, knot}, segments[s].end, spl};
  segments[s].end = eRailSegmentEnd{{NO_WAY, n, NO_WAY}, t, knot};
  // The old end of s now belongs to n, so ways that entered there are redirected. added is not in
  // the array yet, which keeps its own link to the new end of s intact.
  for (eRailSegment& other : segments)
    for (eRailSegmentEnd* e : {&other.bgn, &other.end})
      for (int32_t& w : e->ways)
        if (w == s + ENTER_AT_END) w = n + ENTER_AT_END;
  const ePoint3 tangent = subSpline(spl).getTangentAt(t);
  const float dot = d.x * tangent.x + d.y * tangent.y;
  const float cross = tangent.x * d.y - tangent.y * d.x;
  // d points out of the branch; where it agrees with the tangent, travel continues into the upper
  // part. With tangent (1,0) and d (0.8,0.6), dot is 0.8 and cross 0.6: coming back along (-1,0),
  // the branch leaves along (-0.8,-0.6), counter-clockwise, hence slot 0. In the other case travel
  // reaches the cut along the tangent, which swaps the slots.
  if (dot > 0) {
    endOf(branch).ways[STRAIGHT] = n;
    added.bgn.ways[cross > 0 ? 0 : 2] = way;
  } else {
    endOf(branch).ways[STRAIGHT] = s + ENTER_AT_END;
    segments[s].end.ways[cross > 0 ? 2 : 0] = way;
  }
  appendSegment(added, splineName);
}

void eRailGraph::attachBranch(int s, int knot, const EndRef& branch, const ePoint3& d, int32_t way) {
  const bool atBgn = segments[s].bgn.knot == knot;
  eRailSegmentEnd& e = atBgn ? segments[s].bgn : segments[s].end;
  const int32_t straight = e.ways[STRAIGHT];
  // Only a cut or a loop's seam qualifies, recognised by a straight way that stays on the same
  // sub-spline. NO_WAY is tested first because masking it gives no valid index.
  if (straight == NO_WAY || segments[straight & ~ENTER_AT_END].spl != segments[s].spl) return;
  ePoint3 outward = subSpline(segments[s].spl).getTangentAt(e.time);
  if (atBgn) outward = -outward;
  // A branch that heads along the travel out of this end runs into the neighbouring segment, so it
  // is not linked to this one.
  if (outward.x * d.x + outward.y * d.y > 0) return;
  endOf(branch).ways[STRAIGHT] = atBgn ? s : s + ENTER_AT_END;
  // For outward (1,0) and d (-0.8,0.6) cross is 0.6, so slot 2: the branch is entered along
  // (0.8,-0.6), clockwise of outward.
  const float cross = outward.x * d.y - outward.y * d.x;
  e.ways[cross < 0 ? 0 : 2] = way;
}

// ---- travel ----

void eRailGraph::reset(float time) {
  cursor = eRailCursor{0, time, 1};
  updateDirection(0);
}

// Crosses segment ends until the rest of d fits in the current segment, then places the cursor by
// that rest. input must be -1, 0 or 1, since input + 1 indexes the ways.
void eRailGraph::solve(eRailCursor& c, float d, int input) const {
  if (d == 0) return;
  // Slots are seen from the direction of travel, so a backward move mirrors the input: 1 picks
  // slot 2 forwards and slot 0 backwards, the same side of the track.
  if (d < 0) input = -input;
  const int slot = input + 1;
  float sd = 0;
  for (int crossings = 1;;) {
    sd = d * float(c.sign);
    const eRailSegment& segment = segments[c.segId];
    const float target = sd >= 0 ? segment.end.time : segment.bgn.time;
    const float dist = distanceToEnd(segment, c.time, target);
    if (std::fabs(sd) <= dist) break;
    const eRailSegmentEnd& leaving = sd >= 0 ? segment.end : segment.bgn;
    int32_t w = leaving.ways[slot];
    // A missing side way falls back to straight on. NO_WAY must be ruled out before the flag is
    // tested, since -1 has that bit set too.
    if (w == NO_WAY) w = leaving.ways[STRAIGHT];
    if (w == NO_WAY) break;
    d = d >= 0 ? d - dist : d + dist;
    c.segId = w & ~ENTER_AT_END;
    // The sign makes the remaining d lead away from the end just entered: -30 with 10 to go leaves
    // -20, and entering at a begin gives sign -1, so sd is 20.
    int32_t sign = d >= 0 ? 1 : -1;
    if (w & ENTER_AT_END) {
      c.time = segments[c.segId].end.time;
      sign = -sign;
    } else {
      c.time = segments[c.segId].bgn.time;
    }
    c.sign = sign;
    // Gives up at the tenth crossing: the cursor stays where it entered that segment and the rest
    // of the distance is dropped.
    if (++crossings > MAX_CROSSINGS) {
      printf("eRailGraph::solve: too many iterations. BROKEN... (d=%g, input=%i)\n", double(d), slot);
      return;
    }
  }
  const int spl = segments[c.segId].spl;
  findSplineParamAtOffset(c.time, *spline, sd, PLACEMENT_TOLERANCE, subSpline(spl).isClosed(), spl);
}

float eRailGraph::distanceToEnd(const eRailSegment& segment, float from, float to) const {
  const eSpline3D& path = subSpline(segment.spl);
  const ePoint3 p = path.getPointAt(from);
  // Tested by position, not by isClosed, so an open sub-spline that returns to its start counts as
  // a loop too.
  const bool loop = path.getPointAt(segment.bgn.time).equalsWithin(path.getPointAt(segment.end.time), KNOT_TOLERANCE);
  if (!loop) return p.distance(path.getPointAt(to));
  // Both ends of a whole loop lie where the lap closes: the chord to either says nothing of the way there.
  float length = 0;
  ePoint3 previous = p;
  for (int i = 1; i <= LOOP_SAMPLES; ++i) {
    const ePoint3 q = path.getPointAt(from + (to - from) * float(i) / LOOP_SAMPLES);
    length += q.distance(previous);
    previous = q;
  }
  return length;
}

void eRailGraph::move(int input, float distance) {
  // Steps are at most MOVE_STEP long: 600 gives 3 steps of 200. A zero distance still makes one
  // step, so the direction follows a changed input.
  int n = int(std::ceil(std::fabs(distance) / MOVE_STEP));
  if (n == 0) n = 1;
  const float step = distance / float(n);
  for (int i = 0; i < n; ++i) {
    solve(cursor, step, input);
    updateDirection(input);
  }
}

// Takes the chord between two copies of the cursor sent lookAhead forwards and backwards, so it
// bends into the way the input selects while the cursor stays put. The result is not normalized.
void eRailGraph::updateDirection(int input) {
  eRailCursor ahead = cursor, behind = cursor;
  solve(ahead, lookAhead, input);
  solve(behind, -lookAhead, input);
  direction = getPoint(ahead) - getPoint(behind);
  if (nearlyZero(direction)) direction = ePoint3{1, 0, 0};
}

ePoint3 eRailGraph::getPoint(const eRailCursor& c) const {
  return subSpline(segments[c.segId].spl).getPointAt(c.time);
}

ePoint3 eRailGraph::getTangent(const eRailCursor& c) const {
  const ePoint3 t = subSpline(segments[c.segId].spl).getTangentAt(c.time) * float(c.sign);
  return nearlyZero(t) ? ePoint3{1, 0, 0} : t;
}

// ---- debug output ----

void eRailGraph::printGraph(FILE* out) const {
  fprintf(out, "// -----------------------------\ngraph:\n");
  for (int i = 0; i < segments.count(); ++i) {
    fprintf(out, "seg#%i: spl=%i: bgn=[", i, segments[i].spl);
    printEnd(out, segments[i].bgn);
    fprintf(out, "], end=[");
    printEnd(out, segments[i].end);
    fprintf(out, "]\n");
  }
  fprintf(out, "\n");
}

void eRailGraph::drawGraph() const {
  const ePoint3 lift{0, 0, DRAW_LIFT};
  for (const eRailSegment& s : segments) {
    const eSpline3D& path = subSpline(s.spl);
    for (const eRailSegmentEnd* e : {&s.bgn, &s.end}) {
      ePoint3 outward = path.getTangentAt(e->time).normalized();
      if (e == &s.bgn) outward = -outward;
      const ePoint3 anchor = path.getPointAt(e->time) + outward * DRAW_ANCHOR;
      const ePoint3 side = flatNormal(outward);
      for (int slot = 0; slot < 3; ++slot) {
        const int32_t w = e->ways[slot];
        if (w == NO_WAY) continue;
        const eRailSegment& target = segments[w & ~ENTER_AT_END];
        // Aims a sixth of the way in from the end being entered: a target running from 0.4 to 1,
        // entered at its end, gives 0.9.
        const float share = (w & ENTER_AT_END) ? 5.0f / 6 : 1.0f / 6;
        const float time = target.bgn.time + (target.end.time - target.bgn.time) * share;
        const ePoint3 from = anchor + side * (float(1 - slot) * DRAW_SLOT_SPACING) + lift;
        const ePoint3 to = subSpline(target.spl).getPointAt(time) + lift;
        float colour[3] = {0, 0, 0};
        colour[slot] = 0.6f;
        theTrash.add(new eTrashLine(from, to, colour[0], colour[1], colour[2], DEBUG_CATEGORY));
      }
    }
  }
}
