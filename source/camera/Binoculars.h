#pragma once
// eBinoculars: a binoculars view for an actor: an animated 2D overlay in the scene's orthographic overlay that
// opens by playing forwards and closes by playing backwards, while the owner is hidden. With more than one
// player the owner's model is wrapped in an eInvisibilitySwitch that hides it per player.
#include "core/lang/String.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Gadget.h"

class ePivot;

class eInvisibilitySwitch : public eGroup {
  E_DECLARE_CLASS(eInvisibilitySwitch)
 public:
  static constexpr uint8_t NO_PLAYER = 255;
  eInvisibilitySwitch() = default;
  eInvisibilitySwitch(const eInvisibilitySwitch* source, Cloner& cloner) : eGroup(source, cloner) {}
  eObject* clone(Cloner& cloner) override { return new eInvisibilitySwitch(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  // Without a network game: visible; in one, also in the views of the other players.
  bool countsAsVisible() const;

  bool visible = true;
  uint8_t player = NO_PLAYER;
};

class eBinoculars : public Gadget {
  E_DECLARE_CLASS(eBinoculars)
 public:
  static constexpr const char* SWITCH_NAME = "binoculars - switch";
  static constexpr const char* OWNER_SWITCH_NAME = "#isw";

  eBinoculars();
  ~eBinoculars() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void hideOwner();
  void showOwner();
  void openView();
  void closeView();
  void disableView();
  bool isViewShown() const;

  ePivot* view() const { return m_view.get(); }
  eInvisibilitySwitch* ownerSwitch() const { return m_ownerSwitch; }
  static int liveCount() { return s_liveCount; }

  eString m_name{"binoculars"};

 private:
  eRefPtr<ePivot> m_view;
  eInvisibilitySwitch* m_ownerSwitch = nullptr;  // not counted: a child of the owner

  static inline int s_liveCount = 0;
};

// Every geometry of the subtree draws both faces of its material.
void makeMaterialsTwoSided(eNode* node);
