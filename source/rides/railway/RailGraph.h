#pragma once
// eRailGraph: the track network of the railway ride. Each sub-spline of one spline node is a segment; where a
// sub-spline starts or ends on a knot of another, the other is cut there and the segment ends record the ways on
// (a side way each side and one straight on). A cursor travels the network by signed distances and a steering input.
#include <cstdint>
#include <cstdio>

#include "core/lang/Array.h"
#include "core/math/Maths.h"

class eBezierSplineNode;

struct eRailSegmentEnd {
  // Slot 0 the side way counter-clockwise of the travel out of this end, slot 1 straight on, slot 2 clockwise;
  // NO_WAY where there is none.
  int32_t ways[3];
  float time;
  int32_t knot;
};

struct eRailSegment {
  eRailSegmentEnd bgn;  // at the lower spline parameter
  eRailSegmentEnd end;  // at the higher spline parameter
  int32_t spl;          // the sub-spline the segment runs along
};

struct eRailCursor {
  int32_t segId;
  float time;
  int32_t sign;  // +1: a positive distance runs towards the segment's end
};

class eRailGraph {
 public:
  // A way value is the segment entered, plus ENTER_AT_END when travel enters at its end; the flag bit bounds the
  // number of segments.
  static constexpr int32_t ENTER_AT_END = 64;
  static constexpr int MAX_RAIL_SEGMENTS = ENTER_AT_END;
  static constexpr int32_t NO_WAY = -1;
  static constexpr int STRAIGHT = 1;
  static constexpr int MAX_CROSSINGS = 10;
  // Knots of different sub-splines this close per axis are welded; junction points match this close.
  static constexpr float WELD_TOLERANCE = 5;
  static constexpr float KNOT_TOLERANCE = 1;
  static constexpr float MOVE_STEP = 250;
  static constexpr float DEFAULT_LOOK_AHEAD = 100;
  static constexpr float ZERO_VECTOR = 1e-6f;
  static constexpr float PLACEMENT_TOLERANCE = 0.001f;
  // The chords summed for the way to an end of a segment that closes on itself.
  static constexpr int LOOP_SAMPLES = 32;
  // The debug drawing: its shape category, the anchor's distance from an end, the slot spacing and the lift.
  static constexpr int DEBUG_CATEGORY = 5;
  static constexpr float DRAW_ANCHOR = 100;
  static constexpr float DRAW_SLOT_SPACING = 10;
  static constexpr float DRAW_LIFT = 100;

  eRailGraph() = default;

  // Builds the graph from the named spline node of the current scene; fatal when it is missing, empty or needs
  // more than MAX_RAIL_SEGMENTS segments.
  void build(const char* splineName);
  void reset(float time = 0);
  void move(int input, float distance);
  void solve(eRailCursor& cursor, float distance, int input) const;
  void updateDirection(int input);

  ePoint3 getPoint() const { return getPoint(cursor); }
  ePoint3 getPoint(const eRailCursor& c) const;
  ePoint3 getTangent(const eRailCursor& c) const;
  float getTime() const { return cursor.time; }
  ePoint3 getDirection() const { return direction; }
  int getSplineIndex() const { return segments[cursor.segId].spl; }
  // The debug output of the whole graph: its segments as text, its ways as lines of debug shapes.
  void printGraph(FILE* out = stdout) const;
  void drawGraph() const;

  eBezierSplineNode* spline = nullptr;  // not owned: a node of the level
  float lookAhead = DEFAULT_LOOK_AHEAD;
  eArray<eRailSegment> segments;
  eRailCursor cursor{0, 0, 1};
  ePoint3 direction{1, 0, 0};

 private:
  // One end of one segment, by index, so that it survives the array growing.
  struct EndRef {
    int segment;
    bool atEnd;
  };
  eRailSegmentEnd& endOf(const EndRef& r) { return r.atEnd ? segments[r.segment].end : segments[r.segment].bgn; }
  const class eSpline3D& subSpline(int index) const;
  int knotCount(int spl) const;
  ePoint3 knotPosition(int spl, int knot) const;

  // The distance from the time to the segment's end at the target time: the chord, or along a closed segment.
  float distanceToEnd(const eRailSegment& segment, float from, float to) const;
  void weldKnots();
  void printConnections() const;
  void appendSegment(const eRailSegment& s, const char* splineName);
  void findJunctions(const char* splineName);
  int findInnerKnot(const eRailSegment& s, const ePoint3& p) const;
  int findEndKnot(const eRailSegment& s, const ePoint3& p) const;
  int findSegment(int spl, int knot) const;
  void breakSeg(int segId, int knot, const ePoint3& p, const EndRef& branch, const ePoint3& d, int32_t way,
                const char* splineName);
  void attachBranch(int segId, int knot, const EndRef& branch, const ePoint3& d, int32_t way);
};
