#pragma once
// eFSSprite: one image laid over the whole screen, tinted by the effect's colour and faded by its alpha; drawn
// by the renderer's full-screen hook, or by the view of the split-screen player whose actor began it.
#include <cstdint>

#include "effects/FSOp.h"

class eMaterial;

class eFSSprite : public eFSOp {
  E_DECLARE_CLASS(eFSSprite)
 public:
  static constexpr const char* GADGET_NAME = "fsSprite";
  // The debug graph's page on which the sprite plots its alpha.
  static constexpr int GRAPH_PAGE = 1;
  // renderSwitches bit of the particle geometry and the sprite.
  static constexpr uint32_t RENDER_SWITCH = 1u << 5;

  eFSSprite();
  ~eFSSprite() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  bool isPostDrawEnabled() const override { return false; }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void postDraw(eDrawContext& ctx) override;

  eMaterial* material() const { return m_material.get(); }
  int playerIndex() const { return m_playerIndex; }
  bool isDisabled() const { return m_disabled != 0; }

  int32_t blendMode = 1;
  // The intro sets it to 0 before its movies.
  float secondValue = 0;
  // Lowered while the frame's HUD draws clear of the wash; raised while the menus, the loading screen and the
  // legal pictures draw.
  bool drawFlag = false;

 private:
  eRefPtr<eMaterial> m_material;
  int32_t m_playerIndex = -1;
  uint8_t m_disabled = 0;
};

// Set by "-nofss": no full-screen sprite draws.
inline uint8_t noFullScreenSprites = 0;

// The static "fsSprite" gadget.
eFSSprite* theFSSprite();
