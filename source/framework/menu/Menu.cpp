/*
 * Runs the game's menu as one scene node: it opens and closes the menu, moves between pages, asks
 * questions and draws the backdrop. Each update steps the animations first, then turns pad state
 * into a page change or a close, and the drawing reads the animator values left by that step. A
 * page change is split in two: a method records the next page and the command in the context, and
 * stepAnimation completes it once the old page has moved out. Callers of switchPanel and
 * closeWithCommand must therefore set the context's previous page first. Buttons are read as held
 * states, so latches turn them into single pushes.
 */
#include "framework/menu/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/MaterialState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SoundDevice.h"
#include "framework/menu/Question.h"
#include "match/menuHooks.h"
#include "ui/Cursor.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eMenu, eMenu, nullptr)

const char* const eMenu::SAMPLE_NAMES[SAMPLE_COUNT] = {
    "menu\\menu_select.wav", "menu\\menu_barre_defil.wav", "menu\\mnu_entr.wav",
    "menu\\mnu_app.wav",     "menu\\mnu_cheat.wav",        "menu\\mnu_cantenter.wav"};

// Indexed by the Texture enum, so the order of both must match. Slot 0 is null because the
// constructor fills TEX_FONT with the built-in font's material, and loading starts at slot 1.
const char* const eMenu::TEXTURE_NAMES[TEXTURE_COUNT] = {
    nullptr,
    "ui/selectBar.tga",
    "ui/separationBar.tga",
    "ui/separationBarV.tga",
    "ui/gradient.tga",
    "ui/pasekpoziom.tga",
    "ui/borderW.tga",
    "ui/borderH.tga",
    "ui/corner_02.tga",
    "ui/pasek_orange.bmp",
    "ui/ramka_opcje.tga",
    "ui/pasek_black.bmp",
    "ui/szkielko_opcje.tga",
    "ui/ScrollBarBorder.tga",
    "ui/ScrollBarChapters.tga",
    "ui/line.bmp",
    "ui/pasekpion.tga",
    "ui/BackgroundBorderW.tga",
    "ui/corner_02.tga",
    "ui/LegendBG.tga",
    "ui/MenuBG.tga",
    "ui/drzwizamkniete.tga",
    "ui/drzwiotwarte.tga"};

namespace {
constexpr uint32_t CULL_NEVER = 64;
constexpr uint32_t MENU_DRAW_PASS_FLAG = 0x20000000;
constexpr int LISTENER_HOW = 2;
constexpr float COLUMN_MARGIN = 100;
constexpr float STRIP_WIDTH = 64;
constexpr float STRIP_SLIDE = 100;
constexpr float BORDER_HEIGHT = 12;
constexpr float BORDER_REPEAT = 24;
constexpr float CORNER_SIZE = 16;
constexpr float BACKDROP_OVERHANG = 72;
// Multiplied by dt, so a fade from 1 to 0 takes about 33 time units (1 / 0.03).
constexpr float DOOR_FADE_PER_FRAME = 0.03f;
constexpr float DOOR_COVERS = 0.4f;
constexpr float DOOR_CLOSED_ABOVE = 0.7f;
constexpr float DOOR_CLOSED_SIZE = 89.6f;
constexpr float DOOR_OPEN_SIZE = 179.2f;
constexpr float DOOR_FADES_BELOW = 0.2f;
constexpr float FRAME_STRIP = 8;
constexpr float FRAME_REPEAT = 16;
constexpr float FRAME_CORNER = 32;
constexpr eMenuColour BLACK = {0, 0, 0};

// Eases both ends of a 0..1 value: 0.25 gives 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay as
// they are. Outside 0..1 the curve turns back, so value() clamps first.
float smoothStep(float t) { return t * t * (3 - 2 * t); }

// Builds a new unlit, blended, two-sided material for each call. Without wrap the first layer is
// clamped on both axes; with wrap its flags stay as loaded.
eRefPtr<eMaterial> loadMenuTexture(const char* name, bool wrap) {
  const eString path = eString("menu/") + name;
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(path, &loadBitmapResource);
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  material->setFlags(uint8_t(material->flags() | eMaterial::TWO_SIDED));
  material->setBlend(true);
  if (eTexture* texture = material->layer(0); texture && !wrap)
    texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  eMaterialState* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  state->diffuse = {1, 1, 1, 1};
  material->setState(state);
  return material;
}

// A null material draws nothing, so a menu built without its textures can still call this. Passing
// ua > ub or va > vb mirrors the picture, which lets one corner texture serve all four corners.
void quad(eDrawContext& ctx, eMaterial* material, float x, float y, float w, float h, float alpha, float ua = 0,
          float va = 0, float ub = 1, float vb = 1) {
  if (!material) return;
  ctx.setMaterial(material, 0);
  glColor4f(1, 1, 1, alpha);
  drawQuad2DUV(x, y, w, h, ua, va, ub, vb);
}
}  // namespace

// ---- eValueAnimator ----

void eValueAnimator::setDuration(float d) {
  // Changing the duration during a move alters only the speed from here on; the value does not
  // jump unless d <= 0.
  m_duration = d;
  if (d <= 0) m_value = m_target;
}

