/*
 * Stores the viewer and test options as flags and a count, then applies them to the current scene
 * in two passes, so parseOption has to run before either pass. setupTestScene mostly adds to the
 * scene: backgrounds, checkered geometry under the global environment, the benchmark grid, then
 * output. preCompileScene changes what is already there: ambient colour, lights, environments and
 * materials. Changes that reach through the node tree are made by two traversal actions. Both
 * passes return at once when there is no current scene.
 */
#include "framework/levelprep/AR.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Checkerboard.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/material/Texture.h"
#include "engine/render/Light.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/scene/prepareVertexData.h"
#include "engine/scene/sceneActions.h"

namespace {
constexpr const char* BENCHMARK_OPTION = "-benchmark";
constexpr const char* BENCHMARK_COUNT_OPTION = "-benchmark=";
constexpr int KEY_PRINT_SCRIPTS = 85;  // 'U'
constexpr int CHECKER_SIZE = 32;
constexpr int CHECKER_CELL = 4;
constexpr int32_t PLANE_BITMAP_FORMAT = 3;  // PAL8_RGBX8
constexpr int32_t SLAB_BITMAP_FORMAT = 4;   // RGBX8
constexpr uint32_t CHECKER_WHITE = 0xFFFFFFFF;
constexpr uint32_t CHECKER_BLACK = 0xFF000000;
constexpr float PLANE_HALF_SIZE = 512;
constexpr uint32_t NO_COLOUR = 0xFFFFFFFF;
constexpr int MAX_EYESPACE_LIGHTS = 3;
constexpr float GREY = 0.5f;

// Returns a raw new material, so the caller has to put it in an eRefPtr, as both uses do. Lighting
// is off, so the checker shows in its own colours whatever lights the scene has.
eMaterial* checkerMaterial(int32_t format) {
  eRefPtr<eBitmap> bitmap(new eCheckerboard(CHECKER_SIZE, CHECKER_SIZE, CHECKER_CELL, CHECKER_CELL, format,
                                            CHECKER_WHITE, CHECKER_BLACK));
  auto* material = new eMaterial(new eTexture(bitmap.get()));
  auto* state = new eMaterialState;
  state->setLit(false);
  material->setState(state);
  return material;
}

// Gives null when there is no global environment or it is not a group. setupTestScene then leaves
// out the plane and the slab.
eGroup* globalEnvironment() {
  eNode* env = getGlobalEnvironment();
  return env && env->isKindOf<eGroup>() ? static_cast<eGroup*>(env) : nullptr;
}

eDirectionalLight* makeLight(const char* name, const ePoint3& direction, float r, float g, float b) {
  auto* light = new eDirectionalLight;
  light->setName(name);
  light->direction = direction;
  light->diffuse[0] = r, light->diffuse[1] = g, light->diffuse[2] = b, light->diffuse[3] = 1;
  return light;
}

class StripMaterials : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (node->isKindOf<eGeometry>()) {
      static_cast<eGeometry*>(node)->setMaterial(nullptr);
    } else if (node->isKindOf<eXRefManager>()) {
      // The scenes behind a manager are walked with this same action, so managers nested inside
      // them are followed too. A target whose root is null is skipped.
      auto* manager = static_cast<eXRefManager*>(node);
      for (int i = 0; i < manager->targetCount(); ++i)
        if (eScene* root = manager->target(i)->root()) root->accept(*this);
    }
    return CONTINUE;
  }
};

