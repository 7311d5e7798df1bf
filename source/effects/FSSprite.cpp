/*
 * Draws one tinted image over the whole view. begin sets up the material's blending and then picks
 * one of two routes: a sprite begun by a split-screen player's actor offers itself as that
 * player's overlay in update, and any other installs the renderer's full-screen hook. Both the
 * colour and the alpha come from eFSOp, and postDraw does nothing while the alpha is 0 or below.
 */
#include "effects/FSSprite.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "effects/particles/ParticleGeometry.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eFSSprite, eFSSprite, &eFSSprite::handleClassMsg)

namespace {
// The hook is a plain function without an object, so it draws the static gadget.
void drawStaticSprite(eDrawContext& ctx) { theFSSprite()->postDraw(ctx); }
}  // namespace

eFSSprite* theFSSprite() {
  static eRefPtr<eFSSprite> s_sprite(new eFSSprite);
  return s_sprite.get();
}

eFSSprite::eFSSprite() : m_material(new eMaterial) {
  setName(GADGET_NAME);
  m_material->setFlags(eMaterial::TWO_SIDED);
}

eFSSprite::~eFSSprite() {
  if (currentFSDrawHook() == &drawStaticSprite && this == theFSSprite()) gleSetFSDrawHook(nullptr);
}

int eFSSprite::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("disableFx", nullptr);
    e->enumMessage("enableFx", nullptr);
    e->enumIntConst("TM_BLEND", eMaterial::TM_BLEND);
    e->enumIntConst("TM_ADDITIVE", eMaterial::TM_ADDITIVE);
    e->enumIntProp("blendMode", offsetof(eFSSprite, blendMode), 1);
    return eFSOp::handleClassMsg(object, msg);
  }
#pragma GCC diagnostic pop
  if (const char* option = optionText(object, msg)) {
    // Options other than "-nofss" are passed on to the base handler.
    if (std::strcmp(option, "-nofss") != 0) return eFSOp::handleClassMsg(object, msg);
    noFullScreenSprites = 1;
    return 1;
  }
  auto* sprite = static_cast<eFSSprite*>(object);
  // The comma expression sets the flag and returns 1, for handled.
  if (sprite && msg->is("disableFx")) return sprite->m_disabled = 1, 1;
  if (sprite && msg->is("enableFx")) return sprite->m_disabled = 0, 1;
  return eFSOp::handleClassMsg(object, msg);
}

void eFSSprite::begin(Actor* actor, State* state) {
  eFSOp::begin(actor, state);
  // Only the blend bits change, so TWO_SIDED from the constructor survives; the mask also keeps an
  // oversized blendMode out of the other flags.
  m_material->setFlags(uint8_t((m_material->flags() & ~eMaterial::BLEND_MASK) |
                               ((blendMode << eMaterial::BLEND_SHIFT) & eMaterial::BLEND_MASK)));
  m_material->uploadTextures();
  m_playerIndex = actor ? theMPGame().findPlayerByActor(actor) : -1;
  if (m_playerIndex < 0) gleSetFSDrawHook(&drawStaticSprite);
}

void eFSSprite::update(eAnimate* anim) {
  eFSOp::update(anim);
  if (m_playerIndex < 0) return;
  // A slot without a network player gets no overlay.
  if (theNetMgr().findPlayerBySlot(m_playerIndex) < 0) return;
  eMPGame& game = theMPGame();
  game.getPlayerEntryByName(game.entry(m_playerIndex).actor.get()).overlay = this;
}

void eFSSprite::end() {
  if (!owner()) gleSetFSDrawHook(nullptr);
  eFSOp::end();
}

void eFSSprite::restart() {
  eFSOp::restart();
  // A "disableFx" lasts until "enableFx" or the next restart.
  m_disabled = 0;
}

void eFSSprite::postDraw(eDrawContext& ctx) {
  if (noFullScreenSprites || m_disabled || !(renderSwitches & RENDER_SWITCH)) return;
  const float a = alpha().getValue();
  // Leaving here spares the GL state changes for a sprite that would not be visible.
  if (a <= 0) return;
  // An alpha of 0.5 is plotted as 35.
  if (debugGraphPage() == GRAPH_PAGE) setDebugGraphChannel(0, "alpha * 50.f + 10.f", a * 50 + 10);
  // The quad must cover the picture whatever depth is already stored. Afterwards the test is set
  // to GL_LEQUAL, not to a saved value, so callers find that mode after a drawn sprite.
  glDepthFunc(GL_ALWAYS);
  pushOrtho2D(0, 1, 0, 1);
  ctx.setMaterial(m_material.get(), 0);
  drawTintedQuad2D(0, 0, 1, 1, colour(), a);
  popOrtho2D();
  glDepthFunc(GL_LEQUAL);
}
