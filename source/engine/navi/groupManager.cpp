/*
 * Keeps up to four player groups, each tying a player's navigation mesh to the enemies bound to
 * it, and rations how many of those enemies may attack at once. Enemy controllers register with
 * one shared manager when they begin, and scripts reach it through their messages, status queries
 * and native procedures. A position update places the players first, then binds the controllers to
 * them, then evens out the load between players on the same mesh. A controller's group number
 * indexes the players, attacker counts, limits and semaphore states alike, so it must be in range
 * before any of them is touched.
 */
#include "engine/navi/groupManager.h"

#include <cmath>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/navi/NaviWorld.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"

E_IMPLEMENT_TABLE_CLASS(eGroupManager, eGroupManager, nullptr)
E_IMPLEMENT_TABLE_CLASS(eGroupCtrl, eGroupCtrl, &eGroupCtrl::handleClassMsg)

#define groupFatal(...) (eLogf_SetLocation("groupManager", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
int32_t playerActorCount() { return groupPlayerHooks.actorCount ? groupPlayerHooks.actorCount() : 0; }

Actor* playerActor(int32_t i) { return groupPlayerHooks.playerActor ? groupPlayerHooks.playerActor(i) : nullptr; }

bool validGroup(int32_t g) { return g >= 0 && g < eGroupManager::MAX_GROUPS; }

ePoint3 positionOf(const Actor* actor) { return actor->world().pos; }


const eString2* stringArgument(eRefCounter* argument) {
  return argument && argument->isKindOf<eString2>() ? static_cast<eString2*>(argument) : nullptr;
}

// Gives null for a message that carries no reference or a reference to something other than text,
// so callers need only one test.
const eString2* stringMessage(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  return stringArgument(static_cast<eRefMsg*>(msg)->value.get());
}

eGroupCtrl* ctrl(eObject* object) { return static_cast<eGroupCtrl*>(object); }

ScriptCell nativeSetIsAttacking(eObject* object, ScriptCell on) {
  ctrl(object)->attacking = cellToInt(on) != 0;
  return 0;
}
// Death takes the controller out of its group at once; the binding pass then passes it over until
// reborn clears the flag.
ScriptCell nativeDie(eObject* object, ScriptCell) {
  ctrl(object)->die();
  return 0;
}
ScriptCell nativeReborn(eObject* object, ScriptCell) {
  ctrl(object)->dead = 0;
  return 0;
}
// The limit has to change before the semaphore is recomputed, because the semaphore state is
// derived from it. With one attacker and a limit going from 1 to 2, the state drops from set to
// clear and a second enemy may attack.
ScriptCell nativeIncAttackersAmount(eObject* object, ScriptCell) {
  const int32_t g = ctrl(object)->group;
  if (!validGroup(g)) return 0;
  theGroupManager().setMaxAttackers(g, eGroupManager::RAISED_ATTACK_LIMIT);
  theGroupManager().updateAttackSemaphore(g);
  return 0;
}
// Lowering the limit can leave too many attackers, so they are ranked after the semaphore is
// updated. With two attackers and a limit back at 1, the semaphore is set and the farther one is
// told to stop.
ScriptCell nativeRestoreDefaultAttackersAmount(eObject* object, ScriptCell) {
  const int32_t g = ctrl(object)->group;
  if (!validGroup(g)) return 0;
  eGroupManager& gm = theGroupManager();
  gm.restoreMaxAttackers(g);
  gm.updateAttackSemaphore(g);
  gm.limitAttackers(g);
  return 0;
}
}  // namespace

// Built on first use and held by a static reference, so the manager stays alive between callers
// and outside any state that begins or ends it.
eGroupManager& theGroupManager() {
  static eRefPtr<eGroupManager> s_manager(new eGroupManager);
  return *s_manager;
}

// ---- eGroupManager ----

eGroupManager::eGroupManager() { setName(GADGET_NAME); }

// Controllers keep their old group number here. The binding pass copes with that by also checking
// that the group's member list really contains the controller.
void eGroupManager::clearPlayerGroups() {
  for (PlayerGroup& p : players) {
    p.members.clear();
    p.zones.clear();
    p.key = nullptr;
  }
}

void eGroupManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  clearPlayerGroups();
}

// The controller list is left alone: each controller takes itself out when it ends or is
// destroyed.
void eGroupManager::end() {
  clearPlayerGroups();
  semaphores.freeStorage();
  actors.freeStorage();
  zoneActors.freeStorage();
  Gadget::end();
}

// Semaphores stay defined across a restart and only their states go back to 0, so scripts can
// still query them without defining them again.
void eGroupManager::restart() {
  attackLimits[0] = defaultAttackLimits[0];
  attackLimits[1] = defaultAttackLimits[1];
  for (int32_t& a : attackers) a = 0;
  for (Semaphore& s : semaphores)
    for (uint8_t& state : s.states) state = 0;
  clearPlayerGroups();
}

const eGroupManager::Semaphore* eGroupManager::findSemaphore(const eString& name) const {
  for (const Semaphore& s : semaphores)
    if (s.name.length() == name.length() && s.name.equals(name.c_str())) return &s;
  return nullptr;
}

// The first call for a name defines the semaphore, with the state set for this group and 0 for the
// others. Later calls overwrite the state, except for the attack semaphore, which counts.
void eGroupManager::setSemaphore(const eString& name, int32_t g, bool state) {
  if (!validGroup(g)) {
    consoleColorLightYellow();
    printf("WARNING: no leader for setSemaphore( sn='%s', state=%i )\n", name.c_str(), state ? 1 : 0);
    consoleColorDefault();
    return;
  }
  if (Semaphore* s = const_cast<Semaphore*>(findSemaphore(name))) {
    // Here true and false mean one attacker more or fewer, and the stored state says whether the
    // group is full. With a limit of 2, the first attacker gives 1 >= 2, still clear, and the
    // second gives 2 >= 2, set. The count never drops below 0, so a surplus release does no harm
    // to it.
    if (name.equals(ATTACK_SEMAPHORE)) {
      if (state)
        ++attackers[g];
      else if (attackers[g] > 0)
        --attackers[g];
      s->states[g] = attackers[g] >= attackLimits[g];
    } else {
      s->states[g] = state;
    }
    return;
  }
  Semaphore entry;
  entry.name = name;
  entry.states[g] = state;
  semaphores.append(entry);
}

bool eGroupManager::getSemaphore(const eString& name, int32_t g) const {
  // A controller without a group sees every semaphore as set, which keeps an unbound enemy from
  // taking an attack slot. This comes before the lookup, so an undefined name is fatal only for a
  // valid group.
  if (!validGroup(g)) return true;
  if (const Semaphore* s = findSemaphore(name)) return s->states[g] != 0;
  groupFatal("Try to get semaphore %s state, but semaphore is not defined! (idx=%i)", name.c_str(), g);
}

void eGroupManager::updateAttackSemaphore(int32_t g) {
  if (Semaphore* s = const_cast<Semaphore*>(findSemaphore(eString(ATTACK_SEMAPHORE))))
    s->states[g] = attackers[g] >= attackLimits[g];
}

// Ranks each attacking member by its distance to the player and sends the stop event to those
// ranked beyond the limit. The attacker count is not changed here; it falls when a clearing
// message arrives.
void eGroupManager::limitAttackers(int32_t g) {
  const Actor* player = g < playerActorCount() ? playerActor(g) : nullptr;
  if (!player) return;
  const ePoint3 target = positionOf(player);
  const eArray<eGroupCtrl*>& members = players[g].members;
  for (eGroupCtrl* m : members) {
    if (!m->attacking || !m->owner()) continue;
    const float mine = positionOf(m->owner()).distance(target);
    // Rank is 1 plus the number of other attackers at the same distance or nearer. At distances 3
    // and 5 with a limit of 1, the ranks are 1 and 2, so only the second is told. Equal distances
    // count against both.
    int32_t rank = 1;
    for (eGroupCtrl* other : members)
      if (other != m && other->attacking && other->owner() && positionOf(other->owner()).distance(target) <= mine)
        ++rank;
    if (attackLimits[g] < rank) sendMsgByName(m->owner(), eGroupCtrl::ATTACK_LIMIT_EVENT);
  }
}