// Dissolves environments that have a parent: their children take their place, and the DETACH
// result tells whoever runs the walk to remove the emptied node. Triangle meshes lose their stored
// brightness, with vertex colours and emission set to opaque black, and their materials are
// switched to lit.
class DisableEnvironments : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (node->isKindOf<eEnvironment>()) {
      auto* env = static_cast<eEnvironment*>(node);
      eGroup* parent = env->parent();
      if (!parent) return CONTINUE;
      int at = parent->indexOfChild(env);
      eArray<eRefPtr<eNode>> moved;
      // With the environment at index 2 and children A and B, A goes in at 2 and B at 3 while the
      // environment slides to 4, so the order is kept. The reference holds a child while it has no
      // parent.
      while (env->childCount() > 0) {
        eRefPtr<eNode> child(env->child(0));
        env->detachChild(child.get());
        parent->attachChild(child.get(), at++);
        moved.append(child);
      }
      // The walk goes on after the environment's place, so the children it handed over are visited here.
      for (eRefPtr<eNode>& child : moved)
        if (child->accept(*this) == DETACH) parent->detachChild(child.get());
      return DETACH;
    }
    if (node->isKindOf<eTriMesh>()) {
      auto* mesh = static_cast<eTriMesh*>(node);
      eMaterialState* state = mesh->material() ? mesh->material()->state() : nullptr;
      if (eGeoSet* set = mesh->geoSet(); set && set->colours())
        for (int i = 0; i < set->colours()->count(); ++i) (*set->colours())[i] = ePoint4{0, 0, 0, 1};
      if (state) {
        state->setLit(true);
        state->emissive = ePoint4{0, 0, 0, 1};
      }
    }
    return CONTINUE;
  }
};
}  // namespace

bool eAR::parseOption(const eString& option) {
  if (option.startsWith(BENCHMARK_OPTION)) {
    // "-benchmark=18" skips 11 characters and gives 18. With no number after the equals sign atoi
    // gives 0, and setupTestScene then builds no benchmark.
    m_benchmarkCount = option.startsWith(BENCHMARK_COUNT_OPTION)
                           ? atoi(option.c_str() + eString(BENCHMARK_COUNT_OPTION).length())
                           : 1;
    return true;
  }
  // These names must match exactly, unlike the benchmark prefix above. A row with a null flag is
  // accepted without setting anything.
  const struct {
    const char* name;
    bool* flag;
  } flags[] = {{"-plane", &m_testPlane},        {"-savetex", nullptr},        {"-tri", &m_testSlab},
               {"-bgg", &m_greyBackground},     {"-bgb", &m_blackBackground}, {"-d", &m_printScene},
               {"-dn", &m_sendKey},             {"-a3dtest", &m_a3dTest},     {"-esl", &m_eyespaceLight},
               {"-ga0", &m_ambientBlack},       {"-ga1", &m_ambientGrey},     {"-rmtl", &m_removeMaterials}};
  for (const auto& f : flags)
    if (option.equals(f.name)) {
      if (f.flag) *f.flag = true;
      return true;
    }
  return option.equals("-fluffy");
}

void eAR::setupTestScene(const char* levelName) {
  eScene* scene = eScene::current();
  if (!scene) return;
  if (m_greyBackground) scene->setBackgroundColor(GREY, GREY, GREY);
  // Set after grey, so black wins when both options are given.
  if (m_blackBackground) scene->setBackgroundColor(0, 0, 0);
  eGroup* env = globalEnvironment();
  if (m_testPlane && env) {
    eRefPtr<eMaterial> material(checkerMaterial(PLANE_BITMAP_FORMAT));
    eRefPtr<egeo::Plane> plane(new egeo::Plane("Plane01", nullptr, material.get(), PLANE_HALF_SIZE, PLANE_HALF_SIZE,
                                               true, 1, egeo::Plane::FACING_Z));
    plane->stripify();
    env->attachChild(plane.get());
  }
  if (m_testSlab && env) {
    eRefPtr<eMaterial> material(checkerMaterial(SLAB_BITMAP_FORMAT));
    material->setTwoSided(true);
    eRefPtr<eTransform> transform(new eTransform("Tri01Transform", nullptr));
    // The box spans -1000 to 10 in y, so after the move by -40 its top lies at -30 in the space of
    // the environment.
    transform->setPosition(ePoint3{0, -40, 0});
    transform->invalidateBound();
    eRefPtr<egeo::Box> box(
        new egeo::Box("Tri01", nullptr, material.get(), eBox3{{-10000, -1000, -20000}, {10000, 10, 20000}}));
    box->setColorMask(NO_COLOUR);
    convertOverallColorToPerVertexColor(box.get(), ePoint4{1, 1, 1, 1});
    transform->attachChild(box.get());
    env->attachChild(transform.get());
  }
  // Done before the print below, so that the printed tree includes the clones.
  if (m_benchmarkCount > 0) buildBenchmarkScene(m_app, levelName, m_benchmarkCount);
  if (m_printScene) {
    // The log stream drops what it is given: the scene goes to the console.
    std::ostringstream text;
    scene->print(text, 0);
    fputs(text.str().c_str(), stdout);
  }
  if (m_sendKey && m_app) m_app->onKey(KEY_PRINT_SCRIPTS);
}

