#pragma once
// eUIItemBase: the base of every HUD item: a root transform in a UI group of the UI manager that slides in from
// off screen, stays a while and slides out, icons of eaten power-ups that fly from the world to the item, and a
// pulse when one arrives. Also here: eAnimatedValue, the eased value of the menus and faders, and eDrawProxy,
// the node that hands its drawing to a target.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Gadget.h"

class eMaterial;
class eModifier;
class eTransform;
class eTriMesh;

// A value moving toward a target over a duration, eased linearly, in and out, or by a sine.
struct eAnimatedValue {
  enum Mode : int32_t { LINEAR = 0, EASE_IN_OUT = 1, SINE = 2 };

  float duration = 30;
  float target = 0;
  float current = 0;
  float output = 0;
  int32_t mode = EASE_IN_OUT;
  float easeIn = 1;
  float easeOut = 1;

  void setTarget(float t) { target = t; }
  void jumpTo(float v) { target = current = v; }
  void setDuration(float d);
  void setLinearMode() { mode = LINEAR; }
  void setSineMode() { mode = SINE; }
  void setEaseInOutMode(float in, float out) { mode = EASE_IN_OUT, easeIn = in, easeOut = out; }
  float ease(float x) const;
  // True when the target is reached.
  bool step(float dt);
};

class eOnScreenPowerup : public eRefCounter {
 public:
  ePoint3 start{0, 0, 0};
  float startScale = 0;
  eRefPtr<eNode> icon;
  bool flying = false;
  int32_t frame = 0;
};

class eDrawProxyTarget {
 public:
  virtual ~eDrawProxyTarget() = default;
  virtual void draw(eDrawContext& ctx) = 0;
  class eDrawProxy* proxy = nullptr;  // not counted
};

class eDrawProxy : public eNode {
  E_DECLARE_CLASS(eDrawProxy)
 public:
  eDrawProxy() = default;
  explicit eDrawProxy(eDrawProxyTarget* target);
  int cullTest(eDrawContext& ctx) override;
  void innerDraw(eDrawContext& ctx) override;
  eDrawProxyTarget* target() const { return m_target; }

 private:
  eDrawProxyTarget* m_target = nullptr;  // not counted
};

class eUIItemBase : public Gadget {
  E_DECLARE_CLASS(eUIItemBase)
 public:
  enum HideDirection : int32_t { HIDE_LEFT = 0, HIDE_RIGHT = 1, HIDE_TOP = 2, HIDE_BOTTOM = 3 };
  enum DisplayState : int32_t { HIDDEN = 0, SHOWN = 1, SLIDING_IN = 2, SLIDING_OUT = 3 };
  static constexpr int SLOTS = 2;
  static constexpr float FOREVER = 3.37e38f;
  static constexpr float LAUNCH_SCALE = 0.1f;
  static constexpr float TUNING_STICK = 0.85f;
  static constexpr float SCREEN_MARGIN = 0.95f;
  static constexpr const char* PANE_FOLDER = "menu\\UserInterface\\";

  eUIItemBase();
  ~eUIItemBase() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  virtual void onCountChanged(float count, float maxCount, int powerupType);
  virtual void show();
  virtual void hide();
  virtual void forceHide();
  virtual void tick(float dt);
  virtual eTransform* getRoot() const { return m_root.get(); }
  virtual void showOnScreenPowerUp();
  virtual void launchOnScreenPowerUp(const eSRP& worldSRP, int powerupType);

  void loadFrontPane();
  static void initUIMesh(eTriMesh* mesh, eMaterial* material, bool noLighting, eModifier* modifier,
                         const eString& name);
  ePoint3 computeHiddenPosition(const ePoint3& p) const;

  int32_t state() const { return m_state; }
  float timer() const { return m_timer; }
  int32_t hideDirection() const { return m_hideDirection; }
  int32_t powerupType(int slot) const { return m_powerupType[slot]; }
  bool isActive() const { return m_root != nullptr; }
  bool isOnScreen() const { return m_state != HIDDEN; }
  const eArray<eRefPtr<eOnScreenPowerup>>& onScreenPowerups(int slot) const { return m_onScreenPowerups[slot]; }
  bool isGrowing() const { return m_growing; }
  bool isShrinking() const { return m_shrinking; }

  // The script-visible settings.
  eArray<eRefPtr<eOnScreenPowerup>> m_onScreenPowerups[SLOTS];
  int32_t m_maxNumOnScreenPowerups = 0;
  eString m_onScreenPowerUpName[SLOTS];
  bool m_dummyPowerUp = false;
  float m_maxGrowScl = 2;
  int32_t m_numFramesGrow = 3;
  int32_t m_numFramesShrink = 10;
  int32_t m_framesToFly = 40;
  float m_powerupRadius = 150;
  ePoint3 m_screenPos{100, 100, 0};
  int32_t m_powerupType[SLOTS] = {-1, -1};
  bool m_permanentlyVisible = false;
  float m_timeOnScreen = 120;
  int32_t m_hideDirectionProp = -1;
  float m_showTime = 20;
  bool m_positionTuning = false;
  float m_scale = 1;
  bool m_showOnDemand = true;
  bool m_useCommonGroup = false;
  eString m_frontPaneFileName;
  float m_frontPaneSize[2] = {128, 128};

 protected:
  void updateOnScreenPowerups();
  void setRootPosition(const ePoint3& p);
  float onScreenTime() const { return m_timeOnScreen == -1 ? FOREVER : m_timeOnScreen; }

  bool m_growing = false;
  bool m_shrinking = false;
  int32_t m_growFramesLeft = 0;
  int32_t m_shrinkFramesLeft = 0;
  float m_growStep = 0;
  float m_shrinkStep = 0;
  eRefPtr<eTransform> m_root;
  int32_t m_state = HIDDEN;
  float m_timer = 0;
  int32_t m_hideDirection = HIDE_TOP;
  eRefPtr<eNode> m_frontPane;
  bool m_finished[SLOTS] = {};
};
