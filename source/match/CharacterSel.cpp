/*
 * Runs the choice between two avatars at the start of a network match and draws it as a veil with
 * two sliding panels. eRankingView::init opens the choice when a session is on; updateInput turns
 * a button press into a server command and sets waiting until dispatchCommand receives the answer.
 * A pass ends the selection and starts the slide out, while a failure only reopens the input. draw
 * advances the slide itself, so the panels move only while it is being called.
 */
#include "match/CharacterSel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/Camera.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/model/ModelCache.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "match/menuHooks.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr float VEIL_RGB[3] = {0, 0, 0.6f};
constexpr float VEIL_ALPHA = 0.5f;
constexpr float WHITE[3] = {1, 1, 1};
constexpr float QUARTER_TURN = 90;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr int HIGHLIGHT_OFF = 0, HIGHLIGHT_ON = 1;

// Without the hook the clock stands at 0 and no slide advances.
float menuClock() { return matchMenuHooks.menuTime ? matchMenuHooks.menuTime() : 0; }

const eTypeInfo* staticSwitchType() { return &eClassTable::record(eClassRow::eStaticSwitch); }

// The HUD's switch: an eStaticSwitch below the overlay, or the UI manager's group of that role.
eNode* findOverlaySwitch(eNode* ortho) {
  if (!ortho) return nullptr;
  if (eNode* found = findNodeOfType(ortho, staticSwitchType())) return found;
  return findNodeByNameAndType(ortho, "eUISwitchNode", eGroup::staticTypeInfo());
}

// Looks at direct children only, skips empty places and accepts a null group, so the caller can
// pass the current scene unchecked.
eNode* directChildNamed(eGroup* group, const char* name) {
  if (!group) return nullptr;
  for (int i = 0; i < group->childCount(); ++i)
    if (eNode* child = group->child(i); child && child->name().equals(name)) return child;
  return nullptr;
}
}  // namespace

eCamera* findCameraByName(const char* name) {
  eScene* scene = eScene::current();
  eNode* node = scene ? findNodeByNameAndType(scene, name, eCamera::staticTypeInfo()) : nullptr;
  if (!node) {
    printf("\x1b[1;31mWARNING: Camera '%s' not found.\x1b[0m\n", name);
    return nullptr;
  }
  return static_cast<eCamera*>(node);
}

// ---- the ranking view ----

void eRankingView::init(bool model) {
  overlay = findOverlaySwitch(directChildNamed(eScene::current(), OVERLAY_NODE));
  enabled = selecting = theNetMgr().isSessionOn();
  sendModel = model;
  if (enabled) {
    rankingCamera = findCameraByName(RANKING_CAMERA);
    waiting = false;
  }
  startSlideIn();
}

// Called repeatedly: while the choice is open the ranking camera is told to cut in again on each
// call. Returns the overlay switch, which is null when the scene has none.
eNode* eRankingView::update() {
  if (enabled) {
    if (selecting && rankingCamera) {
      eMsg cut("cut_to_camera");
      // The message lives on the stack, so it holds a reference of its own; balanced ref and unref
      // calls in a receiver then cannot bring its count to zero.
      cut.ref();
      rankingCamera->receiveMsg(&cut);
    }
    highlightLocalPlayer();
  }
  // The switch carries the players' HUD and power-up panels: out of sight while the avatar is chosen.
  if (overlay) selecting ? overlay->clearFlags(eNode::SHOWN) : overlay->setFlags(eNode::SHOWN);
  return overlay;
}

// ---- the selection ----

eCharacterSel::eCharacterSel() : m_veil(new eMaterial) {}

eCharacterSel::~eCharacterSel() = default;

// Clears the mark on every actor before setting one, so the previous slot does not stay
// highlighted. A player without a slot, or with a slot beyond the actors, leaves all of them
// unmarked.
void eCharacterSel::highlightLocalPlayer() {
  for (int i = 0; i < theMPGame().actorCount(); ++i)
    if (eModelCache* cache = getModelCache(theMPGame().entry(i).actor.get())) cache->setHighQualityLodBit(HIGHLIGHT_OFF);
  const uint8_t slot = theNetMgr().getPlayerSlot(theNetMgr().localIndex());
  if (slot == NO_SLOT || slot >= theMPGame().actorCount()) return;
  if (eModelCache* cache = getModelCache(theMPGame().entry(slot).actor.get())) cache->setHighQualityLodBit(HIGHLIGHT_ON);
}

// Only starts the panels' way out. The HUD switch comes back through eRankingView::update once
// selecting is false.
void eCharacterSel::hideOverlay() { startSlideOut(); }

