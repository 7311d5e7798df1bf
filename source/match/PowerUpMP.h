#pragma once
// ePowerUpManagerMP: the power-up manager of a multiplayer hero: twenty weapon slots with their ammunition, the
// selected weapon and its use from the pad, timed items (mushroom, fuel, chariot power-ups), frags with the
// attribution of kills, and the synchronisation of this state between the machines of a networked game.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/runtime/ReplicationClient.h"
#include "hero/PowerUpManager.h"
#include "net/NetMgr.h"

class eEggsFactory;
class eHistory;
class eItemSelector;
class eMultiEggsFactory;
class eMultiTargetThrower;
class ePadGadget;
class eSample;
class eSndEmiter;

// The index of the actor's first gadget of the class or a class derived from it; -1 when none or no actor.
int findGadgetIndexByType(const Actor* actor, const eTypeInfo* type);
// The index of the gadget in the actor's gadgets; -1 when absent or no actor.
int findGadgetIndex(const Actor* actor, const Gadget* gadget);
// This machine plays a networked game and is not its server.
bool isNetworkClient();
// This machine serves a networked game.
bool isNetworkServer();

class ePowerUpManagerMP : public ePowerUpManager, public eNetDataMutator, public eReplicationClient {
  E_DECLARE_CLASS(ePowerUpManagerMP)
 public:
  static constexpr int MAX_WEAPONS = 20;
  static constexpr int MAX_FACTORY_ITEMS = 11;
  static constexpr int FIRST_FACTORY_WEAPON = 9;
  static constexpr uint8_t UNLIMITED = 255;
  enum Weapon : int32_t {
    EMPTY = 0, BINOCULARS = 1, MAGNET = 2, MPGOAL = 3, FIRE_FLAMER = 4, CAMERA = 5, ELECTRICAL_CURRENT = 6,
    CHARIOT_WHEELS = 7, CHARIOT_SPEEDUP = 8
  };
  // Replicated calls of the gadget.
  static constexpr int CALL_FRAG_COUNT = 3;
  static constexpr int CALL_ENERGY = 4;
  static constexpr float FUEL_TICKS = 50;
  static constexpr float CHARIOT_TICKS = 30;
  static constexpr float MUSHROOM_TICKS = 450;
  static constexpr int INITIAL_WEAPON = 9;
  static constexpr int INITIAL_COINS = 20;
  static constexpr float MAX_HIT = 100;
  static constexpr int ANGRY_ENERGY_LIMIT = 30;
  static constexpr int16_t LOWEST_PARTNER_FRAGS = -998;
  static constexpr float EMITTER_INNER_RADIUS = 500, EMITTER_OUTER_RADIUS = 2000;
  static constexpr const char* SOUND_EMITTER = "SoundEmiter01";
  static constexpr const char* DYNAMITE = "Dynamite";
  static constexpr const char* SHAFT = "shaft";
  // The text that ends a match in every machine's vote.
  static constexpr const char* MATCH_FINISHED = "/finished";
  static constexpr int NO_SENDER = -1;

  ePowerUpManagerMP();
  ~ePowerUpManagerMP() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }
  int replicatedCall(int index, eRefCounter* parameter) override;
  void hurt(int32_t amount, bool sendHurtEvent) override;
  void energyChanged() override;
  void setEnergy(int32_t value) override;
  void die() override;

  int write(uint8_t* out) override;
  void read(const uint8_t* bytes, int count) override;
  void dump(FILE* stream, const uint8_t* bytes, int count) override;
  void apply(void* buffer, const uint8_t* received, int size) override;

  // step: ticks.
  void tickMP(float step);
  void selectWeapon(int index, bool silent);
  void useWeapon(bool pressed);
  void refreshPanel();
  void setLastAttacker(Actor* actor) { m_lastAttacker = actor; }
  Actor* lastAttacker() const { return m_lastAttacker; }
  bool isMagnetActive() const { return magnetActive; }
  void giveWeapon(const Gadget* gadget);
  void decreaseAmmo();
  void onAmmoDecreased();
  void onAmmoIncreased(int index);
  void detonateThrown();
  void resetAmmo();
  void resetChariotPowerUps();
  void setFragCount(int n);
  // Where this machine decides: a frag count at the match's frag limit ends the match.
  void endMatchAtFragLimit() const;
  void reincarnateMP();
  eString getWeaponName(int index) const;
  int findWeaponIndex(const Gadget* gadget) const;
  bool hasWeapon(const Gadget* gadget) const;
  bool isDynamite(int index) const;
  // The sub-factory of weapon index; null below the factory weapons or for an empty slot.
  eEggsFactory* subFactory(int index) const;
  void setPanel(eItemSelector* panel) { m_panel = panel; }
  eItemSelector* panel() const { return m_panel; }

  uint8_t ammo[MAX_WEAPONS] = {};
  int32_t gaugeSizes[MAX_WEAPONS] = {};
  eMultiEggsFactory* factory = nullptr;  // not counted: a gadget property
  int16_t fragCount = 0;
  bool hurtGivesWeapons = false;
  int32_t giveCount = 0;
  int32_t playerIndex = -1;
  uint8_t canChangeWeapon = 1;
  // The level's "zovudUdador" switch of misc.ini, read at begin.
  bool zovudUdador = false;
  int32_t factoryItemCount = 0;
  int32_t cursor = 0;
  uint32_t spareNetData = 0;
  ePoint3 throwVector{4, 4, 40};
  int32_t coinsToThrow = INITIAL_COINS;
  bool magnetActive = false;
  bool fireFlamerActive = false;
  int32_t gadgetIndex = -1;
  float quadMultiplier = 3;
  float mushroomTimer = 0;
  float flamerFuelTimer = 0;
  float magnetFuelTimer = 0;
  uint8_t electricityBusy = 0;
  eString backIconRootName = "*/+item";
  eMultiTargetThrower* coinThrower = nullptr;  // not counted: a gadget property
  eSample* selectionSounds[MAX_WEAPONS] = {};
  eSndEmiter* soundEmitter = nullptr;  // not counted: the owner's node
  int32_t initialWeapon = INITIAL_WEAPON;
  int32_t initialCount = 0;
  int32_t lastNetworkWeapon = INITIAL_WEAPON;
  float powerArrowCountdown = 0;
  uint8_t thrownOnThisPress = 1;
  bool angryModeEnabled = false;
  uint8_t chariotWheelsActive = 0;
  float chariotWheelsTimer = 0;
  uint8_t chariotSpeedupActive = 0;
  float chariotSpeedupTimer = 0;

 private:
  static int onThrowOutTheGoal(eObject* receiver, eMsg* msg);
  static int onTouch(eObject* receiver, eMsg* msg);
  void sendToOwner(const char* event);
  void loadWeaponSounds();
  void sendEnergy();
  void tickChariot(uint8_t& active, float& timer, int weapon, const char* inactivated, float step);

  Actor* m_lastAttacker = nullptr;  // not counted
  // Respawns so far: a hero whose "die" handler respawns it at once has full energy again when the hurt ends.
  uint32_t m_respawns = 0;
  // A hero killed inside its own movement step would be put back where it died when the step ends: it goes to its
  // start point in the manager's next update.
  bool m_startPointPending = false;
  eRefPtr<ePadGadget> m_pad;
  eHistory* m_history = nullptr;     // not counted: a sibling gadget
  eItemSelector* m_panel = nullptr;  // not counted: set by the panel at its begin
};