void eValueAnimator::setTarget(float v) {
  m_target = v;
  if (m_duration <= 0) m_value = v;
}

// The step does not depend on the distance left, so the duration is the time of a full 0 to 1
// move: with duration 15 and dt 1 the value changes by 1/15, and half the way takes half the time.
// The min and max land exactly on the target, which makes the equality tests here and in isMoving
// reliable.
bool eValueAnimator::step(float dt) {
  if (m_value == m_target) return true;
  const float delta = m_duration > 0 ? dt / m_duration : 1;
  if (m_value < m_target)
    m_value = std::min(m_target, m_value + delta);
  else
    m_value = std::max(m_target, m_value - delta);
  return m_value == m_target;
}

// Only the output is eased. Arrival is judged on the raw value, so callers must not compare
// value() with the target to find out whether a move has ended.
float eValueAnimator::value() const { return smoothStep(std::clamp(m_value, 0.0f, 1.0f)); }

// ---- eMenuContext ----

void eMenuContext::discardQuestion() {
  if (!suspended) return;
  printf("eMenuContext::discardQuestion()\n");
  current = suspended;
  suspended = nullptr;
}

namespace {
// Whether a page shows a row that can be chosen.
bool showsAChoice(eMenuItemGroup& page) {
  for (int i = 0; i < page.itemCount(); ++i)
    if (page.item(i)->visible && page.item(i)->enabled) return true;
  return false;
}

// The initializer of this constant installs the hooks as a side effect. They look up the current
// menu at every call, so they hold no pointer to a destroyed menu: without one the time is 0 and
// the other two do nothing.
const bool s_matchMenuHooksInstalled = [] {
  matchMenuHooks.menuTime = [] { return eMenu::current() ? eMenu::current()->menuTime() : 0.0f; };
  matchMenuHooks.blockStart = [] {
    if (eMenu* menu = eMenu::current()) menu->setStartBlocked(true);
  };
  matchMenuHooks.playCantEnterSound = [] {
    if (eMenu* menu = eMenu::current()) menu->playCantEnterSound();
  };
  return true;
}();
}  // namespace

// ---- eMenu ----

eMenu::eMenu(eMenuListener* listener, bool withResources) : m_listener(listener) {
  setName("eMenu");
  // The newest menu takes over as current and as the cheat code's sound server.
  s_current = this;
  currentCheatCode().setSoundServer(this);
  m_emitter = new eSndEmiterAmb;
  m_emitter->setName("menuEmitter");
  attachChild(m_emitter.get());
  const float w = virtualScreenWidth();
  // Half of COLUMN_MARGIN whatever the screen width: 50 on each side of the column.
  m_columnLeft = (w - (w - COLUMN_MARGIN)) / 2;
  m_columnWidth = w - COLUMN_MARGIN;
  // Must come before loadResources, which appends the other textures from index 1. A list of one
  // entry also tells the drawing code that no menu textures were loaded.
  m_textures.append(eRefPtr<eMaterial>(builtInFont.get()));
  if (withResources) loadResources();
}

// The cursor alpha is global and a close may have left it lowered, so it is reset first. The two
// global pointers are cleared only if they still name this menu, since a newer one may have
// replaced it.
eMenu::~eMenu() {
  setCursorFade(1);
  if (s_current == this) s_current = nullptr;
  if (currentCheatCode().soundServer() == this) currentCheatCode().setSoundServer(nullptr);
}

void eMenu::loadResources() {
  // The flag is raised for the samples only and then put back to its former value, so a call made
  // during a level load does not end that state early.
  const bool wasLoading = levelLoading;
  levelLoading = true;
  for (int i = 0; i < SAMPLE_COUNT; ++i) m_samples[i] = findOrLoadSample(SAMPLE_NAMES[i], false, false);
  levelLoading = wasLoading;
  // Appends in enum order, so the list index equals the Texture value.
  for (int i = TEX_FONT + 1; i < TEXTURE_COUNT; ++i)
    m_textures.append(loadMenuTexture(TEXTURE_NAMES[i], i == TEX_BORDER_W || i == TEX_BORDER_H));
  m_cursor = new eCursor(CURSOR_PICTURE, CURSOR_SIZE);
  m_cursor->setName(CURSOR_NAME);
}

void eMenu::setCursorFade(float fade) {
  if (m_cursor) eCursor::setGlobalAlpha(fade);
}

int eMenu::cullTest(eDrawContext&) { return CULL_NEVER; }

void eMenu::restart(eAnimate* anim) {
  eGroup::restart(anim);
  if (m_cursor) {
    m_cursor->restart();
    if (m_open) m_cursor->activate();
  }
}

void eMenu::updateDrawPassFlags() { setFlags(MENU_DRAW_PASS_FLAG); }

// Leaves the context's current page alone: the new root is shown when openContext next runs. The
// two flags are read in update when this context becomes the active one.
void eMenu::setContextRoot(int index, eMenuItemGroup* panel, bool opened, bool rememberedOpen) {
  eMenuContext& ctx = m_contexts[index];
  ctx.root = panel;
  ctx.opened = opened;
  ctx.rememberedOpen = rememberedOpen;
  if (panel) panel->selectFirst();
}

