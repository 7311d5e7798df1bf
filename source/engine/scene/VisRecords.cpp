/*
 * Archives the visibility records, answers whether points and spheres lie in convex volumes, and
 * draws the records for debugging. Reading and writing share one path: serializeRecords() handles
 * the count and picks the serializeRecord() overload for the element, which leads back into
 * serializeRecords() for the arrays nested in a volume or group. The plan view rests on outline(),
 * which turns a volume's near-vertical planes into corners for the 2D bounds, the drawn polygon
 * and the place of a group's label.
 */
#include "engine/scene/VisRecords.h"

#include <algorithm>
#include <cmath>

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/render/DrawContext.h"
#include "port/gl/GL.h"

namespace {
void serializeRecord(Archive& ar, eVisNode& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eVisGroup& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eConvexVolume& r) { r.serialize(ar); }
void serializeRecord(Archive& ar, eVisTriple& r) {
  for (float& v : r.v) ar.serializeFloat(v);
}
void serializeRecord(Archive& ar, ePoint4& p) {
  ar.serializeFloat(p.x);
  ar.serializeFloat(p.y);
  ar.serializeFloat(p.z);
  ar.serializeFloat(p.w);
}
void serializeRecord(Archive& ar, uint8_t& b) { ar.serializeByte(b); }

// The smallest archived size of each record, for the count check.
constexpr int32_t minSize(const eVisNode*) { return 2 + 8 + 1 + 48 + 4; }
// Id, name, volume count, member count and extra at 4 bytes each, with the name and both arrays
// empty: 20 bytes.
constexpr int32_t minSize(const eVisGroup*) { return 4 + 4 + 4 + 4 + 4; }
constexpr int32_t minSize(const eConvexVolume*) { return 4; }
constexpr int32_t minSize(const eVisTriple*) { return 12; }
constexpr int32_t minSize(const ePoint4*) { return 16; }
constexpr int32_t minSize(const uint8_t*) { return 1; }
}  // namespace

template <typename T>
void serializeRecords(Archive& ar, eArray<T>& records) {
  int32_t n = records.count();
  if (ar.isLoading()) {
    // The count is read together with the least size a record can have, so that it can be checked
    // before the capacity is reserved.
    ar.serializeCount(n, minSize(static_cast<T*>(nullptr)));
    records.freeStorage();
    records.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      records.append(T());
      serializeRecord(ar, records[i]);
    }
  } else {
    ar.serializeInt(n);
    for (T& r : records) serializeRecord(ar, r);
  }
}

template void serializeRecords(Archive&, eArray<eVisNode>&);
template void serializeRecords(Archive&, eArray<eVisGroup>&);
template void serializeRecords(Archive&, eArray<eVisTriple>&);

void eConvexVolume::serialize(Archive& ar) { serializeRecords(ar, planes); }

void eConvexVolumeSet::serialize(Archive& ar) { serializeRecords(ar, volumes); }

void eVisNode::serialize(Archive& ar) {
  ar.serializeByte(first);
  ar.serializeByte(second);
  ar.SerializeBytes(&mask, 8);
  ar.serializeByte(flags);
  for (ePoint3& c : corners) {
    ar.serializeFloat(c.x);
    ar.serializeFloat(c.y);
    ar.serializeFloat(c.z);
  }
  serializeString(ar, name);
}

void eVisGroup::serialize(Archive& ar) {
  ar.serializeInt(id);
  serializeString(ar, name);
  volumes.serialize(ar);
  serializeRecords(ar, members);
  ar.serializeInt(extra);
}

// A point on a plane counts as inside, and a volume without planes holds every point.
bool eConvexVolume::containsPoint(const ePoint3& p) const {
  for (const ePoint4& n : planes)
    if (planeDistance(n, p) < 0) return false;
  return true;
}

// Rejects only a sphere wholly behind one plane, so partial overlap passes: with radius 2, a
// centre 1 behind the plane is accepted and one 3 behind is not. Near an edge a sphere may pass
// without touching the volume.
bool eConvexVolume::containsSphere(const ePoint3& c, float r) const {
  for (const ePoint4& n : planes)
    if (planeDistance(n, c) < -r) return false;
  return true;
}

