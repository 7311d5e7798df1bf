// The statistics the application samples every frame and the overlays that draw them, keyed by the press
// counters of the debug key table.
#include <algorithm>
#include <cmath>

#include "core/platform/FrameCounters.h"
#include "engine/anim/Ctrl.h"
#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "port/gl/GL.h"

namespace {
constexpr int CURVE_COUNT = STATISTICS_PROBE_VALUES;
constexpr int CURVE_SAMPLES = 200;
constexpr int PROBE_SAMPLES = 50;
constexpr float SECONDS_TO_UNITS = 5000;
constexpr float CURVE_TOP = 100;
constexpr float GRAPH_WIDTH = 640;
constexpr float GRAPH_HEIGHT = 480;
constexpr float GRAPH_LEFT = 40;
constexpr float PROBE_CENTRE_X = 300;
constexpr float PROBE_CENTRE_Y = 240;
constexpr float PROBE_SCALE = 100;
constexpr int KEY_STATISTICS = 'F';
constexpr int KEY_HIDE_GRAPH = 'd';
constexpr int KEY_TALL_GRAPH = 'M';
constexpr int KEY_LABELS = 'E';
constexpr int KEY_PROBES = '#';
constexpr int KEY_TEXTURES = 'T';
constexpr int BUILD_VERSION_MIN = 139;
constexpr int BUILD_VERSION = 149;

// Drawing order of the curves.
constexpr float CURVE_COLOURS[CURVE_COUNT][3] = {{1, 1, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0},
                                                 {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr float PROBE_COLOURS[STATISTICS_PROBE_PAIRS][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
enum Curve { YELLOW, BLUE, GREEN, RED, MAGENTA, WHITE, CYAN };
// The pages of the debug graph that plot the frame counters; the others plot the probe values.
constexpr int PAGE_TIMES = 0;
constexpr int PAGE_SCRIPT = 9;
constexpr int PAGE_COLLISION = 10;

// The sample history shared by the collecting and drawing code. The arrays are rings: samples
// counts all samples taken, not the filled slots, so the newest one lies at (samples - 1) modulo
// the ring's size. Labels are kept as pointers, so their strings must outlive their use here.
struct Rings {
  float curves[CURVE_COUNT][CURVE_SAMPLES] = {};
  const char* labels[CURVE_COUNT] = {};
  float probes[STATISTICS_PROBE_PAIRS][PROBE_SAMPLES][2] = {};
  int samples = 0;
} s_rings;

void cross(float x, float y, float half) {
  glBegin(GL_LINES);
  glVertex2f(x - half, y);
  glVertex2f(x + half, y);
  glVertex2f(x, y - half);
  glVertex2f(x, y + half);
  glEnd();
}

// Rates indices per triangle: a long strip comes close to 1, while separate triangles need 3. Each
// limit belongs to the next worse grade.
const char* speedQuality(float ratio) {
  if (ratio < 1) return "<someting is wrong>";
  if (ratio < 1.05f) return "excelent";
  if (ratio < 1.2f) return "good";
  if (ratio < 1.5f) return "normal";
  return "lame";
}
}  // namespace

// Expects a dt above zero, since it divides by it. A frozen scene adds no samples, so the graph
// stands still, but the frame counters are still cleared and the frame rate is still measured.
void eApplication::collectFrameStatistics(float dt) {
  if (m_freezeFlags == 0) {
    // The slot comes from the count before this sample. After 200 samples the curves overwrite
    // their oldest entry, so sample 205 goes to slot 5.
    const int slot = m_sampleCounter % CURVE_SAMPLES;
    const int mode = debugGraphPage();
    const eFrameCounters& n = frameCounters;
    float values[CURVE_COUNT] = {};
    const char* labels[CURVE_COUNT] = {};
    auto curve = [&](Curve c, const char* label, float value) {
      labels[c] = label;
      values[c] = value;
    };
    // Times are scaled by 5000 units a second, which puts the graph's top of 100 at 20 ms; a draw
    // time of 16 ms plots at 80.
    if (mode == PAGE_TIMES) {
      curve(YELLOW, "fps", 1 / dt);
      curve(BLUE, "draw", drawSeconds * SECONDS_TO_UNITS);
      // The sub-step time is split without overlap: actors and camera are taken out here, and the
      // hero's share is taken out of the actors below. The green, red, magenta and white curves
      // thus add up to the whole sub-step time.
      curve(GREEN, "update", (subStepSeconds - n.actorSeconds - n.cameraSeconds) * SECONDS_TO_UNITS);
      curve(RED, "corbo", n.heroSeconds * SECONDS_TO_UNITS);
      curve(MAGENTA, "actors", (n.actorSeconds - n.heroSeconds) * SECONDS_TO_UNITS);
      curve(WHITE, "camera", n.cameraSeconds * SECONDS_TO_UNITS);
      subStepSeconds = 0;
    } else if (mode == PAGE_SCRIPT) {
      // Added offsets hold the curves of this page apart while their counts are low: 200 property
      // lookups plot at 5 + 200 / 10 = 25.
      curve(YELLOW, " 0 + State_enter_Count * 10.0", float(n.stateEnters) * 2);
      curve(GREEN, " 5 + State_findProp_Count / 10.0", 5 + float(n.propertyLookups) / 10);
      curve(WHITE, "15 + _streq_Count / 100.0", 15 + float(n.nameTestsEqual) / 100);
      curve(RED, "25 + _strneq_Count / 100.0", 25 + float(n.nameTestsUnequal) / 100);
      curve(BLUE, "35 + eObject_SendCount / 2.0", 35 + float(n.messagesSent) / 2);
      curve(MAGENTA, "50 + actors", 50 + n.actorSeconds * SECONDS_TO_UNITS);
    } else if (mode == PAGE_COLLISION) {
      curve(YELLOW, "1 + d iterateColliders*10 ", float(n.colliderWalks) * 10 + 1);
      curve(WHITE, "iterateColliders ", float(n.collidersVisited));
      curve(RED, "10+d isectMesh", float(n.meshTests) + 10);
      curve(GREEN, "20+d isectCylNode*5", float(n.cylNodeTests) * 5 + 20);
      curve(BLUE, "30+d isectSphNode/5", float(n.sphNodeTests) / 5 + 30);
      curve(MAGENTA, "eAABBCoord_swap_callCount", float(n.boxCoordSwaps) / 60);
    }
    if (mode == PAGE_TIMES || mode == PAGE_SCRIPT || mode == PAGE_COLLISION) {
      // All seven curves are written, including those the page did not set; these get zero and a
      // null label, so nothing of another page's label stays behind.
      for (int c = 0; c < CURVE_COUNT; ++c) {
        s_rings.curves[c][slot] = values[c];
        s_rings.labels[c] = labels[c];
      }
    } else {
      for (int c = 0; c < CURVE_COUNT; ++c) {
        s_rings.curves[c][slot] = statisticsProbeValues[c];
        // A probe without a label of its own leaves the curve's previous label in place.
        if (statisticsProbeLabels[c]) s_rings.labels[c] = statisticsProbeLabels[c];
        // Probe values last for one sample, so a probe has to be written again for each frame.
        // While frames are stopped they are kept, and the curve holds its level.
        if (m_stoppedFrames == 0) statisticsProbeValues[c] = 0;
      }
    }
    const int probeSlot = m_sampleCounter % PROBE_SAMPLES;
    for (int p = 0; p < STATISTICS_PROBE_PAIRS; ++p) {
      s_rings.probes[p][probeSlot][0] = statisticsProbePairs[p][0];
      s_rings.probes[p][probeSlot][1] = statisticsProbePairs[p][1];
    }
    // Advanced only after both rings are written, because their slots are derived from the old
    // count.
    s_rings.samples = ++m_sampleCounter;
  }
  // Has to follow the sampling above. Clearing also while frozen keeps the counts of frozen frames
  // out of the first sample afterwards.
  frameCounters = eFrameCounters{};
  ++m_framesThisSecond;
  m_accumulatedTime += dt;
  m_minFrameRate = std::min(m_minFrameRate, 1 / dt);
  m_maxFrameRate = std::max(m_maxFrameRate, 1 / dt);
  // The average is renewed once more than a second has passed and divides by the time really
  // elapsed: 63 frames in 1.05 s give 60.
  if (m_accumulatedTime - m_lastAverageTime > 1) {
    ++m_secondsCounter;
    m_averageFrameRate = float(m_framesThisSecond) / (m_accumulatedTime - m_lastAverageTime);
    m_framesThisSecond = 0;
    m_lastAverageTime = m_accumulatedTime;
  }
}

// Returns 0 for a curve out of range and before the first sample, so a caller cannot tell these
// cases from a real zero.
float eApplication::lastStatisticsSample(int curve) {
  if (curve < 0 || curve >= CURVE_COUNT || s_rings.samples == 0) return 0;
  return s_rings.curves[curve][(s_rings.samples - 1) % CURVE_SAMPLES];
}

const char* eApplication::statisticsLabel(int curve) {
  return curve >= 0 && curve < CURVE_COUNT ? s_rings.labels[curve] : nullptr;
}

void eApplication::drawFrameStatistics(eDrawContext& ctx) {
  const int32_t triangles = ctx.stats.opaqueTriangles + ctx.stats.blendedTriangles;
  // The caller draws this on odd press counts: a count of 1 gives the bare graph, 3 adds the text.
  // The time line is printed before the test for the hidden graph, so hiding the graph does not
  // remove it.
  const bool detailed = getKeyPressCount(KEY_STATISTICS) % 4 == 3;
  if (detailed)
    printfAt(0, 4, "Time: %6.2f || %6.2f | %10.6f mtps  | [tpf: %8i %6.2f%% transparent] ", double(m_sceneTicks),
             double(m_averageFrameRate), double(int64_t(float(triangles) * m_averageFrameRate)) / 1e6, triangles,
             triangles ? 100.0 * ctx.stats.blendedTriangles / triangles : 0.0);
  if (s_rings.samples == 0 || isKeyToggled(KEY_HIDE_GRAPH)) return;
  ctx.unbindMaterial();
  // Saves the enable flags and the current colour, both changed below. Returning before this point
  // is harmless, but a return after it would have to undo the projection and the attributes.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  pushOrtho2D(0, GRAPH_WIDTH, 0, GRAPH_HEIGHT);
  const float s = isKeyToggled(KEY_TALL_GRAPH) ? 4 : 1;
  // The bottom edge is chosen so that the top stays at 440 for both sizes: 340 at normal height,
  // 40 at four times the height.
  const float b = GRAPH_HEIGHT - CURVE_TOP * s - 40;
  glColor3f(1, 1, 1);
  glBegin(GL_LINE_LOOP);
  glVertex2f(GRAPH_LEFT - 1, b - 1);
  glVertex2f(GRAPH_LEFT + CURVE_SAMPLES + 1, b - 1);
  glVertex2f(GRAPH_LEFT + CURVE_SAMPLES + 1, b + CURVE_TOP * s + 1);
  glVertex2f(GRAPH_LEFT - 1, b + CURVE_TOP * s + 1);
  glEnd();
  glColor3f(0, 1, 0);
  glBegin(GL_LINES);
  for (int v = 10; v < 100; v += 10) {
    // The mark at 30 crosses the whole graph; the even tens get a mark of 40 units, the other tens
    // one of 20.
    const float length = v == 30 ? CURVE_SAMPLES : v % 20 == 0 ? 40 : 20;
    glVertex2f(GRAPH_LEFT, b + float(v) * s);
    glVertex2f(GRAPH_LEFT + length, b + float(v) * s);
  }
  glEnd();
  if (detailed) printfAt(241, int(b + 50 * s - 6), "50 fps");
  // Walks the ring from oldest to newest. With 250 samples taken, 200 are shown from number 50 on:
  // slots 50 to 199, then 0 to 49.
  const int shown = std::min(s_rings.samples, CURVE_SAMPLES);
  const int oldest = s_rings.samples - shown;
  for (int c = 0; c < CURVE_COUNT; ++c) {
    glColor3fv(CURVE_COLOURS[c]);
    float lo = 0, hi = 0, last = 0;
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < shown; ++k) {
      const float value = s_rings.curves[c][(oldest + k) % CURVE_SAMPLES];
      // The first value seeds both extremes, because starting from 0 would put a false minimum
      // under a curve that stays positive.
      lo = k ? std::min(lo, value) : value;
      hi = k ? std::max(hi, value) : value;
      // Only the plotted height is capped at 100; the minimum and maximum printed below keep the
      // full values.
      last = std::min(value, CURVE_TOP);
      glVertex2f(GRAPH_LEFT + float(k), b + last * s);
    }
    glEnd();
    if (!isKeyToggled(KEY_LABELS) || !s_rings.labels[c]) continue;
    // The second bit of the press count chooses the long form, so a count of 3 prints the extremes
    // while 1 prints the name alone. The figure after "err" is the spread between maximum and
    // minimum.
    if (getKeyPressCount(KEY_LABELS) & 2)
      printfAt(241, int(b + s * last - 6), "%s - min: %7.3f, max: %7.3f, err: %e", s_rings.labels[c], double(lo),
               double(hi), double(hi - lo));
    else
      printfAt(241, int(b + s * last - 6), "%s", s_rings.labels[c]);
  }
  if (isKeyToggled(KEY_PROBES)) {
    const int probes = std::min(s_rings.samples, PROBE_SAMPLES);
    for (int p = 0; p < STATISTICS_PROBE_PAIRS; ++p) {
      glColor3fv(PROBE_COLOURS[p]);
      float x = PROBE_CENTRE_X, y = PROBE_CENTRE_Y;
      glBegin(GL_LINE_STRIP);
      for (int k = 0; k < probes; ++k) {
        const float* v = s_rings.probes[p][(s_rings.samples - probes + k) % PROBE_SAMPLES];
        // A pair is an offset from the centre of the picture, 100 units for each 1: (1, 0.5) lands
        // at (400, 290).
        x = PROBE_CENTRE_X + v[0] * PROBE_SCALE;
        y = PROBE_CENTRE_Y + v[1] * PROBE_SCALE;
        glVertex2f(x, y);
      }
      glEnd();
      // After the loop x and y hold the newest point, so the large cross marks the head of the
      // trail; the small white one below marks the origin.
      cross(x, y, 10);
    }
    glColor3f(1, 1, 1);
    cross(PROBE_CENTRE_X, PROBE_CENTRE_Y, 4);
  }
  popOrtho2D();
  glPopAttrib();
}

// The press count runs through four states: 1 shows the graph, 2 the triangle figures, 3 the
// detailed graph with the live object counts, and 0 none of these. The animation speed, build line
// and texture overview do not depend on that count.
void eApplication::drawStatisticsOverlays() {
  if (!m_drawContext) return;
  eDrawContext& ctx = *m_drawContext;
  const int count = getKeyPressCount(KEY_STATISTICS);
  if (count & 1) drawFrameStatistics(ctx);
  if (count % 4 == 3) {
    ctx.printStatistics();
    const struct {
      const char* format;
      int value;
    } counts[] = {
        {"     Zone::IC: %i", eZone::liveCount()},        {"  Texture::IC: %i", eTexture::liveCount()},
        {"   Bitmap::IC: %i", eBitmap::liveCount()},      {" Material::IC: %i", eMaterial::liveCount()},
        {"   Object::IC: %i", eObject::liveCount()},      {" CtrlBase::IC: %i", eCtrlBase::liveCount()},
        {"  KeyBase::IC: %i", eKey::liveCount()},         {"     Node::IC: %i", eNode::liveCount()},
        {"    Group::IC: %i", eGroup::liveCount()},       {"Transform::IC: %i", eTransform::liveCount()},
        {"    Actor::IC: %i", Actor::liveCount()},        {"    ALBox::IC: %i", eALBox::liveCount()},
        {"   GeoSet::IC: %i", eGeoSet::liveCount()},      {"  TriMesh::IC: %i", eTriMesh::liveCount()},
        {"   Gadget::IC: %i", Gadget::liveCount()},
    };
    constexpr int FIRST_COUNT_Y = 340, COUNT_LINE = 20;
    int y = FIRST_COUNT_Y;
    for (const auto& c : counts) {
      printfAt(0, y, c.format, c.value);
      y -= COUNT_LINE;
    }
  }
  const int32_t t = ctx.stats.opaqueTriangles + ctx.stats.blendedTriangles;
  // The test for t also guards the division by t below.
  if (count % 4 == 2 && t > 0) {
    const int h = getViewportHeight();
    const int32_t v = ctx.stats.vertices, i = ctx.stats.indices, o = ctx.stats.visibleObjects;
    // Splits a number at the thousands, with zeros kept in the second part: 12005 prints as
    // 12,005.
    printfAt(10, h - 20, "         # triangles:%4i,%03i", t / 1000, t % 1000);
    printfAt(10, h - 50, "          # vertices:%4i,%03i", v / 1000, v % 1000);
    printfAt(10, h - 70, "           # indices:%4i,%03i", i / 1000, i % 1000);
    printfAt(10, h - 90, "           # objects:%4i", o);
    printfAt(10, h - 110, "     # texture binds:%4i", eBitmap::bindCount());
    // The larger of the vertex and index counts is used: 11000 indices for 10000 triangles, with
    // no more vertices than that, give 1.10, "good".
    const float ratio = float(std::max(v, i)) / float(t);
    printfAt(10, h - 140, "stripification (i:t):%7.2f %s", double(ratio), speedQuality(ratio));
    printfAt(10, h - 170, "triangles per object:%7.2f", o ? double(t) / o : 0.0);
    printfAt(10, h - 200, "  average frame rate:%7.2f", double(m_averageFrameRate));
  }
  if (m_animSpeed != 1) {
    // The inverse shows whether a slow speed is a whole fraction: 4 prints as x 4 and 0.25 as x
    // 1/4, while 1.1 falls through to the decimal form. Doubling and halving from 1 stay exact in
    // floating point, so the comparisons with floor hold for them.
    const float inverse = 1 / m_animSpeed;
    if (m_animSpeed > 1 && m_animSpeed == std::floor(m_animSpeed))
      printfAt(0, 30, "AnimSpeed x %.0f", double(m_animSpeed));  // whole speeds of any size
    else if (inverse == std::floor(inverse))
      printfAt(0, 30, "AnimSpeed x 1/%.0f", double(inverse));
    else
      printfAt(0, 30, "AnimSpeed x %6.2f", double(m_animSpeed));
  }
  if (m_showBuildLine) printfAt(0, 60, "Build: Oct  4 2007  20:25:45  Version: %i/%i", BUILD_VERSION_MIN, BUILD_VERSION);
  if (isKeyToggled(KEY_TEXTURES)) drawTextureOverview();
}