// The root page decides, not the page now shown. When several roots are active, the lowest index
// wins.
eMenuContext* eMenu::getActiveContext() {
  for (eMenuContext& ctx : m_contexts)
    if (ctx.root && ctx.root->isActive()) return &ctx;
  return nullptr;
}

// The fade flag is stored even when the open state already matches. Opening uses context 1.
// Closing only starts the animation; m_open stays set until stepAnimation finishes it, so a
// request to open during the close changes nothing but the flag.
void eMenu::setMenuOpen(bool open, bool fadeWithAlpha) {
  m_fadeWithAlpha = fadeWithAlpha;
  if (open == (m_open != 0)) return;
  if (open) {
    openContext(m_contexts[1]);
    backdropDown();
    m_open = 1;
  } else {
    backdropUp();
  }
}

// Command 0 means no command and is not posted.
void eMenu::sendCommand(int32_t command) {
  if (command && m_listener) m_listener->postCommand(command);
}

void eMenu::playSound(eSample* sample) {
  if (sample && m_emitter) m_emitter->playSampleWithCallback(sample, nullptr);
}

// Limits the sound to one per CANT_ENTER_INTERVAL of menu time: after playing at time 100, a call
// at 110 is silent and one at 114 plays. The start value of -1000 lets the first call through.
void eMenu::playCantEnterSound() {
  if (m_time - m_lastCantEnter < CANT_ENTER_INTERVAL) return;
  m_lastCantEnter = m_time;
  playSound(SND_CANT_ENTER);
}

void eMenu::playCheatSound() { playSound(SND_CHEAT); }

void eMenu::resetAnimators() {
  m_panelAnim.jumpTo(0);
  m_backdropAnim.jumpTo(0);
}

float eMenu::cursorMoved() const {
  float x, y, px, py;
  getPadCursorPos(x, y);
  getPadPrevCursorPos(px, py);
  return std::hypot(x - px, y - py);
}

// Resets the context to its root with an empty call stack and both animators at 0. It starts no
// motion and does not set m_open, so callers follow it with backdropDown and m_open = 1.
void eMenu::openContext(eMenuContext& ctx) {
  ctx.current = ctx.root;
  ctx.depth = 0;
  for (eMenuItemGroup*& p : ctx.saved) p = nullptr;
  m_activeContext = &ctx;
  m_panelAnim.jumpTo(0);
  m_backdropAnim.jumpTo(0);
  currentCheatCode().arm();
  if (m_listener) m_listener->onMenuOpened(LISTENER_HOW);
  if (m_cursor && eCursor::activeCursor(0) != m_cursor.get()) m_cursor->activate();
}

// Undoes what openContext did for the cursor, the cheat code and the listener. Called when the
// closing animation has ended, not when it starts.
void eMenu::notifyClosed() {
  if (m_cursor) m_cursor->passivate();
  currentCheatCode().disarm();
  if (m_listener) m_listener->onMenuClosed(LISTENER_HOW);
}

// Both animators start together, but the backdrop takes 10 time units and the panel 15, so the
// page settles last.
void eMenu::backdropDown() {
  m_animState = BG_DOWN_IN_PROGRESS;
  m_backdropAnim.setDuration(BACKDROP_IN_DURATION);
  m_backdropAnim.setTarget(1);
  m_panelAnim.setTarget(1);
  m_doorFade = 0;
}

// From a fully open menu the panel is gone after 15 time units and the backdrop after 50. The 35
// in between show the door, whose fade needs about 33 at one draw per update.
void eMenu::backdropUp() {
  m_animState = BG_UP_IN_PROGRESS;
  m_panelAnim.setTarget(0);
  m_backdropAnim.setDuration(BACKDROP_OUT_DURATION);
  m_backdropAnim.setTarget(0);
  m_doorFade = 1;
}

// Needs ctx.previous set to the page on screen: it is kept as current so that it stays visible
// while it moves out. The command waits in the context and is posted when the close has finished.
void eMenu::closeWithCommand(eMenuContext& ctx, int32_t command) {
  ctx.current = ctx.previous;
  ctx.pendingCommand = command;
  ctx.nextPanel = nullptr;
  ctx.selectOnEnter = ctx.enterOnEnter = 1;
  backdropUp();
}

// Expects the new page in ctx.current and the old one in ctx.previous. It parks the new page in
// nextPanel and makes the old one current again, so that the old page is drawn and receives
// onLeave before the swap in stepAnimation. select resets the new page's row to the first; enter
// calls its onEnter.
void eMenu::switchPanel(eMenuContext& ctx, int32_t command, bool select, bool enter) {
  ctx.pendingCommand = command;
  ctx.nextPanel = ctx.current;
  ctx.selectOnEnter = select;
  ctx.enterOnEnter = enter;
  playSound(SND_ENTER);
  ctx.current = ctx.previous;
  m_animState = MENU_SWAP_OLD_GO_UP;
  m_panelAnim.setTarget(0);
}