void eAR::preCompileScene() {
  eScene* scene = eScene::current();
  if (!scene) return;
  if (m_ambientBlack) scene->setAmbientColor(0, 0, 0, 1);
  // Here grey comes second and wins when both ambient options are given.
  if (m_ambientGrey) scene->setAmbientColor(GREY, GREY, GREY, 1);
  eObserver* observer = m_app ? m_app->getObserver() : nullptr;
  // The observer must sit directly in an environment that has at most two lights, so this step
  // never takes the count above three. As a child of the observer, the light follows the view.
  if (m_eyespaceLight && observer && observer->parent() && observer->parent()->isKindOf<eEnvironment>()) {
    auto* env = static_cast<eEnvironment*>(observer->parent());
    if (env->lightCount() < MAX_EYESPACE_LIGHTS) {
      eRefPtr<eDirectionalLight> light(makeLight("eyespace light", ePoint3{0, 0.2f, 1}, 0.3f, 0.3f, 0.3f));
      env->addLight(light.get());
      observer->attachChild(light.get());
    }
  }
  if (m_a3dTest) configureScope();
  // Comes after configureScope, which reaches the material states through the meshes and would
  // find none once the materials are gone.
  if (m_removeMaterials) {
    StripMaterials strip;
    scene->accept(strip);
  }
}

void eAR::configureScope() {
  eScene* scene = eScene::current();
  if (!scene) return;
  {
    // Has to finish before "$main-env" is attached, or the walk would dissolve that one as well.
    DisableEnvironments disable;
    scene->accept(disable);
  }
  eRefPtr<eEnvironment> main(new eEnvironment("$main-env"));
  scene->attachChild(main.get(), 0);
  // Index 0 is the new environment. A moved node leaves its index to the next sibling, so i
  // advances only past nodes that stay. For main, A, observer, B: A moves from 1, the observer is
  // then found at 1 and kept, and B moves from 2.
  for (int i = 1; i < scene->childCount();) {
    eNode* child = scene->child(i);
    if (child->isKindOf<eObserver>() || child->isKindOf<eOrtho2D>() || child->isKindOf<eEnvironment>()) {
      ++i;
      continue;
    }
    eRefPtr<eNode> keep(child);
    scene->detachChild(child);
    main->attachChild(child);
  }
  eRefPtr<eDirectionalLight> world1(makeLight("worldspace light #1", ePoint3{1, 0, 0.3f}, 0.7f, 0.7f, 0.7f));
  eRefPtr<eDirectionalLight> world2(makeLight("worldspace light #2", ePoint3{0, -1, 0.3f}, 0, 0, 0.5f));
  eRefPtr<eDirectionalLight> eyespace(makeLight("eyespace light", ePoint3{0, 0.2f, 1}, 0.4f, 0.4f, 0.3f));
  for (eDirectionalLight* light : {world1.get(), world2.get(), eyespace.get()}) {
    light->ambient[0] = light->ambient[1] = light->ambient[2] = 0;
    light->ambient[3] = 1;
  }
  // The world lights become children of the environment and keep their place in the scene. The
  // eyespace light is only listed with it and hangs under the observer below.
  main->attachChild(world1.get());
  main->attachChild(world2.get());
  main->addLight(world1.get());
  main->addLight(world2.get());
  main->addLight(eyespace.get());
  main->setEmissive(GREY, GREY, GREY, 1);
  if (eObserver* observer = m_app ? m_app->getObserver() : nullptr) observer->attachChild(eyespace.get());
}
