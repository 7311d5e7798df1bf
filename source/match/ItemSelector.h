#pragma once
// eItemSelector: the power-up panel of a multiplayer hero: a row of weapon icons with the selected one in colour,
// a gauge on each icon, an indicator and a count text in the level's 2D overlay. While it belongs to this machine's
// player it owns the pad's weapon buttons: it cycles the selected weapon and forwards the use button.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"
#include "engine/input/Pad.h"
#include "engine/script/runtime/Gadget.h"

class eEnvironment;
class eNode;
class eItemSelector;
class ePowerUpManagerMP;
class eTextField;
class eTransform;
class eTriMesh;

// The gauge of a weapon icon: the coloured quad covers the fraction fill of the grayed one from its lower edge.
class eWeaponIconModifier : public eModifier {
 public:
  void apply(eGeoSet* set, eDrawContext&) override { reshape(set); }
  // Lays the quad's four vertices and texture coordinates out for the fill.
  void reshape(eGeoSet* set);
  float fill = 1;
  float width = 64;
  float height = 64;
};

struct ePanelItemIcons {
  eRefPtr<eTriMesh> icon;
  eRefPtr<eTriMesh> grayedIcon;
  eRefPtr<eWeaponIconModifier> fillModifier;
  int32_t weapon = 0;
};

struct ePanelItem {
  static constexpr int DIRECTIONS = 5;
  static constexpr int CENTRE = 2;
  ~ePanelItem();
  // step: the scene's step in ticks.
  void animate(float step);

  eItemSelector* owner = nullptr;
  ePanelItem* children[DIRECTIONS] = {};  // owned
  eRefPtr<eTransform> node;
  ePanelItemIcons* icons = nullptr;  // owned
  ePoint3 start{0, 0, 0};
  ePoint3 target{0, 0, 0};
  float time = 0;
  float targetAlpha = 1;
};

class eItemSelector : public Gadget, public eInputFilter {
  E_DECLARE_CLASS(eItemSelector)
 public:
  static constexpr int MAX_WEAPONS = 20;
  static constexpr int SLOTS = 20;
  static constexpr int ICON_SQUARE = 20, ICON_TRIANGLE = 21, ICON_CROSS = 22, ICON_CIRCLE = 23;
  static constexpr int CAMERA_WEAPON = 5;
  static constexpr int DYNAMITE_WEAPON = 12;
  static constexpr uint32_t SELECT_BIT = 1, L1_BIT = 2, SELECT_ACTION_BIT = 4, START_BIT = 8, R1_BIT = 16;
  static constexpr float HOLD_TICKS = 10;
  static constexpr float MOVE_PERIOD = 6.2831855f;
  static constexpr float FRAME_SCALE = 1.2f;
  static constexpr float INDICATOR_SIZE = 16;
  static constexpr float COUNT_SCALE = 0.9f;
  static constexpr float COUNT_CHAR_SCALE = 0.45f;
  static constexpr int COUNT_CHARS = 10;
  static constexpr float INDICATOR_OFFSET_X = 17, INDICATOR_OFFSET_Y = 48;
  static constexpr const char* ICON_FOLDER = "misc//powerPanel//";

  eItemSelector();
  ~eItemSelector() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }
  void filter(ePadValues& pad) override;

  void refreshCounts();
  void setCurrentWeapon(int weapon);
  void selectLastAvailable();
  void selectNextAvailable();
  void setVisible(bool on);
  void layout();
  void updateCountText();
  void onButtonDown(uint32_t bits);
  void onButtonUp(uint32_t bits);
  void chooseItem(ePanelItem* item);
  // The Dynamite's item stays in the row while a thrown Dynamite waits.
  bool dynamiteCase() const;
  // The count text of an ammunition count against a gauge: the infinity sign for unlimited, else a percentage.
  static void formatCount(uint8_t ammo, int gauge, char16_t (&out)[COUNT_CHARS + 1]);
  // The count text's characters, as drawn.
  const char16_t* countText() const { return m_countChars; }
  ePanelItem* weaponItem(int w) const { return w >= 0 && w < MAX_WEAPONS ? m_weaponItems[w] : nullptr; }
  int slotWeapon(int s) const { return s >= 0 && s < SLOTS ? m_slotMap[s] : -1; }
  int currentSlot() const { return m_currentSlot; }
  int currentWeapon() const { return slotWeapon(m_currentSlot); }
  bool isActive() const { return m_active != 0; }
  ePanelItem* currentItem() const { return m_currentItem; }
  int indicatorEnabled() const;

  float iconSize = 48;
  float rootPosX = 300, rootPosY = 380;
  float currentItemPosX = 290, currentItemPosY = 365;
  float currentItemSize = 60;
  float countTextPosX = 17, countTextPosY = 64;
  ePowerUpManagerMP* manager = nullptr;  // not counted: a gadget property
  bool useChariotSettings = false;

 private:
  void buildTree(eEnvironment* environment);
  ePanelItem* addGroup(int direction, int buttonIcon);
  ePanelItem* addItem(ePanelItem* parent, int weapon, int slot, int direction);
  void spreadRow(ePanelItem* group);
  void createCountText(eNode* parent);
  bool hasAmmo(int weapon) const;
  bool isAvailable(int weapon) const;
  void selectWeaponOfSlot(int slot);
  void trackButton(ePadValues& pad, int action, uint32_t bit);
  void swallowButton(ePadValues& pad, int action, uint32_t bit);
  void closeMenu();
  void sendToOwner(const char* message);
  eString iconFile(int weapon) const;

  ePanelItem m_root;
  eRefPtr<eTransform> m_countGroup;
  ePanelItem* m_currentItem = nullptr;  // not counted
  eRefPtr<eTextField> m_countText;
  char16_t m_countChars[COUNT_CHARS + 1] = {};
  eRefPtr<eTriMesh> m_indicator;
  eRefPtr<eTransform> m_indicatorGroup;
  int32_t m_slotMap[SLOTS];
  int32_t m_currentSlot = -1;
  ePanelItem* m_weaponItems[MAX_WEAPONS] = {};  // not counted
  int32_t m_chosenDirection = 0;
  uint32_t m_heldButtons = 0;
  int32_t m_menuLevel = -1;
  int32_t m_laidOutLevel = 0;
  float m_holdTimer = 0;
  uint8_t m_active = 0;
  uint32_t m_downMask = 0;
  uint32_t m_ownedMask = 0;
};
