/*
 * Answers named yes-or-no questions from scripts by placing a target or the camera in the actor's
 * own axes. A query enters through status, goes to answer, and falls back to the base gadget when
 * the name or the argument does not fit. Most side questions rest on classify, which returns side
 * bits and leaves the front and height distances in members that answer reads straight afterwards.
 * The target is the hero unless the last attacker is asked for and known, a lookup that depends on
 * begin having found the killer gadget.
 */
#include "engine/gadgets/DirectionCtrl.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/PersistentValues.h"
#include "engine/physics/TraceVariants.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eDirectionCtrl, eDirectionCtrl, &eDirectionCtrl::classHandler)

namespace {
constexpr float DEGREES_PER_RADIAN = 57.295776f;

struct SideStatus {
  const char* name;
  int32_t bit;
  bool camera;
};
// The order matters: classHandler enumerates entries 0 to 5 as the target statuses and 6 to 11 as
// the camera ones, by index.
constexpr SideStatus SIDE_STATUSES[] = {
    {"isLeft", eDirectionCtrl::LEFT, false},         {"isRight", eDirectionCtrl::RIGHT, false},
    {"isFront", eDirectionCtrl::FRONT, false},       {"isBack", eDirectionCtrl::BACK, false},
    {"isTop", eDirectionCtrl::TOP, false},           {"isBottom", eDirectionCtrl::BOTTOM, false},
    {"isCameraOnLeft", eDirectionCtrl::LEFT, true},  {"isCameraOnRight", eDirectionCtrl::RIGHT, true},
    {"isCameraOnFront", eDirectionCtrl::FRONT, true}, {"isCameraOnBack", eDirectionCtrl::BACK, true},
    {"isCameraOnTop", eDirectionCtrl::TOP, true},    {"isCameraOnBottom", eDirectionCtrl::BOTTOM, true},
};

bool floatArgument(eRefCounter* v, float* out) {
  // On a missing argument or one of another type, out is left unwritten, so callers must test the
  // answer first.
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

bool nearer(const ePoint3& a, const ePoint3& b, float d) { return (a - b).length() < d; }

ScriptCell nativeIsLeaderInDistant(eObject* object, ScriptCell d) {
  return cellFromInt(static_cast<eDirectionCtrl*>(object)->isLeaderInDistant(cellToFloat(d)));
}
}  // namespace

// Only x and y count, so height has no influence. The second test handles the seam at 180 degrees:
// headings of 170 and -170 differ by 340, which is more than 360 - 30, so they lie within 30
// degrees of each other. A zero vector has heading 0, because atan2(0, 0) is 0.
bool isInsightCone(const ePoint3& forward, const ePoint3& v, float degrees) {
  const float alpha = std::atan2(v.y, v.x) * DEGREES_PER_RADIAN;
  const float beta = std::atan2(forward.y, forward.x) * DEGREES_PER_RADIAN;
  const float delta = std::fabs(alpha - beta);
  return delta < degrees || delta > 360 - degrees;
}

void eDirectionCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eTypeInfo& killer = eClassTable::record(eClassRow::eQuibKiller);
  // Looked up among the gadgets of the same state, and only if the class row has a create
  // function; otherwise m_killer stays null and target returns the hero.
  m_killer = killer.create ? findSiblingGadget(state, &killer) : nullptr;
}

void eDirectionCtrl::enterState(State*) {
  if (m_useLastAttacker && !m_killer)
    warning("eDirectionCtrl::useLastAttackerInsteadOfHero = true needs eQuibKiller gadget!");
}

eTransform* eDirectionCtrl::target() const {
  const Actor* attacker = nullptr;
  // Each condition guards the next, and if one fails the hero is used. The hook itself may be
  // null, as it is until something installs it.
  if (m_useLastAttacker && m_killer && killerLastAttacker && owner() && killerLastAttacker(owner(), &attacker) && attacker)
    return const_cast<Actor*>(attacker);
  return theGadgetHost().getHero();
}

// Dereferences the owner without a test; status checks for one before answer can get here.
const eSRP& eDirectionCtrl::actorSRP() const { return m_useLocalSRP ? owner()->local() : owner()->world(); }

