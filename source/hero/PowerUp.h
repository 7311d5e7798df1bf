#pragma once
// ePowerUp: a pickup; a hero that touches it offers it to its power-up manager, and once eaten the pickup raises
// "eaten" in its own script.
#include "engine/script/runtime/Gadget.h"
#include "net/splitscreen/theMPGame.h"

class ePowerUpManager;

class ePowerUp : public Gadget {
  E_DECLARE_CLASS(ePowerUp)
 public:
  static constexpr int MAX_HEROES = eMPGame::MAX_LOCAL_PLAYERS;
  static constexpr uint8_t NO_COLLIDE_OTHERS = 0xd0;
  static constexpr uint8_t NO_COLLIDE_WITH_OTHERS = 0x50;
  // The network game type whose pickups with a cost start disabled.
  static constexpr int COST_GAME_TYPE = 4;
  // The player slot that "denyEatToGurdan" refuses.
  static constexpr int DENIED_SLOT = 1;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;

  static int onTouch(eObject* receiver, eMsg* msg);
  static int onForceEat(eObject* receiver, eMsg* msg);
  // Offers the pickup to the manager of a player slot; raises "eaten" when it is taken.
  bool offerTo(int slot);
  ePowerUpManager* manager(int slot) const { return slot >= 0 && slot < MAX_HEROES ? managers[slot] : nullptr; }

  int32_t type = -1;
  int32_t incrementCount = 1;
  ePowerUpManager* managers[MAX_HEROES] = {};  // not counted: gadgets of the heroes
  int32_t spare = 0;
  int32_t cost = 0;
  bool canCollideOthers = false;
  Actor* eatenBy = nullptr;  // not counted
  bool denyEatToGurdan = false;
};
