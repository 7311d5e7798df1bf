/*
 * Builds the vertex sets of the HUD's bars, ring arcs and pies, then rewrites their vertices in
 * place as the shown amount changes. createGeoSet sizes the arrays and strips once; apply only
 * overwrites entries afterwards. In the two bars and the fan, a raised m_dirty makes the next
 * apply do the work and lower the flag. The trivial quad and the ring recompute at each apply
 * instead.
 */
#include "ui/BarModifiers.h"

#include <cmath>

#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eBarMeshModyfier, eBarMeshModyfier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eTrivialMeshModifier, eTrivialMeshModifier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eVerticalBarModifier, eVerticalBarModifier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eCircularMeshModifier, eCircularMeshModifier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eFanMeshModyfier, eFanMeshModyfier, &defaultClassHandler)
E_IMPLEMENT_TABLE_ABSTRACT(eUIModifierBase, eUIModifierBase, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eScoreCounterModifier, eScoreCounterModifier, &defaultClassHandler)

namespace {
constexpr int32_t QUAD_VERTICES = 4;
constexpr float PI = 3.14159265358979f;
constexpr float RADIANS_PER_DEGREE = PI / 180;
constexpr float HUE_SECTOR = 60;

// Four vertices in one strip, positions at the origin, a colour array and no texture coordinates.
eRefPtr<eGeoSet> createQuadSet() {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->setNumVertices(QUAD_VERTICES);
  set->setNumTexCoordSets(0);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS);
  for (int v = 0; v < QUAD_VERTICES; ++v) {
    set->positions()->set(v, ePoint4{0, 0, 0, 1});
    set->colours()->set(v, ePoint4{1, 1, 1, 1});
  }
  auto* strips = new eIndexArray(1);
  strips->set(0, QUAD_VERTICES);
  set->setStripArray(strips);
  set->rebuildAABBTree();
  return set;
}

// Guards the direct array writes below: a null set or one with too few vertices is left alone.
bool holdsVertices(const eGeoSet* set, int32_t n) { return set && set->positions() && set->vertexCount() >= n; }

ePoint4 lerp(const ePoint4& a, const ePoint4& b, float t) { return a * (1 - t) + b * t; }
}  // namespace

// ---- eBarMeshModyfier ----

eRefPtr<eGeoSet> eBarMeshModyfier::createGeoSet() {
  eRefPtr<eGeoSet> set = createQuadSet();
  m_dirty = true;
  return set;
}

ePoint2 eBarMeshModyfier::corner() const {
  return m_anchored ? ePoint2{0, 0} : ePoint2{-m_width / 2, -m_height / 2};
}

// The order makes one strip of two triangles. Even indices lie on the left edge and odd ones on
// the right, which updateColors relies on.
void eBarMeshModyfier::writeQuad(eGeoSet* set, float left, float top, float right, float bottom) {
  e3fXArray& p = *set->positions();
  p[0] = {left, top, 0, 1};
  p[1] = {right, top, 0, 1};
  p[2] = {left, bottom, 0, 1};
  p[3] = {right, bottom, 0, 1};
}

void eBarMeshModyfier::apply(eGeoSet* set, eDrawContext&) {
  // A set that fails the check leaves m_dirty raised, so the next apply tries again. The two
  // colour setters do not raise the flag; a change of colour alone needs setDirty.
  if (!m_dirty || !holdsVertices(set, QUAD_VERTICES)) return;
  ePoint2 o = corner();
  // Unanchored, with width 128 and value 25, the bar runs from -64 to -64 + 32 = -32.
  writeQuad(set, o.x, o.y, o.x + m_value * m_width / FULL, o.y + m_height);
  updateColors(set);
  m_dirty = false;
}

void eBarMeshModyfier::updateColors(eGeoSet* set) {
  if (!set || !set->colours() || set->colours()->count() < QUAD_VERTICES) return;
  ePoint4 ramp = lerp(m_emptyColour, m_fullColour, m_value / FULL);
  eColourArray& c = *set->colours();
  c[0] = c[2] = m_emptyColour;
  c[1] = c[3] = ramp;
}

// ---- eTrivialMeshModifier ----