// Null and duplicates are dropped, so a controller that begins again does not list its actor
// twice.
void eGroupManager::addActor(Actor* actor) {
  if (actor && actors.indexOf(actor) < 0) actors.append(actor);
}

bool eGroupManager::meGet(const Actor* actor, const char* state) const { return actor && actor->isInState(state); }

bool eGroupManager::anyGet(const char* state) const {
  for (const Actor* a : actors)
    if (a->isInState(state)) return true;
  return false;
}

void eGroupManager::removeMember(int32_t g, eGroupCtrl* c) {
  if (!validGroup(g)) return;
  const int32_t i = players[g].members.indexOf(c);
  if (i >= 0) players[g].members.removeOrdered(i);
}

const Actor* eGroupManager::zoneOf(const eGroupCtrl* ctrl) {
  const Actor* enemy = ctrl ? ctrl->owner() : nullptr;
  return enemy ? enemy->owner() : nullptr;
}

bool eGroupManager::zoneHolds(const Actor* zone, const ePoint3& point) {
  if (!zone) return true;
  const ePoint3& size = zone->extent();
  if (size.x <= 0 || size.y <= 0) return true;
  const eSRP& at = zone->world();
  // The conjugate of a unit rotation is its inverse, so this brings the point into the zone's own
  // axes. The extent is a full size, hence the halves below: for a width of 10, a local x of 5 is
  // still inside.
  const ePoint3 local = quatConjugate(at.rot).rotateVector(point - at.pos);
  return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2 && std::fabs(local.z) <= size.z / 2;
}

void eGroupManager::refreshPlayerZones(int32_t i) {
  PlayerGroup& p = players[i];
  const Actor* player = playerActor(i);
  const ePoint3 at = player ? positionOf(player) : ePoint3{0, 0, 0};
  // The index moves on only when a member is kept, since a removal shifts the next one into its
  // place. Enemies with no zone always stay.
  for (int32_t k = 0; k < p.members.count();) {
    if (zoneHolds(zoneOf(p.members[k]), at))
      ++k;
    else
      p.members.removeOrdered(k);
  }
  p.zones.clear();
  for (Actor* zone : zoneActors)
    if (zoneHolds(zone, at)) p.zones.append(zone);
}

// Counts the members of r that count towards sharing with s, so swapping the arguments can change
// the result. With no zone actors every member counts. Otherwise only members from zones holding
// both players do, and -1 means no such zone, unlike 0, which means a common zone without members.
int32_t eGroupManager::shared(int32_t r, int32_t s) const {
  const PlayerGroup& a = players[r];
  const PlayerGroup& b = players[s];
  if (zoneActors.isEmpty()) return a.members.count();
  int32_t n = 0;
  bool common = false;
  for (const Actor* zone : a.zones) {
    if (b.zones.indexOf(const_cast<Actor*>(zone)) < 0) continue;
    common = true;
    for (const eGroupCtrl* m : a.members) n += zoneOf(m) == zone;
  }
  return common ? n : -1;
}

// Player j takes part in the search too, so the answer can be j itself, in which case the move
// does nothing. The result is -1 when no player on this mesh qualifies.
int32_t eGroupManager::findLeastLoadedPlayer(const eNaviMesh* key, int32_t j) const {
  int32_t choice = -1;
  for (int32_t i = 0; i < MAX_GROUPS; ++i) {
    if (players[i].key != key || shared(i, j) < 0) continue;
    if (choice < 0 || shared(i, j) < shared(choice, i)) choice = i;
  }
  return choice;
}