// Sets one bit from each of the three pairs. In local mode, with the actor unrotated at the origin
// and the target at (3, -5, 2), the result is LEFT | FRONT | TOP, or 1 + 4 + 16 = 21. On a tie the
// bits are LEFT, BACK and BOTTOM.
int32_t eDirectionCtrl::classify(const eTransform* t, float* sideDistance) {
  const eSRP& srp = actorSRP();
  const ePoint3& p = srp.pos;
  const ePoint3& targetPos = m_useLocalSRP ? t->local().pos : t->world().pos;
  const ePoint3 x = srp.rot.rotateVector(ePoint3{1, 0, 0});
  const float s = x.dot(t->local().pos) - x.dot(p);
  if (sideDistance) *sideDistance = std::fabs(s);
  int32_t bits = s >= 0 ? LEFT : RIGHT;
  const ePoint3 y = srp.rot.rotateVector(ePoint3{0, 1, 0});
  // Kept in a member for answer, which has to read it before the next classify overwrites it.
  // Forward is the negative y axis, so a target ahead gives a negative distance.
  m_frontDistance = y.dot(targetPos) - y.dot(p);
  bits |= m_frontDistance < 0 ? FRONT : BACK;
  const ePoint3 z = srp.rot.rotateVector(ePoint3{0, 0, 1});
  m_heightDistance = z.dot(targetPos) - z.dot(p);
  bits |= m_heightDistance > 0 ? TOP : BOTTOM;
  return bits;
}

bool eDirectionCtrl::isLeaderInDistant(float d) const {
  const Actor* hero = theGadgetHost().getHero();
  if (!hero || !owner()) return false;
  // Comparing squares avoids a square root but drops the sign of d: -5 works like 5. A distance
  // exactly equal to d answers false.
  return (owner()->world().pos - hero->local().pos).squaredLength() < d * d;
}

bool eDirectionCtrl::status(const eString& name, eRefCounter* argument) {
  bool result = false;
  // result counts only when answer returns true; a false return means the name was not handled,
  // not that the answer is no.
  if (owner() && answer(name.c_str(), argument, &result)) return result;
  return Gadget::status(name, argument);
}

