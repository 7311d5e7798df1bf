/*
 * Runs a separate scene as a full-screen effect. begin loads the scene, moves its content under a
 * 2D overlay and finds the material whose first layer gets the placeholder image; drawScene then
 * advances and draws that scene on its own clock. The script messages choose whether this gadget
 * is the renderer's current mesh effect. Since engine calls work on a global current scene, begin
 * and drawScene switch it to the effect scene and put the caller's back.
 */
#include "effects/FSMeshFX.h"

#include <cstddef>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/setTwoSidedMaterials.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eFSMeshFX, eFSMeshFX, &eFSMeshFX::handleClassMsg)

namespace {
constexpr const char* SCENE_EXTENSION = ".ar";
constexpr const char* ROOT_NAME_PREFIX = "eFSMeshFX: ";
// The step of a frame drawn while no scene is current.
constexpr float DEFAULT_STEP = 1;

// Remembers the current scene when constructed and puts it back when the scope is left, so a
// return cannot leave the effect scene current.
struct CurrentSceneKeeper {
  eScene* kept = eScene::current();
  ~CurrentSceneKeeper() { eScene::setCurrent(kept); }
};

// The reference from ownLoaded holds the object while its type is tested. A failed load and an
// archive with some other object both end in the fatal error, so begin can use the result without
// a null test.
eRefPtr<eRefCounter> loadEffectScene(const eString& name) {
  eObject* loaded =
      loadArchive(Archive::Source::file(name.c_str()), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eRefCounter> scene = ownLoaded(loaded);
  if (scene && scene->isKindOf<eScene>()) return scene;
  eFatal("%s: holds no scene.", name.c_str());
}
}  // namespace

eFSMeshFX::~eFSMeshFX() {
  // The renderer must not keep drawing an effect that is gone.
  if (currentFSMeshFX() == this) gleSetCurrentFSMeshFX(nullptr);
}

int eFSMeshFX::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("name", offsetof(eFSMeshFX, sceneName), "");
    e->enumBoolProp("isClearAllowed", offsetof(eFSMeshFX, clearAllowed), false);
#pragma GCC diagnostic pop
    e->enumMessage("showEffect", nullptr);
    e->enumMessage("hideEffect", nullptr);
    return defaultClassHandler(object, msg);
  }
  auto* effect = static_cast<eFSMeshFX*>(object);
  if (effect && msg->is("showEffect")) {
    gleSetCurrentFSMeshFX(effect);
    return 1;
  }
  if (effect && msg->is("hideEffect")) {
    gleSetCurrentFSMeshFX(nullptr);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eFSMeshFX::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  CurrentSceneKeeper keeper;
  m_material = nullptr;
  m_scene = eResourceStorage::instance().getObject<eScene>(sceneName + SCENE_EXTENSION, &loadEffectScene);
  eScene* scene = m_scene.get();
  eScene::setCurrent(scene);

  // The children move under one overlay with a 480 by 272 window. The loop relies on attachChild
  // taking the child out of the scene, which lets childCount fall to 0. The overlay is attached
  // after the loop, or it would be among the children being moved.
  eOrtho2D* overlay = new eOrtho2D;
  overlay->setFitToScreen(false);
  overlay->setHorizontal(0, SCREEN_WIDTH);
  overlay->setVertical(0, SCREEN_HEIGHT);
  while (scene->childCount() > 0) overlay->attachChild(scene->child(0));
  scene->attachChild(overlay);

  eNode* mesh = scene->findByType(eTriMesh::staticTypeInfo());
  if (!mesh) error("no eTriMesh found.");
  eMaterial* material = static_cast<eTriMesh*>(mesh)->material();
  if (!material) error("eTriMesh found, but has no material.");
  // Layer 0 is replaced below, so a material without layers has to stop here.
  if (material->layerCount() == 0) error("no textures in material.");
  m_material = material;
  material->layer(0)->setBitmap(new eBitmap(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, eBitmap::RGBX8));
  material->uploadTextures();

  turnCollisionOff(scene, false, false);
  beginScene(scene);
  prepareSceneForDrawing(scene);
  // beginScene and prepareSceneForDrawing needed the effect scene as the current one; the
  // remaining steps run with the caller's scene current again.
  eScene::setCurrent(keeper.kept);
  setTwoSidedMaterials(scene);
  scene->setName(eString(ROOT_NAME_PREFIX) + actor->name() + "." + sceneName);
  m_clock = 0;
}

void eFSMeshFX::end() {
  gleSetCurrentFSMeshFX(nullptr);
  Gadget::end();
}

void eFSMeshFX::restart() {
  gleSetCurrentFSMeshFX(nullptr);
  if (m_scene) m_scene->restart(&m_scene->anim());
}

const float* eFSMeshFX::clearColour() const {
  // Static because the caller receives a pointer that must outlive the call.
  static const float BLACK[3] = {0, 0, 0};
  return m_scene ? m_scene->backgroundColor() : BLACK;
}

void eFSMeshFX::drawScene(eDrawContext& ctx) {
  if (!m_scene) return;
  eScene* previous = eScene::current();
  // Read before the switch below, after which current() would give the effect scene. The effect
  // thus keeps pace with the scene it covers: steps of 1, 1 and 2 bring m_clock from 0 to 4.
  const float step = previous ? previous->anim().lastStep() : DEFAULT_STEP;
  CurrentSceneKeeper keeper;
  eScene::setCurrent(m_scene.get());
  m_clock += step;
  m_scene->update(step, m_clock);
  // The context belongs to the caller, so its filter is put back after the one pass drawn here.
  const uint32_t savedFilter = ctx.passFilter;
  ctx.passFilter = eNode::DRAW_PASS_DA;
  m_scene->outerDraw(ctx);
  ctx.passFilter = savedFilter;
}
