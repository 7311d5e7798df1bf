#pragma once
// ePowerUpManager: the hero's life: its energy (a counter of the UI manager), hurts with their death type and hit
// side, immortality with its blinking, the throw lock, the pickups it eats, "die" and the restart at "reincarnateMe",
// and the pushable objects the push physics may take.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class ePowerUp;
class ePushPhysics;

class ePowerUpManager : public Gadget {
  E_DECLARE_CLASS(ePowerUpManager)
 public:
  enum DeathType : int32_t {
    DEATH_ENEMY = 0,
    DEATH_NORMAL = 1,
    DEATH_HURTGROUND = 2,
    DEATH_LAVA = 3,
    DEATH_WATER = 4,
    DEATH_PRECIPICE = 5,
    DEATH_BEAR = 6,
    DEATH_SNOWBOARD = 7
  };
  static constexpr float DEFAULT_PERIOD_SHOW = 1.5f;
  static constexpr float DEFAULT_PERIOD_HIDE = 0.5f;
  static constexpr int DEFAULT_ENERGY_INDEX = 24;
  // The replicated call that eats a pickup.
  static constexpr int CALL_EAT = 1;
  // The debug key whose toggle makes every hero immortal.
  static constexpr int IMMORTAL_KEY = 'y';
  // With the debug overlay on, the energy text shows while this key's press count plus one is a multiple of the
  // period; while immortal, the immortality time shows below it.
  static constexpr int ENERGY_TEXT_KEY = 'X';
  static constexpr int ENERGY_TEXT_PERIOD = 3;
  static constexpr int ENERGY_TEXT_X = 10;
  static constexpr int ENERGY_TEXT_Y = 580;
  static constexpr int IMMORTAL_TEXT_Y = 565;
  static constexpr int32_t CHEAT_ENERGY = 100;

  ~ePowerUpManager() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;
  int replicatedCall(int id, eRefCounter* parameter) override;

  virtual bool answersNo() { return false; }
  // Adds the pickup to the hero's counter; true when the count was stored.
  virtual bool eat(ePowerUp* powerUp);
  virtual void hurt(int32_t amount, bool sendHurtEvent);
  // Called when the energy changes other than by a hurt.
  virtual void energyChanged() {}
  virtual void setEnergy(int32_t energy);
  virtual int namedHook(const char*) { return -1; }
  virtual void die();

  // The immortality timer, update's part: dt is the scene's last animation step.
  void tick(float dt);
  int32_t energy() const;
  // A per-hero energy counter exists only for a player's hero.
  bool hasEnergyCounter() const;
  void setImmortal(float seconds);
  bool isImmortal() const;
  void reincarnate();
  bool canPush() const;
  // The pushable ids: added once, removed by moving the last id into the place.
  void addPushableId(int32_t id);
  void removePushableId(int32_t id);
  const eArray<int32_t>& pushableIds() const { return m_pushableIds; }

  // The node that sent the latest hit, or null; dropped when that node ends.
  eNode* hitSender() const { return m_hitSender; }
  void dropHitSender(const eNode* node) {
    if (m_hitSender == node) m_hitSender = nullptr;
  }

  static int onDeathType(eObject* receiver, eMsg* msg);
  static int onDecreaseEnergyPosition(eObject* receiver, eMsg* msg);
  static int onDecreaseEnergy(eObject* receiver, eMsg* msg);
  static int onTakeEnergy(eObject* receiver, eMsg* msg);
  static int onGiveEnergy(eObject* receiver, eMsg* msg);
  static int onTransferMedals(eObject* receiver, eMsg* msg);
  static int onInvisibleMode(eObject* receiver, eMsg* msg);

  float initialEnergyCount = 100;
  bool energyDecreaseDisabled = false;
  bool sendHurtButDoNotDecreaseEnergy = false;
  bool immortal = false;
  float immortalDuration = 0;
  float immortalElapsed = 0;
  bool isStaticEnergy = false;
  int32_t deathType = DEATH_NORMAL;
  int32_t hitSide = 0;
  ePoint3 hitPosition{0, 0, 0};
  float throwLockTimer = 0;
  bool invisibleForEnemies = false;
  bool wasReincarnated = false;
  float periodShow = DEFAULT_PERIOD_SHOW;
  float periodHide = DEFAULT_PERIOD_HIDE;
  float blinkSwitchTime = 0;
  bool blinkFlag = false;
  bool unlimitedBoomerangs = false;
  bool enemyHurtDisabled = false;
  ePushPhysics* pushPhysics = nullptr;  // not counted: a sibling gadget
  int32_t energyIndex = DEFAULT_ENERGY_INDEX;

 protected:
  eNode* m_hitSender = nullptr;  // not counted
  eArray<int32_t> m_pushableIds;
};