// Swaps from the question back to the page that asked it, with no command and without calling
// onEnter. Does nothing when no page is suspended, so update can call it freely.
void eMenu::restoreSuspendedPanel(eMenuContext& ctx) {
  if (!ctx.suspended) return;
  ctx.previous = ctx.current;
  ctx.current = ctx.suspended;
  ctx.suspended = nullptr;
  switchPanel(ctx, 0, true, false);
}

void eMenu::activateSelected(eMenuContext& ctx) {
  ctx.previous = ctx.current;
  eMenuItem* row = ctx.current->getSelectedItem();
  // Command and kind are read before the activation, so whatever activateItem does to the row
  // cannot change what is sent or how the page is pushed.
  const int32_t rowCommand = row ? row->command : 0;
  const int32_t rowKind = row ? row->kind : eMenuItem::PLAIN;
  eMenuItemGroup* panel = ctx.current;
  const uint32_t code = ctx.current->activateItem(panel, m_listener);
  if (const char* name = menuCodeName(code)) printf("%s\n", name);
  switch (code) {
    case MENU_CHANGED:
    case MENU_CHANGED_SAVE:
      // Only these changes put the caller on the stack, where MENU_RETURN finds it. With a limit
      // of 4, the fifth nested push is fatal.
      if (code == MENU_CHANGED_SAVE || rowKind == eMenuItem::PUSHES_CALLER) {
        if (ctx.depth >= eMenuContext::MAX_CALL_DEPTH)
          eFatal("menu call stack overflow: more than %i panels. Increase eMenuContext::MAX_CALL_DEPTH.",
                 eMenuContext::MAX_CALL_DEPTH);
        ctx.saved[ctx.depth++] = ctx.previous;
        printf("   -- CALL menuPanel saved at #%i\n", ctx.depth);
      }
      ctx.current = panel;
      // Set for changes with and without a push, so the back button leads to the caller in both
      // cases.
      if (panel) panel->backGroup = ctx.previous;
      switchPanel(ctx, rowCommand, true, true);
      break;
    case MENU_ACCEPTED_NOT_CHANGED:
      playSound(SND_ENTER);
      sendCommand(rowCommand);
      break;
    case MENU_IN_PROGRESS:
      sendCommand(rowCommand);
      break;
    case MENU_IN_PROGRESS_NO_COMMAND:
      break;
    case MENU_RETURN:
    case MENU_RETURN_NO_COMMAND:
      // A return with nothing on the stack is ignored and its command is not sent. Otherwise the
      // caller is shown with its old row still selected, as select is false.
      if (ctx.depth == 0) break;
      --ctx.depth;
      ctx.current = ctx.saved[ctx.depth];
      ctx.saved[ctx.depth] = nullptr;
      printf("   -- RETURN menuPanel from #%i\n", ctx.depth);
      switchPanel(ctx, code == MENU_RETURN ? rowCommand : 0, false, true);
      break;
    default:
      // Any other code closes the menu; the row's command is sent after the closing animation.
      closeWithCommand(ctx, rowCommand);
      break;
  }
}

void eMenu::goBackOnePage() {
  if (eMenuContext* ctx = getActiveContext()) goBack(*ctx, 0);
}

void eMenu::goBack(eMenuContext& ctx, int32_t command) {
  eMenuItemGroup* cur = ctx.current;
  eMenuItemGroup* back = cur ? cur->getBackGroup() : nullptr;
  if (!back) return;
  // Keeps a CANCEL that is still held from going back a second time; update clears it once the
  // button is up.
  m_backLatch = 1;
  // An empty page without a parent stands for leaving the menu. The close is left to update, which
  // handles the pending flag.
  if (back->itemCount() == 0 && !back->getParent()) {
    cur->onLeave();
    m_closePending = 1;
    return;
  }
  cur->onBack();
  cur->selectionChanged(cur->selected, -1);
  // A command given by the caller wins over the page's own back command.
  if (command == 0) command = cur->getBackCommand();
  // Going back from a question answers it with the command of its first row, and the result is not
  // used. previous must be set before discardQuestion, which overwrites current.
  if (ctx.suspended) {
    if (cur->itemCount() > 0) ctx.suspended->answer(uint32_t(cur->item(0)->command) & ANSWER_CODE_MASK);
    ctx.previous = ctx.current;
    ctx.discardQuestion();
    switchPanel(ctx, command, true, false);
    return;
  }
  // Pops only if the top of the stack is the page being returned to; otherwise a later MENU_RETURN
  // would lead to a page already left.
  if (ctx.depth > 0 && ctx.saved[ctx.depth - 1] == back) {
    --ctx.depth;
    ctx.saved[ctx.depth] = nullptr;
    printf("   -- POP backPanel from #%i\n", ctx.depth);
  }
  ctx.previous = ctx.current;
  ctx.current = back;
  switchPanel(ctx, command, false, true);
}

