/*
 * Scatters randomly scaled and turned copies of one tree model over the ground and turns three
 * lights around them. begin calls build, which loads the model, places the trees, rebuilds the
 * forest and hangs it under the global environment. Each update then writes light directions and
 * colours into that forest's bend lighting. m_forest links the two halves, and restart fills it
 * from the scene when nothing was built.
 */
#include "engine/gadgets/ForestHelper.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "engine/anim/Animate.h"
#include "engine/geometry/Forest.h"
#include "engine/render/BendOSM.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eForestHelper, eForestHelper, &eForestHelper::classHandler)

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr const char* LOG_RULE = "// ----------------------------------------------------------------------------";
constexpr float SPREAD_X = 900;
constexpr float SHIFT_X = 100;
constexpr float SPREAD_Y = 1000;
constexpr float LONE_TREE_Y = -100;
constexpr float HEADING_JITTER_DEGREES = 0.25f;
constexpr int HEADING_STEPS = 65536;
constexpr float LIGHT_TIME_SCALE = 1.0f / 64;
constexpr float LIGHT_ELEVATION = 0.5f;
constexpr float LIGHT_COLOURS[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// The debug line of a light: from the origin along the light's direction, this long in the ground plane.
constexpr float LIGHT_LINE_LENGTH = 100;
constexpr int LIGHT_LINE_CATEGORY = 0;

// Uniform in [-a, a).
float uniform(float a) { return (2 * nextRandom() - 1) * a; }
}  // namespace

eForestHelper::eForestHelper() { setName(GADGET_NAME); }

eForestHelper::~eForestHelper() = default;

// The mesh and n values are read when build runs, so later edits do not alter a standing forest,
// while the light switches are read on each update.
int eForestHelper::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("mesh", offsetof(eForestHelper, m_mesh), "palma_gesta.ar");
    e->enumBoolProp("doNotFlatten", offsetof(eForestHelper, m_doNotFlatten), false);
    e->enumIntProp("n", offsetof(eForestHelper, m_n), 1);
    e->enumBoolProp("light0", offsetof(eForestHelper, m_lights[0]), true);
    e->enumBoolProp("light1", offsetof(eForestHelper, m_lights[1]), true);
    e->enumBoolProp("light2", offsetof(eForestHelper, m_lights[2]), true);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eForestHelper::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A negative count skips the build, while 0 still creates a forest without trees.
  if (m_n >= 0) build();
}

void eForestHelper::build() {
  printf("%s\nsizeof(eForestTree) = %i\n", LOG_RULE, int(sizeof(eForestTree)));
  eRefPtr<eNode> model = loadForestModel(m_mesh);
  m_forest = new eForest;
  m_forest->setNumTrees(m_n);
  if (model) m_forest->attachChild(model.get());
  // The forest is sized by m_n, but at most MAX_TREES of its trees are placed here.
  const int n = m_n < MAX_TREES ? m_n : MAX_TREES;
  // Trunks keep apart by their scaled model height.
  const float spacing = eBendOSM::computeHeight(model.get());
  for (int i = 0; i < n; ++i) {
    eForestTree& tree = m_forest->getTree(i);
    float heading = 0;
    if (n == 1) {
      tree.position = {0, LONE_TREE_Y, 0};
      tree.scale = 1;
    } else {
      for (int attempt = 0; attempt < MAX_PLACEMENT_TRIES; ++attempt) {
        // x falls in [-800, 1000) and y in [-1000, 1000).
        tree.position = {uniform(SPREAD_X) + SHIFT_X, uniform(SPREAD_Y), 0};
        heading = 2 * PI * nextRandom();
        tree.scale = 0.5f + 0.5f * nextRandom();
        bool apart = true;
        for (int j = 0; j < i && apart; ++j) {
          const eForestTree& other = m_forest->getTree(j);
          const ePoint3 d{tree.position.x - other.position.x, tree.position.y - other.position.y, 0};
          // Compares ground distance with the sum of both scaled heights: scales 0.5 and 1 with a
          // model height of 100 need 150 units between them.
          apart = (tree.scale + other.scale) * spacing <= std::sqrt(d.x * d.x + d.y * d.y);
        }
        // If all the tries fail, the last candidate stays in place, so a crowded forest may hold
        // overlapping trees but the loop still ends.
        if (apart) break;
      }
    }
    // Snaps the heading to one of 65536 steps, so pi / 2 becomes 16384. The remainder turns a
    // heading that rounds up to a full turn back into 0.
    const int32_t steps = int32_t(std::lround(heading / (2 * PI) * HEADING_STEPS)) % HEADING_STEPS;
    tree.rotation.setAxisAngle(0, 0, 1, float(steps) * (2 * PI / HEADING_STEPS));
    // The stored heading keeps the unsnapped angle and adds up to a quarter degree either way, so
    // it differs slightly from the rotation above.
    tree.heading = heading + uniform(HEADING_JITTER_DEGREES) * (PI / 180);
    printf("tree at (%g, %g, %g)\n", tree.position.x, tree.position.y, tree.position.z);
  }
  // Runs once the model is attached and the trees have their final positions, scales and
  // rotations.
  m_forest->rebuild(false);
  eNode* place = getGlobalEnvironment();
  // Without a group as environment the forest is not attached, and only m_forest holds it.
  if (place && place->isKindOf<eGroup>()) static_cast<eGroup*>(place)->attachChild(m_forest.get());
  printf("atan2f( 0.f, 0.f ) = %g\n%s\n", std::atan2(0.0f, 0.0f), LOG_RULE);
}

void eForestHelper::update(eAnimate* anim) {
  if (!m_forest || !anim) return;
  const float x = anim->outerTime() * LIGHT_TIME_SCALE;
  // The factors 1, 2 and 3 give the lights different speeds: the first circles once in about 402
  // units of outer time (2 * pi * 64), the second in 201 and the third in 134.
  const float angles[3] = {x + 2 * PI / 3, (x + 4 * PI / 3) * 2, (x + 2 * PI) * 3};
  eBendLighting& lighting = m_forest->bendLighting();
  for (int i = 0; i < 3; ++i) {
    // A light that is switched off is skipped rather than cleared, so its entry keeps the values
    // last written.
    if (!m_lights[i]) continue;
    lighting.directions[i][0] = std::cos(angles[i]);
    lighting.directions[i][1] = std::sin(angles[i]);
    // The elevation is constant and the vector is not normalized; its length is about 1.12.
    lighting.directions[i][2] = LIGHT_ELEVATION;
    lighting.directions[i][3] = 0;
    for (int c = 0; c < 3; ++c) lighting.colours[i][c] = LIGHT_COLOURS[i][c];
    lighting.colours[i][3] = 1;
    if (theTrash.isMaskSet())
      theTrash.add(new eTrashLine(ePoint3{0, 0, 0},
                                  ePoint3{LIGHT_LINE_LENGTH * lighting.directions[i][0],
                                          LIGHT_LINE_LENGTH * lighting.directions[i][1],
                                          LIGHT_LINE_LENGTH * LIGHT_ELEVATION},
                                  LIGHT_COLOURS[i][0], LIGHT_COLOURS[i][1], LIGHT_COLOURS[i][2], LIGHT_LINE_CATEGORY));
  }
}

void eForestHelper::restart() {
  // A forest already held is kept; otherwise one found in the scene is adopted, so that update can
  // light it.
  if (m_forest) return;
  if (eScene* scene = eScene::current())
    if (eNode* found = findNodeOfType(scene, eForest::staticTypeInfo()))
      m_forest = static_cast<eForest*>(found);
}
