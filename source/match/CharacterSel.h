#pragma once
// eCharacterSel: the choice of avatar when a networked level starts. Two portrait panels slide in over a veil, the
// view stays on the level's ranking camera, the pad picks avatar 0 or 1 and the server answers "/setAvatarPassed"
// or "/setAvatarFailed". Its first part, eRankingView, decides whether the selection runs and holds the camera and
// the level's 2D overlay switch.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/material/Material.h"
#include "net/matchHooks.h"

class eCamera;
class eDrawContext;
class eNode;

// The first eCamera of that name in the current scene; warns and answers null when there is none.
eCamera* findCameraByName(const char* name);

class eRankingView {
 public:
  static constexpr const char* RANKING_CAMERA = "camera_ranking";
  static constexpr const char* OVERLAY_NODE = "OrthoNode";

  virtual ~eRankingView() = default;
  void init(bool sendModel);
  eNode* update();

  bool enabled = false;
  bool selecting = false;
  bool waiting = false;
  bool sendModel = false;
  eCamera* rankingCamera = nullptr;  // not counted
  eNode* overlay = nullptr;          // not counted

 protected:
  virtual void startSlideIn() = 0;
  virtual void highlightLocalPlayer() = 0;
};

class eCharacterSel : public eRankingView {
 public:
  static constexpr int AVATAR_ACTIONS[2] = {7, 8};
  static constexpr float SLIDE_TIME = 15;
  static constexpr float PANEL_DELAY = 3;
  static constexpr float FRAME_DELAY = 6;
  static constexpr float PANEL_SIZE = 190;
  static constexpr float PANEL_OFFSET_X = 120;
  static constexpr float PANEL_GAP = 10;
  static constexpr float ICON_SIZE = 45;
  static constexpr float ICON_OFFSET = 135;
  static constexpr uint8_t NO_SLOT = 255;
  static constexpr const char* PICTURE_FOLDER = "menu/uiMP/CharacterSel/";
  static constexpr const char* CHAIN_PICTURE = "menu/uiMP/chain.tga";
  static constexpr const char* TAKEN_PICTURE = "characterSel";
  static constexpr const char* BUTTON_ICONS[4] = {"B_cross", "B_circle", "B_square", "B_triangle"};
  static constexpr const char* PASSED = "/setAvatarPassed";
  static constexpr const char* FAILED = "/setAvatarFailed";

  eCharacterSel();
  ~eCharacterSel() override;

  void loadResources();
  void clearResources();
  void updateInput();
  void draw(eDrawContext& ctx);
  void requestAvatar(int index);
  bool dispatchCommand(int playerIndex, const char* command, const char* rest);
  void highlightLocalPlayer() override;
  void hideOverlay();
  void reselect();
  void startSlideIn() override;
  void startSlideOut();
  void updateSlide();
  float slideFactor(float start) const;

  int32_t slideDirection() const { return m_direction; }
  int portraitCount() const { return m_portraits.count(); }
  // The picture panel i shows: the hero's portrait, or the taken picture while a player holds that slot.
  eMaterial* panelPicture(int i) const;

 private:
  static eRefPtr<eMaterial> loadPortrait(const char* name);
  void drawPanel(eDrawContext& ctx, int i, float x, float y);

  eRefPtr<eMaterial> m_takenPicture;
  eRefPtr<eMaterial> m_chainPicture;
  eRefPtr<eMaterial> m_veil;
  eArray<eRefPtr<eMaterial>> m_portraits;
  eArray<eRefPtr<eMaterial>> m_buttonIcons;
  int32_t m_direction = 0;
  float m_frameStart = 0;
  float m_panelStart[2] = {};
  float m_frameFactor = 0;
  float m_panelFactor[2] = {};
};