void eMenu::stepAnimation(eMenuContext* ctx, float dt) {
  // The backdrop moves even without an active context, but the panel and the states below wait
  // until the current page allows animation.
  m_backdropAnim.step(dt);
  if (!ctx || !ctx->current || !ctx->current->allowsAnimation()) return;
  const bool arrived = m_panelAnim.step(dt);
  switch (m_animState) {
    case BG_DOWN_IN_PROGRESS:
      if (arrived && !m_backdropAnim.isMoving()) m_animState = ANIM_NONE;
      break;
    case BG_UP_IN_PROGRESS:
      if (!arrived || m_backdropAnim.isMoving()) break;
      m_animState = ANIM_NONE;
      // drawBackground faded the cursor out during the close, so full alpha is restored for the
      // next opening.
      setCursorFade(1);
      {
        // Cleared before it is sent, so the command goes out once even if the listener calls back
        // into the menu. It also reaches the listener before onMenuClosed does.
        const int32_t command = ctx->pendingCommand;
        ctx->pendingCommand = 0;
        sendCommand(command);
      }
      if (ctx->current) ctx->current->selectionChanged(ctx->current->selected, -1);
      notifyClosed();
      m_open = 0;
      ctx->discardQuestion();
      // The command may have changed which root is active, so the context is looked up again.
      m_activeContext = getActiveContext();
      break;
    case MENU_SWAP_OLD_GO_UP: {
      if (!arrived) break;
      // The order is fixed: the old page leaves, the command runs, then the new page is selected
      // and entered. The new page's callbacks thus see the effects of the command.
      ctx->current->onLeave();
      const int32_t command = ctx->pendingCommand;
      ctx->pendingCommand = 0;
      sendCommand(command);
      ctx->current = ctx->nextPanel;
      if (ctx->current) {
        // Not set when going back, so the page keeps the row that was selected when it was left.
        if (ctx->selectOnEnter) {
          ctx->current->selectFirst();
          ctx->current->selectionChanged(-1, ctx->current->selected);
        }
        if (ctx->enterOnEnter) ctx->current->onEnter();
      }
      ctx->nextPanel = nullptr;
      ctx->selectOnEnter = ctx->enterOnEnter = 0;
      m_animState = MENU_SWAP_NEW_GO_DOWN;
      m_panelAnim.setTarget(1);
      break;
    }
    case MENU_SWAP_NEW_GO_DOWN:
      if (arrived) {
        m_animState = ANIM_NONE;
        printf("eMenu: page shown\n");
      }
      break;
    default:
      break;
  }
}

