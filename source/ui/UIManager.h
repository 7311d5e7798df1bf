#pragma once
// eUIManager: the program's "theUIManager": builds the HUD's groups under the level's 2D overlay (one per local
// player and a common one), keeps the registry of HUD items and the game's counted values (24 shared counters
// and 8 per player, each with a maximum), tells the items of changes, fires script messages at thresholds and
// switches which player's HUD is shown. Also here: the faders of up to five overlay panels over a dimmed screen.
#include <cstdint>

#include "core/lang/Array.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"
#include "ui/UIItemBase.h"

class eDrawContext;
class eGroup;
class eMaterial;
class eNode;
class eOrtho2D;

class eUIManagerMessageCallback : public eRefCounter {
 public:
  enum Kind : int { EMPTIED = 0, FILLED = 1, DECREASED = 2, INCREASED = 3, CHANGED = 4, KIND_COUNT = 5 };
  Actor* target = nullptr;  // not counted
  int32_t counterId = 0;
  int32_t kind = 0;
  eString message;
  bool fires(int oldCount, int newCount, int maximum) const;
};

class eUIManager : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eUIManager)
 public:
  static constexpr const char* GADGET_NAME = "theUIManager";
  static constexpr int MAX_NUM_POWERUPTYPES = 24;
  static constexpr int MAX_NUM_PER_CHARACTER_POWERUPTYPES = 8;
  static constexpr int MAX_COUNTER_ID = MAX_NUM_POWERUPTYPES + MAX_NUM_PER_CHARACTER_POWERUPTYPES - 1;
  static constexpr int MAX_PLAYERS = 4;
  static constexpr float DEFAULT_MAXIMUM = 100;
  static constexpr float HUD_SWITCH_TIME = 30;
  static constexpr int SHOWN_PLAYER_PERSISTENT_FLOAT = 5;
  static constexpr int NO_SHOWN_PLAYER = -2;

  struct ItemEntry {
    eUIItemBase* item;  // not counted: an item unregisters itself when it ends
    int32_t type0;
    int32_t type1;
  };

  eUIManager();
  ~eUIManager() override;
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  void registerItem(eUIItemBase* item);
  void unregisterItem(eUIItemBase* item);
  // The framework forgets the items of a level when it clears the level's data.
  void clearItems() { m_items.clear(); }
  int itemCount() const { return m_items.count(); }
  eGroup* getPlayerUIGroup(Actor* actor, bool common) const;
  int uiGroupCount() const { return m_uiGroups.count(); }
  eGroup* uiGroup(int i) const { return m_uiGroups[i].get(); }
  eNode* playerContainer() const { return m_playerContainer.get(); }
  eOrtho2D* ownOrtho() const { return m_ownOrtho.get(); }

  // Counter ids 0-31; an id outside them warns and reads 0 or changes nothing.
  float getCountFor(int id, Actor* actor) const;
  float getMaxCountFor(int id, Actor* actor) const;
  void setCountFor(int id, float value, Actor* actor);
  void setMaxCountFor(int id, float value, Actor* actor);
  void modifyCountFor(int id, float delta, Actor* actor);
  bool powerupEaten(Actor* actor, int type, float amount, const eSRP& worldSRP);
  void registerCallback(int id, int kind, const eString& message, eObject* target);

  void setSender(Actor* actor) { m_sender = actor; }
  Actor* sender() const { return m_sender; }
  int shownPlayer() const { return m_shownPlayer; }
  bool tutorialsOff() const { return m_tutorialsOff != 0; }
  void setTutorialsOff(bool on) { m_tutorialsOff = on; }

 private:
  float* countSlot(int id, Actor* actor, bool maximum) const;
  void storeCount(int id, float value, Actor* actor);
  bool notifyItems(int id, Actor* actor);

  int32_t m_shownPlayer = NO_SHOWN_PLAYER;
  eRefPtr<eGroup> m_2dRoot;
  eRefPtr<eOrtho2D> m_ownOrtho;
  eArray<eRefPtr<eGroup>> m_uiGroups;
  eArray<ItemEntry> m_items;
  eRefPtr<eNode> m_playerContainer;
  float m_counts[MAX_NUM_POWERUPTYPES] = {};
  float m_maxima[MAX_NUM_POWERUPTYPES] = {};
  float m_playerCounts[MAX_PLAYERS][MAX_NUM_PER_CHARACTER_POWERUPTYPES] = {};
  float m_playerMaxima[MAX_PLAYERS][MAX_NUM_PER_CHARACTER_POWERUPTYPES] = {};
  Actor* m_sender = nullptr;  // not counted
  float m_hudTimer = 0;
  uint8_t m_tutorialsOff = 0;
  eArray<eRefPtr<eUIManagerMessageCallback>> m_callbacks;
};

eUIManager& theUIManager();

// A panel that an overlay fader shows: the framework's menus and tutorial pages.
class eOverlayPanel {
 public:
  virtual ~eOverlayPanel() = default;
  virtual bool wantsToBeShown() = 0;
  virtual void draw(eDrawContext& ctx, float fade) = 0;
};

// Told when an overlay panel starts to show and when it has faded out, by the slot's bit.
class eOverlayOwner {
 public:
  virtual ~eOverlayOwner() = default;
  virtual void onOverlayShown(int bit) = 0;
  virtual void onOverlayHidden(int bit) = 0;
};

class eOverlayFaders {
 public:
  static constexpr int SLOTS = 5;
  static constexpr float FADE_DURATION = 10;
  static constexpr float DIM_ALPHA = 0.9f;
  enum State : int { HIDDEN = 0, FADING_IN = 1, SHOWN = 2, FADING_OUT = 3 };

  eOverlayFaders();
  void setOwner(eOverlayOwner* owner) { m_owner = owner; }
  void setOverlay(int slot, eOverlayPanel* panel);
  bool updateOverlays(float dt);
  // Every overlay on the screen fades out; a panel that still wants to be shown comes back once it is hidden.
  void hideAll();
  void drawOverlays(eDrawContext& ctx);
  bool isAnyOverlayShown() const;
  bool isAnyOverlayRequested() const;
  int state(int slot) const { return m_slots[slot].state; }
  float fade(int slot) const { return m_slots[slot].fade.output; }
  float dim() const { return m_dim.output; }
  void setDimMaterial(eMaterial* material) { m_dimMaterial = material; }

 private:
  struct Slot {
    eOverlayPanel* panel = nullptr;
    eAnimatedValue fade;
    int32_t state = HIDDEN;
  };
  bool runSlot(Slot& slot, int bit, float dt);

  eOverlayOwner* m_owner = nullptr;
  Slot m_slots[SLOTS];
  eAnimatedValue m_dim;
  eMaterial* m_dimMaterial = nullptr;
};

eOverlayFaders& theOverlayFaders();