void eGroupManager::moveNearestMember(int32_t chosen, int32_t j) {
  const Actor* player = chosen < playerActorCount() ? playerActor(chosen) : nullptr;
  if (!player || chosen == j) return;
  const ePoint3 target = positionOf(player);
  eArray<eGroupCtrl*>& from = players[j].members;
  int32_t best = -1;
  float nearest = 0;
  for (int32_t k = 0; k < from.count(); ++k) {
    // Attacking members are never moved, because their attack is counted under the current group.
    if (from[k]->attacking || !from[k]->owner()) continue;
    const float d = positionOf(from[k]->owner()).distance(target);
    if (best < 0 || d < nearest) {
      best = k;
      nearest = d;
    }
  }
  if (best < 0) return;
  eGroupCtrl* member = from[best];
  from.removeSwap(best);
  players[chosen].members.append(member);
  // The group number must change together with the two lists, or the next binding pass would treat
  // the member as unbound.
  member->group = chosen;
}

void eGroupManager::bindControllers() {
  for (eGroupCtrl* c : controllers) {
    if (!c->owner()) continue;
    ePoint3 at = positionOf(c->owner());
    bool close = false;
    const NaviMoveResult where = theNaviWorld().findNaviPosition(at, true, close);
    // A group number alone proves nothing, as the lists may have been cleared since; the
    // controller must also be found in the list.
    const bool bound = validGroup(c->group) && players[c->group].members.indexOf(c) >= 0;
    if (bound) {
      if (where.mesh == players[c->group].key && where.mesh) continue;
      removeMember(c->group, c);
      // Sent while the controller still holds its old group number, which is reset just below.
      if (c->attacking) sendMsgByName(c->owner(), eGroupCtrl::ATTACK_LIMIT_EVENT);
    }
    c->group = NO_GROUP;
    // Dead controllers and those off every mesh stay without a group until a later pass.
    if (c->dead || !where.mesh) continue;
    int32_t choice = -1;
    for (int32_t i = 0; i < MAX_GROUPS; ++i)
      if (players[i].key == where.mesh && (choice < 0 || players[i].members.count() < players[choice].members.count()))
        choice = i;
    if (choice < 0) continue;
    players[choice].members.append(c);
    c->group = choice;
  }
}

// Call order matters: players get their meshes first, because binding compares enemies against
// those keys, and balancing needs the finished member lists.
void eGroupManager::updatePlayersNaviPosition() {
  const int32_t actors = playerActorCount();
  const int32_t count = actors < MAX_GROUPS ? actors : MAX_GROUPS;
  for (int32_t i = 0; i < count; ++i) {
    PlayerGroup& p = players[i];
    Actor* actor = playerActor(i);
    if (actor && actor->hasFlags(eNode::ENABLED)) {
      ePoint3 at = positionOf(actor);
      bool close = false;
      const NaviMoveResult where = theNaviWorld().findNaviPosition(at, false, close);
      // A player who changes mesh loses all members at once; the binding pass below hands them out
      // again by their own mesh.
      if (where.mesh != p.key) {
        p.members.clear();
        p.zones.clear();
      } else {
        refreshPlayerZones(i);
      }
      p.key = where.mesh;
      p.tri = where.tri;
    } else {
      p.members.clear();
      p.key = nullptr;
      p.tri = -1;
      p.zones.clear();
    }
  }
  bindControllers();

  // Marks players already counted together with an earlier one, so the same set is not balanced
  // twice.
  bool handled[MAX_GROUPS] = {};
  for (int32_t c = 0; c < MAX_GROUPS - 1; ++c) {
    if (handled[c]) continue;
    const eNaviMesh* key = players[c].key;
    int32_t n = 1, b = 0;
    for (int32_t i = c + 1; i < MAX_GROUPS; ++i) {
      if (players[i].key != key) continue;
      const int32_t s = shared(c, i);
      b = s;
      if (s >= 0) {
        ++n;
        b = s + shared(i, c);
        handled[i] = true;
      }
    }
    if (n <= 1) continue;
    for (int32_t j = c; j < MAX_GROUPS; ++j) {
      // The threshold is half the load rounded up, plus one, for two players. With 4 and 0
      // enemies, b is 4 and n is 2, giving (4 + 1) / 2 + 1 = 3, so the first player gives one
      // away. Each player gives at most one per round, so 4 and 0 become 3 and 1, then 2 and 2 on
      // the next update, where 2 < 3 stops it.
      if (players[j].key != key || shared(j, c) < (b + 1) / n + 1) continue;
      const int32_t chosen = findLeastLoadedPlayer(key, j);
      if (chosen >= 0) moveNearestMember(chosen, j);
    }
  }
}