void eMenu::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  const float dt = step;
  // Kept for drawBackground, which advances the door fade while drawing and gets no time step of
  // its own.
  m_lastDt = dt;
  if (m_shell) m_shell->updateOverlays(dt);

  eMenuContext* ctx = getActiveContext();
  if (ctx != m_activeContext) {
    eMenuContext* old = m_activeContext;
    m_activeContext = ctx;
    // On a change of context the old one notes whether the menu was open; the new one opens it,
    // leaves it, or starts a close by its own flags. The frame ends here, so a push meant for the
    // old page does not act on the new one. With no old context the frame goes on normally.
    if (old) {
      old->rememberedOpen = m_open;
      if (ctx && ctx->opened) {
        if (!m_open) {
          openContext(*ctx);
          backdropDown();
        }
        m_open = 1;
      } else if (ctx && !ctx->rememberedOpen) {
        backdropUp();
        printf(".setAnimModeBgUp\n");
      }
      updateChildren(anim, step, time, parentWorld, moved);
      return;
    }
  }
  if (!ctx) {
    updateChildren(anim, step, time, parentWorld, moved);
    return;
  }

  // Runs before the input, so a page that arrives in this frame can already take a push.
  stepAnimation(ctx, dt);

  bool ignoreAcceptForJump = false, ignoreCancelForThrow = false;
  if (m_open && ctx->current) {
    // While a question is shown, the page that asked it still gets the input and update calls.
    eMenuItemGroup* p = ctx->suspended ? ctx->suspended : ctx->current;
    int g = p->handleInput(dt);
    if (g == eMenuItemGroup::INPUT_GO_ON) {
      const eMenuResult r = p->update(dt);
      if (r.code == MENU_CLOSE) {
        ctx->previous = ctx->current;
        closeWithCommand(*ctx, r.command);
      } else {
        // The page's update can ask for going back or closing too: its command is read as another
        // input result.
        g = r.command;
      }
    }
    if (g == eMenuItemGroup::INPUT_GO_BACK) {
      goBack(*ctx, 0);
    } else if (g == eMenuItemGroup::INPUT_CLOSE) {
      m_closePending = 1;
      printf("forceBreak\n");
    }
    // Questions are attached or answered only at rest, as a swap in progress still uses previous
    // and nextPanel.
    if (m_animState == ANIM_NONE) {
      eMenuItemGroup* asking = ctx->suspended ? ctx->suspended : ctx->current;
      eMenuItemGroup* q = asking->getQuestion();
      if (q && !ctx->suspended) {
        // Buttons already held when the question appears are latched, so the push that raised it
        // cannot answer it as well.
        latchHeldAnswerActions(q);
        m_questionCancelLatch = isPadButtonDown(KF_CANCEL);
        printf("ATTACHING question\n");
        ctx->suspended = ctx->previous = ctx->current;
        ctx->current = q;
        switchPanel(*ctx, 0, true, true);
      } else if (q) {
        eMenuResult r;
        if (answerByShortcut(q, ctx->suspended, &r)) {
          // A shortcut made with JUMP or THROW must not count as accept or cancel further down in
          // the same frame.
          ignoreAcceptForJump = isPadButtonDown(KF_JUMP);
          ignoreCancelForThrow = isPadButtonDown(KF_THROW);
          if (r.code == MENU_GOTO_PANEL && r.panel) {
            ctx->previous = ctx->current;
            ctx->suspended = nullptr;
            ctx->current = r.panel;
            switchPanel(*ctx, r.command, true, true);
          } else if (r.code == MENU_CLOSE) {
            ctx->suspended = nullptr;
            ctx->previous = ctx->current;
            closeWithCommand(*ctx, r.command);
          } else {
            restoreSuspendedPanel(*ctx);
          }
        }
      } else {
        // The page has withdrawn its question, so the page itself is shown again.
        restoreSuspendedPanel(*ctx);
      }
    }
  } else if (!m_open && m_animState == ANIM_NONE) {
    restoreSuspendedPanel(*ctx);
  }

  // Menu time stands still without an active context and in the frame of a context change.
  m_time += dt;

  // START
  bool start = false;
  const bool startHeld = isPadButtonDown(KF_START);
  if (!ctx->suspended) {
    // A block lasts until START is seen released, so a button held since before the block cannot
    // open the menu. A shown question lifts it at once.
    if (m_startBlocked) {
      if (!startHeld) m_startBlocked = 0;
    } else {
      start = startHeld && !m_startLatch;
    }
  } else {
    m_startBlocked = 0;
  }
  m_startLatch = startHeld;
  // The latch is already set here, so a START pushed during an animation is lost and must be
  // pushed again.
  if (m_panelAnim.isMoving() || m_backdropAnim.isMoving()) start = false;
  if (start && m_open && ctx->current && !ctx->current->isClosable()) start = false;

  // Accept and back.
  bool accept = false, back = false;
  if (!currentCheatCode().isEntryHeld() && ctx->current) {
    accept = ctx->current->isAcceptPressed() && !ignoreAcceptForJump;
    back = !ctx->suspended && isPadButtonDown(KF_CANCEL) && !ignoreCancelForThrow;
    // Accept and back pushed together cancel each other.
    if (accept && back) accept = back = false;
  }
  // On an open page with somewhere to go back to, START acts as the back button. The latch is
  // cleared because a held CANCEL could otherwise swallow this push.
  if (m_open && start && ctx->current && ctx->current->getBackGroup()) {
    back = true;
    start = false;
    m_backLatch = 0;
  }
  // Accept is latched on every frame, back only when it acts. An accept pushed during an animation
  // is therefore spent, while a CANCEL still held when the animation ends takes effect then.
  const bool acceptEdge = accept && !m_acceptLatch;
  m_acceptLatch = accept;
  const bool acceptOn = acceptEdge && m_animState != BG_UP_IN_PROGRESS && !m_panelAnim.isMoving();
  const bool backEdge = back && !m_backLatch;
  if (!back) m_backLatch = 0;
  const bool backOn = backEdge && !m_panelAnim.isMoving() && !m_backdropAnim.isMoving();

  if (backOn && m_open && ctx->current && ctx->current->isClosable()) {
    playSound(SND_ENTER);
    m_backLatch = 1;
    if (ctx->current->getBackGroup())
      goBack(*ctx, 0);
    else
      m_closePending = 1;
  }

  if (start) {
    if (m_open) {
      ctx->previous = ctx->current;
      closeWithCommand(*ctx, 0);
    } else if (!m_closePending) {
      openContext(*ctx);
      backdropDown();
      m_open = 1;
      ctx->previous = ctx->current;
      ctx->current = ctx->root;
      ctx->root->selectFirst();
      playSound(SND_APPEAR);
      ctx->root->selectionChanged(-1, ctx->root->selected);
    }
  } else if (m_closePending) {
    m_closePending = 0;
    if (m_open) {
      ctx->previous = ctx->current;
      closeWithCommand(*ctx, 0);
    }
  }

  // Each path through update calls this exactly once, so child nodes such as the sound emitter
  // keep running while the menu is closed.
  updateChildren(anim, step, time, parentWorld, moved);

  if (!m_open || !ctx->current) return;
  eMenuItemGroup* cur = ctx->current;

  // Navigation: one move per push.
  if (cur->itemCount() > 0 && cur->allowsNavigation()) {
    // Stick and digital buttons add up, with up positive. m_repeat holds the last direction: at
    // 0.9 the selection moves up once and then waits until the value falls below 0.7, but a swing
    // straight to -0.9 moves down at once.
    const float v = getPadLeftY() + (isPadButtonDown(KF_DIG_UP) ? 1.0f : 0.0f) - (isPadButtonDown(KF_DIG_DOWN) ? 1.0f : 0.0f);
    eMenuItem* row = cur->getSelectedItem();
    // A row whose sub-panel is using the direction keys holds the selection until the panel allows
    // navigation again.
    const bool locked = row && row->subPanel && row->subPanel->canLockNavigation() && !row->subPanel->allowsNavigation();
    if (!locked) {
      if (std::fabs(v) < NAVIGATION_THRESHOLD) {
        m_repeat = 0;
      } else if (v > NAVIGATION_THRESHOLD && m_repeat != 1) {
        m_repeat = 1;
        if (cur->selectPrevious()) playScrollSound();
      } else if (v <= -NAVIGATION_THRESHOLD && m_repeat != -1) {
        if (cur->selectNext()) playScrollSound();
        m_repeat = -1;
      }
    }
  }

  // PUNCH goes to the parent panel.
  const bool punch = cur->isBackPressed();
  // Accept takes priority over PUNCH in the same frame. The latch permits one step to the parent
  // per push.
  if (!acceptOn && punch && !m_punchLatch && cur->getParent()) {
    ctx->previous = ctx->current;
    ctx->current = cur->getParent();
    switchPanel(*ctx, 0, true, true);
    m_punchLatch = 1;
  }
  if (!punch) m_punchLatch = 0;

  // A question takes CANCEL as its last answer (no, skip), and ACCEPT too while it shows no row to choose.
  const bool questionCancel = ctx->suspended && isPadButtonDown(KF_CANCEL) && !ignoreCancelForThrow;
  const bool questionCancelOn = questionCancel && !m_questionCancelLatch && !m_panelAnim.isMoving();
  m_questionCancelLatch = questionCancel;
  // Rows react only on a settled page; this also stops a push in the frame where PUNCH or back has
  // just started a swap.
  if ((!acceptOn && !questionCancelOn) || m_animState != ANIM_NONE) return;
  if (!ctx->suspended) {
    eMenuItem* row = cur->getSelectedItem();
    if (row && row->visible && row->enabled) activateSelected(*ctx);
    return;
  }
  eMenuItem* row = cur->getSelectedItem();
  // CANCEL, or ACCEPT on a question without a selectable row, gives the last row's answer even if
  // that row is hidden or disabled. A plain ACCEPT on a hidden or disabled row does nothing.
  if (questionCancelOn || !showsAChoice(*cur))
    row = cur->itemCount() > 0 ? cur->item(cur->itemCount() - 1) : nullptr;
  else if (row && (!row->visible || !row->enabled))
    row = nullptr;
  if (!row) return;
  playSound(SND_ENTER);
  // Copied because suspended is cleared below, while the asking page may still be the one to
  // return to.
  eMenuItemGroup* asking = ctx->suspended;
  const eMenuResult r = asking->answer(uint32_t(row->command) & ANSWER_CODE_MASK);
  ctx->previous = ctx->current;
  ctx->suspended = nullptr;
  if (r.code == MENU_GOTO_PANEL && r.panel) {
    ctx->current = r.panel;
    switchPanel(*ctx, r.command, true, true);
  } else if (r.code == MENU_CLOSE) {
    closeWithCommand(*ctx, r.command);
  } else {
    // Any other result returns to the asking page, with its first row selected and onEnter not
    // called.
    ctx->current = asking;
    switchPanel(*ctx, r.command, true, false);
  }
}