eRefPtr<eGeoSet> eTrivialMeshModifier::createGeoSet() {
  eRefPtr<eGeoSet> set = createQuadSet();
  m_dirty = true;
  return set;
}

void eTrivialMeshModifier::apply(eGeoSet* set, eDrawContext&) {
  if (!holdsVertices(set, QUAD_VERTICES)) return;
  float x0 = m_anchored ? 0 : -m_width / 2;
  float y0 = m_anchored ? 0 : -m_height / 2;
  e3fXArray& p = *set->positions();
  p[0] = {x0, y0, 0, 1};
  p[1] = {x0 + m_width, y0, 0, 1};
  p[2] = {x0, y0 + m_height, 0, 1};
  p[3] = {x0 + m_width, y0 + m_height, 0, 1};
  m_dirty = false;
}

// ---- eVerticalBarModifier ----

void eVerticalBarModifier::apply(eGeoSet* set, eDrawContext&) {
  if (!m_dirty || !holdsVertices(set, QUAD_VERTICES)) return;
  // The cast drops the fraction, so a maximum strictly between -1 and 1 counts as zero and gives
  // the full bar. A value of 2 with a maximum of 8 gives 0.25.
  float fraction = int32_t(m_maximum) != 0 ? m_value / m_maximum : 1;
  ePoint2 o = corner();
  // Upright, the bottom edge stays and the top edge moves: unanchored, height 48 and fraction 0.25
  // span y from 12 to 24.
  if (m_horizontal)
    writeQuad(set, o.x, o.y, o.x + fraction * m_width, o.y + m_height);
  else
    writeQuad(set, o.x, o.y + m_height * (1 - fraction), o.x + m_width, o.y + m_height);
  updateColors(set);
  m_dirty = false;
}

// ---- eCircularMeshModifier ----

eRefPtr<eGeoSet> eCircularMeshModifier::createGeoSet() {
  m_segments = SEGMENTS;
  // An outer and an inner vertex for each of the m_segments + 1 spokes: 34 for 16 segments.
  int32_t n = 2 * m_segments + 2;
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->setNumVertices(n);
  set->setNumTexCoordSets(1);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLOURS);
  for (int32_t v = 0; v < n; ++v) {
    set->positions()->set(v, ePoint4{0, 0, 0, 1});
    set->texCoords(0)->set(v, ePoint2{0, 0});
    set->colours()->set(v, ePoint4{1, 1, 1, 1});
  }
  auto* strips = new eIndexArray(1);
  strips->set(0, uint16_t(n));
  set->setStripArray(strips);
  set->rebuildAABBTree();
  m_dirty = true;
  return set;
}

void eCircularMeshModifier::apply(eGeoSet* set, eDrawContext&) {
  int32_t n = m_segments;
  int32_t vertices = 2 * n + 2;
  if (!holdsVertices(set, vertices) || !set->texCoords(0) || set->texCoords(0)->count() < vertices) return;
  e3fXArray& p = *set->positions();
  for (int32_t c = 0; c <= n; ++c) {
    // Spokes are spread evenly from the start to the current angle: from 0 to 90 degrees, spoke 8
    // of 16 sits at 45. Sine goes to x, so 0 degrees points along +y.
    float theta = (m_startAngle + float(c) * (m_angle - m_startAngle) / float(n)) * RADIANS_PER_DEGREE;
    float s = std::sin(theta), k = std::cos(theta);
    p[2 * c] = {m_outerRadius * s, m_outerRadius * k, 0, 1};
    p[2 * c + 1] = {m_innerRadius * s, m_innerRadius * k, 0, 1};
  }
  // An empty angle range has no filled share: the texture then starts and stays at its first column.
  float range = m_endAngle - m_startAngle;
  float d = range != 0 ? (m_angle - m_startAngle) / range : 0;
  eTexCoordArray& uv = *set->texCoords(0);
  uv[0] = {0, 0};
  uv[1] = {0, 1};
  // Both vertices of a spoke share one column, because odd indices use i - 1; the outer one takes
  // row 0, the inner one row 1. With d at 0.25, spoke 8 gets 0.25 * 16 / 33, about 0.12.
  float span = float(2 * n + 1);
  for (int32_t i = 2; i < vertices; ++i)
    uv[i] = i % 2 ? ePoint2{d * float(i - 1) / span, 1} : ePoint2{d * float(i) / span, 0};
}

