#pragma once
// eMenu: the one menu node. Four menu contexts, each with a root page and a call stack of pages; the open, close
// and page-swap animations and the backdrop; the menu sounds and textures; and the per-frame input that turns
// pad actions into navigation, activation, going back and the answers to questions.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "engine/scene/Group.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/MenuItem.h"

class eCursor;
class eMaterial;
class eSample;
class eSndEmiterAmb;

// How the menu reports to the application.
class eMenuListener {
 public:
  virtual ~eMenuListener() = default;
  virtual void onMenuOpened(int how) = 0;
  virtual void onMenuClosed(int how) = 0;
  virtual void postCommand(int32_t command) = 0;
};

// What the menu node uses of the game shell above it (the UI manager's overlay panels); the application installs
// one. Without one these do nothing.
class eMenuShell {
 public:
  virtual ~eMenuShell() = default;
  virtual void updateOverlays(float /*dt*/) {}
  virtual void drawOverlays(eDrawContext&) {}
};

// A value that moves linearly toward its target by dt / duration per step; eased output.
class eValueAnimator {
 public:
  explicit eValueAnimator(float duration) : m_duration(duration) {}
  // d <= 0 jumps to the target.
  void setDuration(float d);
  void setTarget(float v);
  void jumpTo(float v) { m_value = m_target = v; }
  // True once the value has arrived.
  bool step(float dt);
  bool isMoving() const { return m_value != m_target; }
  float value() const;
  float target() const { return m_target; }

 private:
  float m_duration;
  float m_value = 0;
  float m_target = 0;
};

struct eMenuContext {
  // The call stack holds this many pages; a deeper push is fatal.
  static constexpr int MAX_CALL_DEPTH = 4;

  void discardQuestion();

  eMenuItemGroup* root = nullptr;
  eMenuItemGroup* previous = nullptr;
  eMenuItemGroup* current = nullptr;
  uint8_t opened = 0;
  uint8_t rememberedOpen = 0;
  eMenuItemGroup* suspended = nullptr;
  int32_t depth = 0;
  eMenuItemGroup* saved[MAX_CALL_DEPTH] = {};
  int32_t pendingCommand = 0;
  eMenuItemGroup* nextPanel = nullptr;
  uint8_t selectOnEnter = 0;
  uint8_t enterOnEnter = 0;
};

class eMenu : public eGroup, public eCheatCode::SoundServer {
  E_DECLARE_CLASS(eMenu)
 public:
  static constexpr int CONTEXT_COUNT = 4;
  enum AnimState : int { ANIM_NONE, BG_DOWN_IN_PROGRESS, BG_UP_IN_PROGRESS, MENU_SWAP_OLD_GO_UP, MENU_SWAP_NEW_GO_DOWN };
  enum SampleIndex : int { SND_SELECT, SND_SCROLL, SND_ENTER, SND_APPEAR, SND_CHEAT, SND_CANT_ENTER, SAMPLE_COUNT };
  // Indices of the texture list.
  enum Texture : int {
    TEX_FONT = 0, TEX_SELECT_BAR, TEX_SEPARATION_BAR, TEX_SEPARATION_BAR_V, TEX_GRADIENT, TEX_LEVEL_BAR, TEX_BORDER_W,
    TEX_BORDER_H, TEX_CORNER, TEX_BAR_ORANGE, TEX_OPTIONS_FRAME, TEX_BAR_BLACK, TEX_OPTIONS_GLASS, TEX_SCROLL_BORDER,
    TEX_SCROLL_CHAPTERS, TEX_LINE, TEX_VERTICAL_BAR, TEX_BACKGROUND_BORDER_W, TEX_CORNER_2, TEX_LEGEND_BG, TEX_MENU_BG,
    TEX_DOOR_CLOSED, TEX_DOOR_OPEN, TEXTURE_COUNT
  };
  static const char* const SAMPLE_NAMES[SAMPLE_COUNT];
  static const char* const TEXTURE_NAMES[TEXTURE_COUNT];
  static constexpr float PANEL_DURATION = 15;
  static constexpr float BACKDROP_IN_DURATION = 10;
  static constexpr float BACKDROP_OUT_DURATION = 50;
  static constexpr float NAVIGATION_THRESHOLD = 0.7f;
  static constexpr float CANT_ENTER_INTERVAL = 14;
  static constexpr const char* CURSOR_NAME = "menuCursor";
  static constexpr const char* CURSOR_PICTURE = "comics.tga";
  static constexpr float CURSOR_SIZE = 64;