void eGroupManager::updatePlayersNaviPositionIfAuthority() {
  // An unset hook counts as not being a client, so a local game does its own placement.
  const bool networkClient = groupPlayerHooks.isNetworkClient && groupPlayerHooks.isNetworkClient();
  if (!networkClient) updatePlayersNaviPosition();
}

// ---- eGroupCtrl ----

eGroupCtrl::~eGroupCtrl() {
  const int32_t i = theGroupManager().controllers.indexOf(this);
  if (i >= 0) theGroupManager().controllers.removeSwap(i);
}

int eGroupCtrl::handleClassMsg(eObject* object, eMsg* msg) {
  // An enumeration request is answered with the names scripts may use, then passed on so the base
  // class can add its own.
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    const eTypeInfo* text = eString2::staticTypeInfo();
    for (const char* name : {"meGet", "anyGet", "checkSemaphore", "getMyName"}) e->enumStatus(name, text);
    for (const char* name : {"setSemaphoreT", "setSemaphoreF", "defineSemaphore"}) e->enumMessage(name, text);
    e->enumSimpleProc("setIsAttacking", &nativeSetIsAttacking, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("die", &nativeDie, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("reborn", &nativeReborn, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("incAttackersAmount", &nativeIncAttackersAmount, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("restoreDefaultAttackersAmount", &nativeRestoreDefaultAttackersAmount, type,
                      nativeSignature(TYPE_VOID));
    e->enumBoolProp("useGlobalGM", Property::APPLY_POLL, false);
    e->enumEvent(ATTACK_LIMIT_EVENT, nullptr);
    return defaultClassHandler(object, msg);
  }
  // A null object or a message without text falls through to the default handler.
  const eString2* name = object ? stringMessage(msg) : nullptr;
  if (name) {
    eGroupCtrl* c = ctrl(object);
    eGroupManager& gm = theGroupManager();
    if (msg->is("setSemaphoreT")) {
      gm.setSemaphore(name->getValue(), c->group, true);
      return 1;
    }
    if (msg->is("setSemaphoreF")) {
      gm.setSemaphore(name->getValue(), c->group, false);
      return 1;
    }
    if (msg->is("defineSemaphore")) {
      // Uses group 0 because the sender may not be bound yet, and setSemaphore() only warns when
      // given no group.
      gm.setSemaphore(name->getValue(), 0, false);
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

void eGroupCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  theGroupManager().addActor(actor);
  if (theGroupManager().controllers.indexOf(this) < 0) theGroupManager().controllers.append(this);
}

// die() is used to leave the group, then its flag is cleared so that the controller can be bound
// again after a new begin.
void eGroupCtrl::end() {
  die();
  dead = 0;
  const int32_t i = theGroupManager().controllers.indexOf(this);
  if (i >= 0) theGroupManager().controllers.removeSwap(i);
  Gadget::end();
}

bool eGroupCtrl::status(const eString& name, eRefCounter* argument) {
  const eString2* text = stringArgument(argument);
  // The four queries below all need a text argument; anything else is left to the base class.
  if (!text) return Gadget::status(name, argument);
  const eString value = text->getValue();
  if (name.equals("meGet")) return theGroupManager().meGet(owner(), value.c_str());
  if (name.equals("anyGet")) return theGroupManager().anyGet(value.c_str());
  if (name.equals("checkSemaphore")) return theGroupManager().getSemaphore(value, group);
  if (name.equals("getMyName")) return owner() && owner()->name().length() == value.length() && owner()->name().equals(value.c_str());
  return Gadget::status(name, argument);
}

void eGroupCtrl::restart() {
  group = eGroupManager::NO_GROUP;
  attacking = 0;
  dead = 0;
}

void eGroupCtrl::die() {
  // Must run before the group number is reset, since that number selects the list to remove from.
  // Without a group it does nothing, so dying twice is harmless.
  theGroupManager().removeMember(group, this);
  group = eGroupManager::NO_GROUP;
  dead = 1;
}
