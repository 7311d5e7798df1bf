#pragma once
// eGroupManager: the enemies' shared semaphores, attack counts and limits per player group, and each local
// player's place on the navigation meshes with the enemies bound to that player; eGroupCtrl: an enemy's handle on
// it.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class eGroupCtrl;
class eNaviMesh;

// The players the groups follow, as the split-screen game holds them; it fills the hooks in when it is made, and
// without it there are no players.
struct eGroupPlayerHooks {
  // How many player entries hold an actor, and the actor of entry i (null for an empty one).
  int32_t (*actorCount)() = nullptr;
  Actor* (*playerActor)(int32_t i) = nullptr;
  // True on a network client: the server places the players on the meshes.
  bool (*isNetworkClient)() = nullptr;
};
inline eGroupPlayerHooks groupPlayerHooks;

class eGroupManager : public Gadget {
  E_DECLARE_CLASS(eGroupManager)
 public:
  static constexpr const char* GADGET_NAME = "theGroupManager";
  static constexpr int32_t MAX_GROUPS = 4;
  static constexpr int32_t NO_GROUP = -1;
  // The semaphore that counts attackers.
  static constexpr const char* ATTACK_SEMAPHORE = "atak";
  static constexpr int32_t RAISED_ATTACK_LIMIT = 2;

  struct Semaphore {
    eString name;
    uint8_t states[MAX_GROUPS] = {};
  };
  struct PlayerGroup {
    eArray<eGroupCtrl*> members;
    eArray<Actor*> zones;
    const eNaviMesh* key = nullptr;  // compared as an identity
    int32_t tri = -1;
  };

  eGroupManager();

  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;

  void setSemaphore(const eString& name, int32_t group, bool state);
  bool getSemaphore(const eString& name, int32_t group) const;
  void updateAttackSemaphore(int32_t group);
  void limitAttackers(int32_t group);
  void setMaxAttackers(int32_t group, int32_t n) { attackLimits[group] = n < 0 ? 1 : n; }
  void restoreMaxAttackers(int32_t group) { attackLimits[group] = defaultAttackLimits[group]; }
  void addActor(Actor* actor);
  bool meGet(const Actor* actor, const char* state) const;
  bool anyGet(const char* state) const;
  void removeMember(int32_t group, eGroupCtrl* ctrl);

  void updatePlayersNaviPosition();
  void updatePlayersNaviPositionIfAuthority();
  void refreshPlayerZones(int32_t player);
  // An enemy's zone: the actor that spawned or threw it (its creator link); null for none.
  static const Actor* zoneOf(const eGroupCtrl* ctrl);
  // Whether the zone actor's box (its extent about its position, in its frame) holds the point; an actor whose
  // width or depth is 0 or less, and no actor, holds every point.
  static bool zoneHolds(const Actor* zone, const ePoint3& point);
  int32_t shared(int32_t r, int32_t s) const;
  int32_t findLeastLoadedPlayer(const eNaviMesh* key, int32_t j) const;
  void moveNearestMember(int32_t chosen, int32_t j);
  // Binds the controllers of no group to the record of a player on their navigation mesh (the fewest members
  // first), and lets go of members whose mesh is no longer their player's.
  void bindControllers();

  const Semaphore* findSemaphore(const eString& name) const;
  void clearPlayerGroups();

  eArray<Actor*> actors;
  eArray<Actor*> zoneActors;
  PlayerGroup players[MAX_GROUPS];
  eArray<Semaphore> semaphores;
  int32_t attackers[MAX_GROUPS] = {};
  int32_t attackLimits[MAX_GROUPS] = {};
  int32_t defaultAttackLimits[MAX_GROUPS] = {1, 2, 1, 1};
  // The controllers that have begun, bound or not.
  eArray<eGroupCtrl*> controllers;
};

class eGroupCtrl : public Gadget {
  E_DECLARE_CLASS(eGroupCtrl)
 public:
  static constexpr const char* ATTACK_LIMIT_EVENT = "setAttackSemaphoreF";

  ~eGroupCtrl() override;
  static int handleClassMsg(eObject* object, eMsg* msg);
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  bool queryFlag() override { return false; }

  void die();

  int32_t group = eGroupManager::NO_GROUP;
  uint8_t attacking = 0;
  uint8_t dead = 0;
};

eGroupManager& theGroupManager();
