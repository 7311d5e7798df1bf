/*
 * Drives the magnet weapon: a trace ahead of the hero sets how far the bone chain contracts, and
 * the same distance then bounds what the magnet can affect. begin() has to run first, because it
 * collects the players' managers and the chain's nodes and controllers that step() walks through.
 * The contraction also runs on network clients and with the magnet off. Disarming projectiles and
 * moving energy need an active magnet and a machine that is not a network client; energy changes
 * hands through messages to the two heroes, spaced by a cooldown.
 */
#include "match/Magnet.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "combat/EggsFactory.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/model/BoneCtrl.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/isInViewCone.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "match/PowerUpMP.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eMagnet, eMagnet, &eMagnet::handleClassMsg)

namespace {
constexpr const char* DISARMED_CLASSES[] = {"Mine", "Skorpion", "AutoMissile", "BombaRzucana", "PowerGlove"};

// The message lives on the stack, so it first takes a reference of its own; receivers that take
// and drop theirs then cannot bring its count to zero.
void send(Actor* from, Actor* to, const char* name) {
  eMsg msg(name);
  msg.ref();
  if (from)
    from->sendMsg(to, &msg);
  else
    to->receiveMsg(&msg);
}

float distance(const ePoint3& a, const ePoint3& b) {
  const ePoint3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
}  // namespace

// Works as a filter and as an effect: a projectile of a listed class gets its disarm message while
// the query is still collecting. Medals are accepted without it; other actors, and those outside
// the cone, are rejected.
int eMagnetIA::rejectActor(Actor* actor) {
  if (const int common = eSphereIsectAction::rejectActor(actor)) return common;
  if (!isInViewCone(m_owner, actor, eMagnet::CONE_DEGREES, nullptr, eMagnet::NO_PITCH_LIMIT)) return 1;
  if (actor->hasScriptClass(eString("Medal"))) return 0;
  for (const char* kind : DISARMED_CLASSES)
    if (actor->hasScriptClass(eString(kind))) {
      send(actor, actor, "dissarm");
      return 0;
    }
  return 1;
}

int eMagnet::handleClassMsg(eObject* object, eMsg* msg) {
  if (msg->isKindOf<eEnumMsg>() && msg->is("enum")) {
    eEnumMsg* e = static_cast<eEnumMsg*>(msg);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumGadgetProp("extraAlbox", offsetof(eMagnet, extraAlbox), eExtraAlbox::staticTypeInfo());
    e->enumGadgetProp("eggsFactory", offsetof(eMagnet, eggsFactory), eEggsFactory::staticTypeInfo());
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eMagnet::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!extraAlbox) error("prop .extraAlbox not configured.");
  if (!eggsFactory) error("prop .eggsFactory not configured.");
  ownIndex = -1;
  // managers[i] belongs to entry i of the game's actor list, the index by which step() finds a
  // victim's manager. The magnet's own hero must be among the first MAX_PLAYERS entries.
  for (int i = 0; i < theMPGame().actorCount() && i < MAX_PLAYERS; ++i) {
    Actor* hero = theMPGame().entry(i).actor.get();
    managers[i] = hero ? static_cast<ePowerUpManagerMP*>(hero->findGadget(ePowerUpManagerMP::staticTypeInfo())) : nullptr;
    if (!managers[i])
      eFatal("Cannot find ePowerUpManagerMP gadget in hero %s", hero ? hero->name().c_str() : "(none)");
    if (hero == actor) ownIndex = i;
  }
  if (ownIndex == -1) eFatal("Fatal error !");
  Actor* chain = eggsFactory->eggCount() > 0 ? eggsFactory->egg(eggsFactory->eggCount() - 1) : nullptr;
  chainNodes.clear();
  chainControllers.clear();
  // Node 0 is the root; index 3, for instance, gives +BoneTraba1_03.
  for (int i = 0; i < CHAIN_NODES; ++i) {
    char name[32];
    if (i == 0)
      snprintf(name, sizeof name, "+Traba");
    else
      snprintf(name, sizeof name, "+BoneTraba1_%.2d", i);
    eNode* node = chain ? findNodeByNameAndType(chain, name, eTransform::staticTypeInfo()) : nullptr;
    if (!node) eFatal("Cannot find xfrom %s!", name);
    auto* transform = static_cast<eTransform*>(node);
    chainNodes.append(transform);
    eExtraPosMultiCtrl* ctrl = nullptr;
    installExtraPosCtrl(transform, ctrl);
    if (ctrl) {
      ctrl->scaleMode = false;
      ctrl->worldOffset = ePoint3{0, 0, 0};
    }
    // Appended even when null, so that a node and its controller share one index; step() checks
    // for null.
    chainControllers.append(ctrl);
  }
}

float eMagnet::traceForward(float length) {
  eClosestDistanceTracer tracer(TRACE_EXCLUDE_MASK);
  const eSRP& world = owner()->world();
  const ePoint3 from = world.pos + ePoint3{0, 0, MUZZLE_HEIGHT};
  // Forward is the hero's local negative y axis.
  const ePoint3 to = from + world.rot.rotateVector(ePoint3{0, -length, 0});
  eALBox* box = extraAlbox->boxGroup() ? extraAlbox->boxGroup()->getALBox() : nullptr;
  // Without a box to test against, the way counts as clear.
  if (!box) return length;
  return tracer.traceDistance(eColliderList(*box), from, to);
}

void eMagnet::update(eAnimate*) { step(eScene::current() ? eScene::current()->lastStep() : 0); }

void eMagnet::step(float dt) {
  const float d = traceForward(REACH);
  // The pull grows with the square of the nearness. An obstacle at 350 of 700 gives t 0.5, w 0.25
  // and a scale of 0.85; a clear way gives w 0 and scale 1.
  const float t = d < REACH ? 1 - d / REACH : 0;
  const float w = t * t;
  const float s = 1 - SHRINK * w;
  ePoint3 acc{0, 0, 0};
  for (int k = 0; k + 1 < chainNodes.count(); ++k) {
    eExtraPosMultiCtrl* a = chainControllers[k];
    eExtraPosMultiCtrl* b = chainControllers[k + 1];
    const ePoint3 restA = chainNodes[k]->world().pos - (a ? a->worldOffset : ePoint3{0, 0, 0});
    const ePoint3 restB = chainNodes[k + 1]->world().pos - (b ? b->worldOffset : ePoint3{0, 0, 0});
    acc = acc + restA - restB;
    if (b) {
      b->worldOffset = acc * w;
      b->scaleFactor = s;
    }
  }
  ePowerUpManagerMP* own = ownIndex >= 0 ? managers[ownIndex] : nullptr;
  if (isNetworkClient() || !own || !own->isMagnetActive()) return;
  eMagnetIA query(owner());
  query.setFindAll(true);
  query.setSphere(d, owner()->world().pos);
  query.setHitListener(owner());
  if (eALBox* box = extraAlbox->boxGroup() ? extraAlbox->boxGroup()->getALBox() : nullptr) query.traverseColliders(*box);
  cooldown -= dt;
  if (cooldown < 0) cooldown = 0;
  // The cooldown runs down only while the magnet works. From 5 with steps of 2 it goes 3, 1, 0, so
  // the third step may strike again.
  if (cooldown != 0) return;
  for (int i = 0; i < theMPGame().actorCount() && i < MAX_PLAYERS; ++i) {
    Actor* victim = theMPGame().entry(i).actor.get();
    if (!victim || victim == owner() || !victim->hasFlags(eNode::ENABLED)) continue;
    if (distance(owner()->world().pos, victim->world().pos) >= d) continue;
    if (!isInViewCone(owner(), victim, CONE_DEGREES, nullptr, NO_PITCH_LIMIT)) continue;
    // Set before the energy test, so an opponent without energy starts the cooldown too. The loop
    // goes on, so two opponents in the cone are both struck in one step.
    cooldown = COOLDOWN_TICKS;
    if (!managers[i] || managers[i]->energy() <= 0) continue;
    managers[i]->setLastAttacker(owner());
    send(owner(), victim, "magnetTakeEnergy");
    send(owner(), owner(), "magnetGiveEnergy");
  }
}