void eMenu::innerDraw(eDrawContext& ctx) {
  eMenuContext* active = m_activeContext;
  if (!m_open || !active || !active->current) return;
  eMenuItemGroup* first = active->current;
  while (first->prevInChain) first = first->prevInChain;
  // With only the font in the list there is no backdrop to draw, but the pages still appear.
  if (m_textures.count() > 1) drawBackground(*active, m_lastDt);
  eFont* font = builtInFont.get();
  for (eMenuItemGroup* g = first; g; g = g->nextInChain) {
    if (g->needsLayout) {
      g->layout(font);
      // A negative request means centred: a page 200 wide on a screen 640 wide gets x = 220 - 4 =
      // 216.
      if (g->requestedX < 0) g->x = (virtualScreenWidth() - g->width) / 2 - 4;
      if (g->requestedY < 0) g->y = (virtualScreenHeight() - g->height) / 2 - 4;
    }
    g->draw(ctx, font, m_panelAnim.value(), 1);
    g->drawOverlay(ctx, font, m_menuBlend);
  }
  if (m_shell) m_shell->drawOverlays(ctx);
}

void eMenu::drawBackground(eMenuContext& active, float dt) {
  eDrawContext& ctx = *eDrawContext::global();
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  const float b = m_backdropAnim.value(), a = m_menuBlend, panel = m_panelAnim.value();
  const bool closing = m_animState == BG_UP_IN_PROGRESS;
  // The cursor fades four times as fast as the panel: it is gone when the panel value has dropped
  // to 0.75.
  if (closing) setCursorFade(std::max(0.0f, 1 - 4 * (1 - panel)));
  // Once the page is gone, a door replaces the backdrop: above 0.7 it is closed on black, from
  // there down to 0.4 open on black, and below that it grows without the black cover.
  if (closing && panel <= 0) {
    effectsVolume = 0;
    m_doorFade = std::clamp(m_doorFade - dt * DOOR_FADE_PER_FRAME, 0.0f, 1.0f);
    if (m_doorFade > DOOR_COVERS) {
      ctx.setMaterial(nullptr, 0);
      drawTintedQuad2D(0, 0, w, h, &BLACK.r, 1);
      const bool shut = m_doorFade > DOOR_CLOSED_ABOVE;
      const float size = shut ? DOOR_CLOSED_SIZE : DOOR_OPEN_SIZE;
      quad(ctx, texture(shut ? TEX_DOOR_CLOSED : TEX_DOOR_OPEN), (w - size) / 2, (h - size) / 2, size, size, 1);
    } else {
      // Starts at 0.7 * 256 = 179.2, the size of the open door, so the picture does not jump, and
      // ends at 8.7 * 256 = 2227.2. With a positive command pending it stays opaque to the end
      // instead of fading out.
      const float size = ((1 - m_doorFade / DOOR_COVERS) * 8 + 0.7f) * 256;
      const float alpha = active.pendingCommand > 0 ? 1 : std::min(1.0f, m_doorFade / DOOR_FADES_BELOW);
      quad(ctx, texture(TEX_DOOR_OPEN), (w - size) / 2, (h - size) / 2, size, size, alpha);
    }
    return;
  }
  ctx.setMaterial(nullptr, 0);
  // Opening follows the square of the backdrop value, so the dimming starts slowly: half way it is
  // 0.125 at full blend. Closing follows the panel, so the dimming is gone when the door phase
  // begins.
  const float tint = closing ? 0.5f * panel * a : 0.5f * b * (b * a);
  drawTintedQuad2D(0, 0, w, h, &BLACK.r, tint);
  quad(ctx, texture(TEX_MENU_BG), 0, -BACKDROP_OVERHANG, w, h + 2 * BACKDROP_OVERHANG, m_fadeWithAlpha ? a : 1);
  // The side strips start 100 units outside their places and slide in as the backdrop value rises
  // to 1.
  const float slide = STRIP_SLIDE * (1 - b);
  const float left = m_columnLeft, right = m_columnLeft + m_columnWidth;
  quad(ctx, texture(TEX_VERTICAL_BAR), left - STRIP_WIDTH / 2 - slide, 0, STRIP_WIDTH, h, 1);
  quad(ctx, texture(TEX_VERTICAL_BAR), right - STRIP_WIDTH / 2 + slide, 0, STRIP_WIDTH, h, 1);
  const float repeats = m_columnWidth / BORDER_REPEAT;
  quad(ctx, texture(TEX_BACKGROUND_BORDER_W), left, 0, m_columnWidth, BORDER_HEIGHT, 1, 0, 0, repeats, 1);
  quad(ctx, texture(TEX_BACKGROUND_BORDER_W), left, h - BORDER_HEIGHT, m_columnWidth, BORDER_HEIGHT, 1, 0, 0, repeats, 1);
  quad(ctx, texture(TEX_CORNER_2), left, 0, CORNER_SIZE, CORNER_SIZE, 1);
  quad(ctx, texture(TEX_CORNER_2), right - CORNER_SIZE, 0, CORNER_SIZE, CORNER_SIZE, 1, 1, 0, 0, 1);
  quad(ctx, texture(TEX_CORNER_2), left, h - CORNER_SIZE, CORNER_SIZE, CORNER_SIZE, 1, 0, 1, 1, 0);
  quad(ctx, texture(TEX_CORNER_2), right - CORNER_SIZE, h - CORNER_SIZE, CORNER_SIZE, CORNER_SIZE, 1, 1, 1, 0, 0);
}