  eMenu() : eMenu(nullptr, true) {}
  eMenu(eMenuListener* listener, bool loadResources);
  ~eMenu() override;

  // The menu that exists now, or null.
  static eMenu* current() { return s_current; }

  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
  int cullTest(eDrawContext& ctx) override;
  void restart(eAnimate* anim) override;
  void updateDrawPassFlags() override;

  void setContextRoot(int index, eMenuItemGroup* panel, bool opened, bool rememberedOpen);
  void setMenuOpen(bool open, bool fadeWithAlpha);
  eMenuContext* getActiveContext();
  eMenuContext& context(int i) { return m_contexts[i]; }
  void sendCommand(int32_t command);
  void playSound(eSample* sample);
  void playSound(SampleIndex index) { playSound(m_samples[index]); }
  void playScrollSound() { playSound(SND_SCROLL); }
  void playCantEnterSound();
  void playCheatSound() override;
  void resetAnimators();
  // The active context goes back one page, as the back button does.
  void goBackOnePage();
  void drawFrame(float x, float y, float w, float h, float alpha);

  bool isOpen() const { return m_open != 0; }
  int animState() const { return m_animState; }
  eMenuListener* listener() const { return m_listener; }
  void setListener(eMenuListener* listener) { m_listener = listener; }
  void setShell(eMenuShell* shell) { m_shell = shell; }
  eSndEmiterAmb* emitter() const { return m_emitter.get(); }
  // The pointer shown while the menu is open; none without the menu's resources.
  eCursor* cursor() const { return m_cursor.get(); }
  eSample* sample(SampleIndex index) const { return m_samples[index]; }
  int textureCount() const { return m_textures.count(); }
  eMaterial* texture(int index) const { return index < m_textures.count() ? m_textures[index].get() : nullptr; }
  float panelValue() const { return m_panelAnim.value(); }
  float selectionColumnLeft() const { return m_columnLeft; }
  float selectionColumnWidth() const { return m_columnWidth; }
  float menuTime() const { return m_time; }
  float cursorMoved() const;
  void setMenuBlend(float blend) { m_menuBlend = blend; }
  void setStartBlocked(bool on) { m_startBlocked = on; }
  bool isStartBlocked() const { return m_startBlocked != 0; }

 private:
  void openContext(eMenuContext& ctx);
  void closeWithCommand(eMenuContext& ctx, int32_t command);
  void switchPanel(eMenuContext& ctx, int32_t command, bool select, bool enter);
  void activateSelected(eMenuContext& ctx);
  void goBack(eMenuContext& ctx, int32_t command);
  void stepAnimation(eMenuContext* ctx, float dt);
  void restoreSuspendedPanel(eMenuContext& ctx);
  void backdropDown();
  void backdropUp();
  void notifyClosed();
  void drawBackground(eMenuContext& ctx, float dt);
  void loadResources();
  void setCursorFade(float fade);

  eMenuContext m_contexts[CONTEXT_COUNT];
  eMenuContext* m_activeContext = nullptr;
  uint8_t m_open = 0;
  eMenuListener* m_listener = nullptr;
  eMenuShell* m_shell = nullptr;
  eRefPtr<eSndEmiterAmb> m_emitter;
  eSample* m_samples[SAMPLE_COUNT] = {};
  eArray<eRefPtr<eMaterial>> m_textures;
  eRefPtr<eCursor> m_cursor;
  eValueAnimator m_panelAnim{PANEL_DURATION};
  eValueAnimator m_backdropAnim{BACKDROP_IN_DURATION};
  float m_doorFade = 0;
  int m_animState = ANIM_NONE;
  uint8_t m_fadeWithAlpha = 0;
  float m_columnLeft = 0;
  float m_columnWidth = 0;
  float m_spare = 0.7f;
  float m_time = 0;
  float m_lastCantEnter = -1000;
  uint8_t m_startLatch = 0;
  uint8_t m_acceptLatch = 0;
  uint8_t m_backLatch = 0;
  uint8_t m_punchLatch = 0;
  // CANCEL held on a question: its next push answers it.
  uint8_t m_questionCancelLatch = 0;
  int m_repeat = 0;
  float m_menuBlend = 1;
  uint8_t m_startBlocked = 0;
  uint8_t m_closePending = 0;
  float m_lastDt = 0;

  static inline eMenu* s_current = nullptr;
};