// ---- eFanMeshModyfier ----

eRefPtr<eGeoSet> eFanMeshModyfier::createGeoSet(int32_t segments) {
  // A negative count becomes 0, and updateGeometry then makes no pass through its loop.
  m_segments = segments < 0 ? 0 : segments;
  int32_t n = 3 * m_segments;
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->setNumVertices(n);
  set->setNumTexCoordSets(0);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS);
  auto* strips = new eIndexArray(m_segments);
  for (int32_t i = 0; i < m_segments; ++i) strips->set(i, 3);
  set->setStripArray(strips);
  updateGeometry(set.get());
  set->rebuildAABBTree();
  return set;
}

void eFanMeshModyfier::updateColors(eGeoSet* set) {
  if (!set || !set->colours()) return;
  float t = m_angle / FULL_TURN;
  float alpha = (1 - t) * m_startColour.w + t * m_endColour.w;
  // Hue is blended as a plain number, not the short way round the circle: the default colours have
  // hues 126 and 0, so 180 degrees gives hue 63 and the colour (0.95, 1, 0).
  ePoint3 a = rgbToHsv({m_startColour.x, m_startColour.y, m_startColour.z});
  ePoint3 b = rgbToHsv({m_endColour.x, m_endColour.y, m_endColour.z});
  ePoint3 rgb = hsvToRgb(a * (1 - t) + b * t);
  eColourArray& c = *set->colours();
  for (int32_t v = 0; v < c.count(); ++v) c[v] = {rgb.x, rgb.y, rgb.z, alpha};
}

void eFanMeshModyfier::updateGeometry(eGeoSet* set) {
  updateColors(set);
  if (!holdsVertices(set, 3 * m_segments)) return;
  e3fXArray& p = *set->positions();
  float step = m_angle / float(m_segments);
  for (int32_t i = 0; i < m_segments; ++i) {
    float r0 = step * float(i) * RADIANS_PER_DEGREE;
    float r1 = step * float(i + 1) * RADIANS_PER_DEGREE;
    // The half turn and the negated cosine start the pie at +y and sweep it towards -x: a quarter
    // turn ends at (-m_radius, 0).
    float theta0 = r0 + PI, theta1 = r1 + PI;
    p[3 * i] = {0, 0, 0, 1};
    p[3 * i + 1] = {m_radius * std::sin(theta1), -m_radius * std::cos(theta1), 0, 1};
    p[3 * i + 2] = {m_radius * std::sin(theta0), -m_radius * std::cos(theta0), 0, 1};
  }
}

void eFanMeshModyfier::apply(eGeoSet* set, eDrawContext&) {
  if (m_dirty) {
    updateColors(set);
    updateGeometry(set);
  }
  m_dirty = false;
}

// ---- eScoreCounterModifier ----

eRefPtr<eGeoSet> eScoreCounterModifier::createGeoSet() { return createQuadSet(); }

// ---- colour spaces ----

ePoint3 rgbToHsv(const ePoint3& c) {
  float v = std::fmax(c.x, std::fmax(c.y, c.z));
  // Black leaves here, before the division by v; greys leave below, before the division by delta.
  if (v == 0) return {0, 0, 0};
  float delta = v - std::fmin(c.x, std::fmin(c.y, c.z));
  float s = delta / v;
  if (delta == 0) return {0, s, v};
  float h;
  if (c.x == v)
    h = (c.y - c.z) / delta;
  else if (c.y == v)
    h = (c.z - c.x) / delta + 2;
  else
    h = (c.x - c.y) / delta + 4;
  h *= HUE_SECTOR;
  // Red with more blue than green comes out negative: (1, 0, 0.5) gives -30, which becomes 330.
  if (h < 0) h += 360;
  return {h, s, v};
}

ePoint3 hsvToRgb(const ePoint3& c) {
  float h = c.x, s = c.y, v = c.z;
  if (s == 0) return {v, v, v};
  float sector = h / HUE_SECTOR;
  int i = int(std::floor(sector));
  float f = sector - float(i);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // The sector decides which channel holds v, which p, and which one ramps through q or t. Hue 330
  // has sector 5 and f 0.5, so full saturation and value give (1, 0, 0.5).
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}