void eMenu::drawFrame(float x, float y, float w, float h, float alpha) {
  // Only the font is loaded, so there is nothing to build a frame from.
  if (m_textures.count() < 2) return;
  eDrawContext& ctx = *eDrawContext::global();
  quad(ctx, texture(TEX_MENU_BG), x, y, w, h, alpha);
  // Strips are centred on the edges and corners on the corner points, so the frame reaches beyond
  // the given rectangle: 4 units at the edges and 16 at the corners.
  quad(ctx, texture(TEX_BACKGROUND_BORDER_W), x, y - FRAME_STRIP / 2, w, FRAME_STRIP, alpha, 0, 0, w / FRAME_REPEAT, 1);
  quad(ctx, texture(TEX_BACKGROUND_BORDER_W), x, y + h - FRAME_STRIP / 2, w, FRAME_STRIP, alpha, 0, 0,
       w / FRAME_REPEAT, 1);
  quad(ctx, texture(TEX_VERTICAL_BAR), x - FRAME_STRIP / 2, y, FRAME_STRIP, h, alpha);
  quad(ctx, texture(TEX_VERTICAL_BAR), x + w - FRAME_STRIP / 2, y, FRAME_STRIP, h, alpha);
  const float c = FRAME_CORNER / 2;
  quad(ctx, texture(TEX_CORNER), x - c, y - c, FRAME_CORNER, FRAME_CORNER, alpha);
  quad(ctx, texture(TEX_CORNER), x + w - c, y - c, FRAME_CORNER, FRAME_CORNER, alpha, 1, 0, 0, 1);
  quad(ctx, texture(TEX_CORNER), x - c, y + h - c, FRAME_CORNER, FRAME_CORNER, alpha, 0, 1, 1, 0);
  quad(ctx, texture(TEX_CORNER), x + w - c, y + h - c, FRAME_CORNER, FRAME_CORNER, alpha, 1, 1, 0, 0);
}