int eConvexVolume::outline(ePoint2 corners[MAX_OUTLINE_PLANES]) const {
  const ePoint4* vertical[MAX_OUTLINE_PLANES];
  int n = 0;
  for (const ePoint4& p : planes) {
    if (std::fabs(p.z) >= VERTICAL_NZ) continue;
    if (n == MAX_OUTLINE_PLANES) return 0;
    vertical[n++] = &p;
  }
  // Descending angle of the inward normals gives clockwise order, so neighbours in the array are
  // neighbours in the outline. For a square from 0 to 4 the sides sort as x=4, y=0, x=0, y=4, and
  // the corners come out as (4,4), (4,0), (0,0), (0,4).
  std::sort(vertical, vertical + n,
            [](const ePoint4* a, const ePoint4* b) { return std::atan2(a->y, a->x) > std::atan2(b->y, b->x); });
  int count = 0;
  for (int i = 0; i < n; ++i) {
    ePoint3 point;
    ePoint3 direction;
    // The first plane pairs with the last to close the ring; a pair without an intersection adds
    // no corner, so count can be below n.
    if (intersectPlanes(point, direction, *vertical[i], *vertical[i == 0 ? n - 1 : i - 1]))
      corners[count++] = ePoint2{point.x, point.y};
  }
  return count;
}

void eConvexVolume::computeBounds2D(eBox2& box) const {
  ePoint2 corners[MAX_OUTLINE_PLANES];
  int n = outline(corners);
  for (int i = 0; i < n; ++i) box.extend(corners[i]);
}

void eConvexVolume::draw2D(eDrawContext&, bool filled, bool highlighted) const {
  ePoint2 corners[MAX_OUTLINE_PLANES];
  int n = outline(corners);
  if (filled) {
    glColor3f(0.3f, 0.5f, 0);
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; ++i) glVertex3f(corners[i].x, corners[i].y, OUTLINE_HEIGHT);
    glEnd();
    if (highlighted)
      glColor3f(0, 0, 1);
    else
      glColor3f(1, 0, 0);
  } else {
    glColor3f(0.7f, 0.7f, 0.7f);
  }
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i) glVertex3f(corners[i].x, corners[i].y, OUTLINE_HEIGHT);
  glEnd();
}

bool eConvexVolumeSet::containsPoint(const ePoint3& p) const {
  for (const eConvexVolume& v : volumes)
    if (v.containsPoint(p)) return true;
  return false;
}

bool eConvexVolumeSet::containsSphere(const eSphere& s) const {
  for (const eConvexVolume& v : volumes)
    if (v.containsSphere(s.centre, s.radius)) return true;
  return false;
}

eBox2 eConvexVolumeSet::computeBounds2D() const {
  eBox2 box = eBox2::empty();
  for (const eConvexVolume& v : volumes) v.computeBounds2D(box);
  return box;
}

void eConvexVolumeSet::debugDraw(eDrawContext& ctx, bool filled) const {
  bool highlighted = filled && ctx.observer && containsPoint(ctx.observer->local().pos);
  for (const eConvexVolume& v : volumes) v.draw2D(ctx, filled, highlighted);
}

void eVisNode::setMaskBit(int n) {
  if (n < 0 || n >= MASK_BITS) eFatal("eVisNode::setMaskBit(): bit %i is outside 0..%i (MASK_BITS).", n, MASK_BITS - 1);
  // The one is widened first, since shifting a 32-bit int by 32 or more is undefined.
  mask |= uint64_t(1) << n;
}

ePoint3 eVisNode::centre() const {
  ePoint3 sum{0, 0, 0};
  for (const ePoint3& c : corners) sum = sum + c;
  return sum * 0.25f;
}

void eVisNode::debugDraw(eDrawContext&) const {
  // Depth writes are off while the translucent face is drawn, so it does not hide what is drawn
  // behind it later.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0.5f, 0, 0.5f);
  glBegin(GL_POLYGON);
  for (const ePoint3& c : corners) glVertex3f(c.x, c.y, c.z);
  glEnd();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glLineWidth(5);
  glColor4f(0, 0, 1, 0.75f);
  glBegin(GL_LINE_LOOP);
  for (const ePoint3& c : corners) glVertex3f(c.x, c.y, c.z);
  glEnd();
  glLineWidth(1);
}

void eVisGroup::debugDraw(eDrawContext& ctx, bool filled) const {
  volumes.debugDraw(ctx, filled);
  eBox2 bounds = volumes.computeBounds2D();
  // With no outline in any volume the box stays empty and has no middle for the label.
  if (bounds.isEmpty()) return;
  glColor3f(1, 1, 1);
  ctx.drawBitmapText(ePoint3{(bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2, 0}, name.c_str());
}
