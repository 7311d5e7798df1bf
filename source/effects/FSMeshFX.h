#pragma once
// eFSMeshFX: the full-screen mesh effect: a scene of its own, drawn in 2D over the frame with the frame image
// in place of its first mesh's texture, while the gadget is the renderer's current mesh effect.
#include "engine/render/fullScreenEffects.h"
#include "engine/script/runtime/Gadget.h"

class eMaterial;
class eScene;

class eFSMeshFX : public Gadget, public eFullScreenMesh {
  E_DECLARE_CLASS(eFSMeshFX)
 public:
  // The 2D window the effect scene is drawn in.
  static constexpr float SCREEN_WIDTH = 480;
  static constexpr float SCREEN_HEIGHT = 272;
  // The side of the placeholder image the frame image stands in for.
  static constexpr int32_t PLACEHOLDER_SIZE = 8;

  eFSMeshFX() = default;
  ~eFSMeshFX() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;

  eMaterial* effectMaterial() const override { return m_material; }
  bool isClearAllowed() const override { return clearAllowed; }
  const float* clearColour() const override;
  void drawScene(eDrawContext& ctx) override;

  eScene* effectScene() const { return m_scene.get(); }

  // Script properties: the effect scene's file without ".ar", and whether its background clears the frame.
  eString sceneName;
  bool clearAllowed = false;

 private:
  eRefPtr<eScene> m_scene;
  eMaterial* m_material = nullptr;  // not counted: the effect scene holds it
  float m_clock = 0;
};