void eCharacterSel::reselect() {
  if (matchMenuHooks.playCantEnterSound) matchMenuHooks.playCantEnterSound();
}

// Panel 1 leaves at once, panel 0 after PANEL_DELAY and the frame after FRAME_DELAY.
void eCharacterSel::startSlideIn() {
  m_direction = 1;
  const float t = menuClock();
  m_panelStart[1] = t;
  m_panelStart[0] = t + PANEL_DELAY;
  m_frameStart = t + FRAME_DELAY;
}

void eCharacterSel::startSlideOut() {
  // This call stamps the start times but also sets the direction to 1, so the -1 has to follow it.
  startSlideIn();
  m_direction = -1;
}

// Eases along a quarter sine: a third of SLIDE_TIME gives 30 degrees and 0.5 on the way in, but 60
// degrees and about 0.87 on the way out. Before its start a part stays at 0 going in and at 1
// going out. Direction 0 counts as going in, which holds a finished slide in at 1.
float eCharacterSel::slideFactor(float start) const {
  float angle = (menuClock() - start) / SLIDE_TIME * QUARTER_TURN;
  angle = angle < 0 ? 0 : angle > QUARTER_TURN ? QUARTER_TURN : angle;
  const float f = std::sin((m_direction == -1 ? QUARTER_TURN - angle : angle) * DEGREES_TO_RADIANS);
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

void eCharacterSel::updateSlide() {
  m_frameFactor = slideFactor(m_frameStart);
  m_panelFactor[1] = slideFactor(m_panelStart[1]);
  m_panelFactor[0] = slideFactor(m_panelStart[0]);
  const float f[3] = {m_frameFactor, m_panelFactor[1], m_panelFactor[0]};
  // The slide counts as over only when all three factors stand at the same end; a mix such as 1, 1
  // and 0.4 keeps it running.
  if ((f[0] <= 0 && f[1] <= 0 && f[2] <= 0) || (f[0] >= 1 && f[1] >= 1 && f[2] >= 1)) m_direction = 0;
}

void eCharacterSel::updateInput() {
  // While an answer is pending, further presses are ignored, so there is one request at a time.
  if (!selecting || waiting || isPadMenuMode()) return;
  setCurrentPad(0);
  for (int avatar = 0; avatar < 2; ++avatar)
    if (isPadButtonDown(AVATAR_ACTIONS[avatar])) {
      resetMovieSkipInput();
      requestAvatar(avatar);
      // With both buttons down the lower avatar index wins and a single command is sent.
      return;
    }
}

void eCharacterSel::requestAvatar(int index) {
  // The longest int makes 22 characters plus the terminator, so the text always fits.
  char text[32];
  snprintf(text, sizeof text, "/setAvatar %i", index);
  // Set before the send: an answer delivered from within sendCommand clears it again, and a later
  // assignment would lock the input.
  waiting = true;
  printf("sending to server '%s'. waiting for response...\n", text);
  if (sendModel) theNetMgr().setPlayerModel(1);
  theNetMgr().sendCommand(text);
}

// True means the command was consumed. Answers for other players and unknown commands return false
// and change nothing here.
bool eCharacterSel::dispatchCommand(int playerIndex, const char* command, const char*) {
  printf("eCharacterSel::dispatchCommand: %s\n", command);
  if (playerIndex != theNetMgr().localIndex()) return false;
  if (!strcmp(command, PASSED)) {
    printf("join the game\n");
    // Both flags drop before the slide out starts; from then on draw runs only because m_direction
    // is not 0.
    waiting = false;
    selecting = false;
    // The view leaves the ranking camera for the player's own.
    if (rankingCamera) {
      eMsg back("cut_to_game_camera");
      back.ref();
      rankingCamera->receiveMsg(&back);
    }
    highlightLocalPlayer();
    hideOverlay();
    return true;
  }
  if (!strcmp(command, FAILED)) {
    // selecting stays true, so the next button press sends a new request.
    waiting = false;
    printf("duplicate, please reselect\n");
    reselect();
    return true;
  }
  return false;
}

// Panel numbers double as player slots: once any player holds slot i, its portrait gives way to
// the taken picture. The result may be null and is not owned by the caller.
eMaterial* eCharacterSel::panelPicture(int i) const {
  if (theNetMgr().findPlayerBySlot(i) != -1) return m_takenPicture.get();
  return i < m_portraits.count() ? m_portraits[i].get() : nullptr;
}

void eCharacterSel::draw(eDrawContext& ctx) {
  if (!((enabled && selecting) || m_direction != 0)) return;
  updateSlide();
  ctx.loadTransform();
  ctx.setMaterial(m_veil.get(), 0);
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  drawTintedQuad2D(0, 0, w, h, VEIL_RGB, VEIL_ALPHA);
  const float x = float(int(w / 2 - PANEL_SIZE - PANEL_OFFSET_X));
  // At factor 0 a panel is shifted by the full height h, at 1 it rests beside the middle. With h =
  // 480 and factor 0.5 the shift is 240, so panel 1 starts at y = PANEL_GAP. The int cast keeps
  // the quads on whole coordinates.
  const float y0 = float(int(h / 2 - h * (1 - m_panelFactor[0]) - PANEL_SIZE - PANEL_GAP));
  const float y1 = float(int(h / 2 - h * (1 - m_panelFactor[1]) + PANEL_GAP));
  drawPanel(ctx, 0, x, y0);
  drawPanel(ctx, 1, x, y1);
}

void eCharacterSel::drawPanel(eDrawContext& ctx, int i, float x, float y) {
  // Without portraits, as when lobbyScreensEnabled is off, the button icons are left out too and
  // only the veil shows.
  if (m_portraits.count() == 0) return;
  if (eMaterial* picture = panelPicture(i)) {
    ctx.setMaterial(picture, 0);
    drawTintedQuad2D(x, y, PANEL_SIZE, PANEL_SIZE, WHITE, 1);
  }
  if (i < m_buttonIcons.count() && m_buttonIcons[i]) {
    ctx.setMaterial(m_buttonIcons[i].get(), 0);
    drawTintedQuad2D(x + ICON_OFFSET, y + ICON_OFFSET, ICON_SIZE, ICON_SIZE, WHITE, 1);
  }
}

// Serves the taken picture and the button icons as well as portraits. Returns null when the bitmap
// cannot be loaded, and callers store that null.
eRefPtr<eMaterial> eCharacterSel::loadPortrait(const char* name) {
  const eString path = eString(PICTURE_FOLDER) + name + ".tga";
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(path, &loadBitmapResource);
  if (!bitmap) return nullptr;
  // The bitmap is shared through the resource storage and converted in place, so its other users
  // see the new format as well.
  bitmap->convertTo(bitmap->hasAlpha() ? eBitmap::RGBA8 : eBitmap::RGB8);
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  material->setFlags(uint8_t(material->flags() | eMaterial::TWO_SIDED | eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
  if (eTexture* texture = material->layer(0)) texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  eRefPtr<eMaterialState> state(new eMaterialState);
  // Full emissive colour keeps the picture at its own brightness whatever the lights are.
  state->emissive = ePoint4{1, 1, 1, 1};
  material->setState(state.get());
  return material;
}

// The lists are appended to, so clearResources has to run before a second load or the old entries
// stay in front.
void eCharacterSel::loadResources() {
  if (lobbyScreensEnabled) {
    m_takenPicture = loadPortrait(TAKEN_PICTURE);
    for (int i = 0; i < theMPGame().actorCount(); ++i) {
      const Actor* hero = theMPGame().entry(i).actor.get();
      const Script* script = hero ? hero->script() : nullptr;
      const eString* name = script ? script->getStringPropRef("models") : nullptr;
      if ((!name || name->isEmpty()) && script) name = script->getStringPropRef("mesh");
      // An actor without a usable name still gets an empty entry; otherwise later portraits would
      // move to the wrong panel.
      m_portraits.append(name && !name->isEmpty() ? loadPortrait(name->c_str()) : eRefPtr<eMaterial>());
    }
    for (const char* icon : BUTTON_ICONS) m_buttonIcons.append(loadPortrait(icon));
  }
  m_veil->setFlags(uint8_t(m_veil->flags() | eMaterial::TWO_SIDED | eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
  eRefPtr<eBitmap> chain = eResourceStorage::instance().getShared<eBitmap>(CHAIN_PICTURE, &loadBitmapResource);
  m_chainPicture = chain ? new eMaterial(chain.get()) : nullptr;
  if (m_chainPicture) {
    m_chainPicture->setFlags(
        uint8_t(m_chainPicture->flags() | eMaterial::TWO_SIDED | eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
    if (eTexture* texture = m_chainPicture->layer(0))
      texture->setFlags(texture->flags() & ~(eTexture::CLAMP_S | eTexture::CLAMP_T));
    eRefPtr<eMaterialState> state(new eMaterialState);
    state->emissive = ePoint4{1, 1, 1, 1};
    m_chainPicture->setState(state.get());
  }
}

// The veil material stays: the constructor creates it once, and loadResources uses it without a
// check.
void eCharacterSel::clearResources() {
  m_takenPicture = nullptr;
  m_chainPicture = nullptr;
  m_portraits.clear();
  m_buttonIcons.clear();
}