// True when the name is a status of this class; its answer through result.
bool eDirectionCtrl::answer(const char* name, eRefCounter* argument, bool* result) {
  auto is = [name](const char* n) { return strcmp(name, n) == 0; };
  const Actor* me = owner();
  for (const SideStatus& side : SIDE_STATUSES) {
    if (!is(side.name)) continue;
    // A missing target or camera still counts as handled, with the answer false, so the base
    // gadget is not asked.
    const eTransform* t = side.camera ? theGadgetHost().getObserverNode() : target();
    *result = t && (classify(t, nullptr) & side.bit);
    return true;
  }
  if (is("trackerIsLastAttacker")) {
    const Actor* attacker = nullptr;
    *result = killerLastAttacker && me && killerLastAttacker(me, &attacker) && attacker != theGadgetHost().getHero();
    return true;
  }
  if (is("isPlayerMyEnemyAndIsInAttackRange")) {
    const eRefCounter* other = argument;
    // An argument that is not an Actor leaves the query to the base gadget.
    if (!other || !other->isKindOf<Actor>()) return false;
    const Actor* a = static_cast<const Actor*>(other);
    // The length includes the height difference, so the two limits work together: at the full
    // height of 128, which still passes, the horizontal distance must be below about 789.7 for the
    // total to stay under 800.
    const ePoint3 v = a->world().pos - me->world().pos;
    *result = a->hasFlags(eNode::ENABLED) && !arePartnerActors(me, a) && std::fabs(v.z) <= ATTACK_HEIGHT &&
              v.length() < ATTACK_RANGE;
    return true;
  }
  float d;
  // The names below all need an eFloat; without one even a known name is passed on to the base
  // gadget.
  if (!floatArgument(argument, &d)) return false;
  const eTransform* t = target();
  const eTransform* camera = theGadgetHost().getObserverNode();
  float side = 0;
  if (is("isLeftOverDistant") || is("isRightOverDistant")) {
    *result = t && (classify(t, &side) & (is("isLeftOverDistant") ? LEFT : RIGHT)) && side > d;
  } else if (is("isCameraOnLeftOverDistant") || is("isCameraOnRightOverDistant")) {
    *result = camera && (classify(camera, &side) & (is("isCameraOnLeftOverDistant") ? LEFT : RIGHT)) && side > d;
  } else if (is("isFrontOverDistant") || is("isBackOverDistant")) {
    // Within d ahead or behind: the front distance is negative ahead.
    *result = t && (classify(t, nullptr) & (is("isFrontOverDistant") ? FRONT : BACK)) && std::fabs(m_frontDistance) < d;
  } else if (is("isTopOverDistant")) {
    *result = t && (classify(t, nullptr) & TOP) && m_heightDistance < d;
  } else if (is("isInDistant")) {
    *result = false;
    // Stops at the first enabled local player closer than d.
    for (int i = 0; i < theGadgetHost().localPlayerCount() && !*result; ++i) {
      const Actor* p = theGadgetHost().localPlayerActor(i);
      *result = p && p->hasFlags(eNode::ENABLED) && nearer(p->world().pos, me->world().pos, d);
    }
  } else if (is("isDrummikInDistant")) {
    const Actor* p = theGadgetHost().localPlayerActor(0);
    *result = p && p->hasFlags(eNode::ENABLED) && nearer(p->world().pos, me->world().pos, d);
  } else if (is("trackerInside")) {
    // The comparison serves as the player index: SECOND_PLAYER_TRACKS gives 1, and other values
    // give 0.
    const int entry = thePersistentValues.getPersistentFloat(TRACKER_PERSISTENT_FLOAT) == SECOND_PLAYER_TRACKS;
    const Actor* p = theGadgetHost().localPlayerActor(entry);
    *result = p && (p->world().pos - me->world().pos).length() <= d;
  } else if (is("heroUnder")) {
    *result = t && t->world().pos.z - me->world().pos.z < d;
  } else if (is("heroAtHeight")) {
    *result = t && std::fabs(me->world().pos.z - t->world().pos.z) < d;
  } else if (is("heroInside")) {
    *result = t && (t->world().pos - me->world().pos).length() <= d;
  } else if (is("heroInsight")) {
    *result = t && isInsightCone(me->local().rot.rotateVector(ePoint3{0, -1, 0}), t->local().pos - me->local().pos, d);
  } else if (is("meInsight")) {
    *result = t && isInsightCone(t->local().rot.rotateVector(ePoint3{0, -1, 0}), me->local().pos - t->local().pos, d);
  } else {
    return false;
  }
  return true;
}

int eDirectionCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    // Passed as the argument type of the statuses that take a distance or an angle; nullptr marks
    // those without an argument.
    const eTypeInfo* number = eFloat::staticTypeInfo();
    for (int i = 0; i < 6; ++i) e->enumStatus(SIDE_STATUSES[i].name, nullptr);
    for (const char* s : {"isLeftOverDistant", "isRightOverDistant", "isInDistant", "isDrummikInDistant",
                          "isFrontOverDistant", "isTopOverDistant", "heroUnder", "isBackOverDistant", "heroInsight",
                          "meInsight"})
      e->enumStatus(s, number);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("useLocalSRP", offsetof(eDirectionCtrl, m_useLocalSRP), true);
    e->enumBoolProp("useLastAttackerInsteadOfHero", offsetof(eDirectionCtrl, m_useLastAttacker), false);
#pragma GCC diagnostic pop
    for (const char* s : {"heroInside", "trackerInside", "heroAtHeight"}) e->enumStatus(s, number);
    // The camera half of the table; a new row in SIDE_STATUSES means adjusting this range and the
    // one above.
    for (int i = 6; i < 12; ++i) e->enumStatus(SIDE_STATUSES[i].name, nullptr);
    e->enumStatus("isCameraOnLeftOverDistant", number);
    e->enumStatus("isCameraOnRightOverDistant", number);
    e->enumStatus("isPlayerMyEnemyAndIsInAttackRange", Actor::staticTypeInfo());
    e->enumStatus("trackerIsLastAttacker", nullptr);
    e->enumSimpleProc("isLeaderInDistant", &nativeIsLeaderInDistant, staticTypeInfo(),
                      nativeSignature(TYPE_BOOL, TYPE_FLOAT));
  }
  return defaultClassHandler(object, msg);
}
