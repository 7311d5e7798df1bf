/*
 * Drives a flame thrower from the script messages "startFlame" and "stopFlame". begin hangs two
 * particle streams, a gun emitter and a ground emitter under one transform at the gun, and restart
 * gives the streams their fixed settings. While firing, each step traces how far the stream gets,
 * and that one distance decides whether the muzzle is blocked, how the streams are shaped and how
 * far hits count. The node tree lives from begin to end, and managers uses the same indices as the
 * game's player entries.
 */
#include "effects/FireFlamerEffect.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "effects/FireFlamerEffectGeometry.h"
#include "effects/isWithinReach.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "match/PowerUpMP.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eFireFlamerEffect, eFireFlamerEffect, &eFireFlamerEffect::handleClassMsg)

namespace {
constexpr const char* DISARMED_CLASSES[] = {"Mine", "Skorpion", "AutoMissile", "BombaRzucana", "PowerGlove"};
constexpr float BOUND_RADIUS = 1024;
constexpr int32_t GUN_TURN = 0xC000;  // -90 degrees about x in 1/65536 turns
constexpr float SPLASH_LIFT = 16, BLOCKED_SPLASH_DROP = 32;

void message(eNode* node, const char* name) {
  if (!node) return;
  eMsg msg(name);
  // The message lives on the stack; holding a reference keeps its count above zero when a receiver
  // takes and drops one of its own.
  msg.ref();
  node->receiveMsg(&msg);
}

ePoint3 normalised(const ePoint3& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged instead of being divided by zero.
  return n > 0 ? v * (1 / n) : v;
}

float length(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Each gadget plays a copy, so starting or stopping its emitter leaves the stored resource alone.
// The result is null when the file cannot be used; begin and message both test for that, and the
// weapon works on without the effect.
eRefPtr<eNode> cloneEmitter(const char* path) {
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(path, &loadParticleResource);
  if (!loaded || !loaded->isKindOf<eNode>()) {
    eLogf_Warning("%s: the emitter cannot be read; the flame thrower shows no such effect", path);
    return {};
  }
  Cloner cloner;
  eRefPtr<eNode> copy(cloner.cloneAs(static_cast<eNode*>(loaded.get())));
  beginScene(copy.get());
  prepareSceneForDrawing(copy.get());
  return copy;
}

eRefPtr<eMaterial> streamMaterial(const char* file, int blend) {
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(file, &loadBitmapResource);
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  // The old blend bits are cleared before the new mode is put in; the other flags stay.
  material->setFlags(uint8_t((material->flags() & ~eMaterial::BLEND_MASK) | blend << eMaterial::BLEND_SHIFT));
  return material;
}

eALBox* ownBox(const Actor* actor) { return actor ? actor->getALBox() : nullptr; }
}  // namespace

// Works as a filter with a side effect: an actor within reach that has one of the listed script
// classes is sent "dissarm" and returns 0, and the others return 1. The reach test is needed
// because the query's sphere has a fixed radius that can be larger than the current reach.
int eFireFlamerEffectIA::rejectActor(Actor* actor) {
  if (const int common = eSphereIsectAction::rejectActor(actor)) return common;
  if (!isWithinReach(m_owner, actor, m_reach)) return 1;
  for (const char* kind : DISARMED_CLASSES)
    if (actor->hasScriptClass(eString(kind))) {
      eMsg msg("dissarm");
      msg.ref();
      actor->sendMsg(actor, &msg);
      return 0;
    }
  return 1;
}

// Defined here because the header only declares the node types, and the eRefPtr members need them
// complete to release them.
eFireFlamerEffect::eFireFlamerEffect() = default;
eFireFlamerEffect::~eFireFlamerEffect() = default;

int eFireFlamerEffect::handleClassMsg(eObject* object, eMsg* msg) {
  if (msg->isKindOf<eEnumMsg>() && msg->is("enum")) {
    eEnumMsg* e = static_cast<eEnumMsg*>(msg);
    e->enumMessage("startFlame", nullptr);
    e->enumMessage("stopFlame", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("effectStartLatency", offsetof(eFireFlamerEffect, effectStartLatency), 4);
#pragma GCC diagnostic pop
    for (const char* ev : {"weaponCollisionOn", "weaponCollisionOff"}) e->enumEvent(ev, nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eFireFlamerEffect>()) {
    auto* f = static_cast<eFireFlamerEffect*>(object);
    if (msg->is("startFlame")) return f->startFlame(), 1;
    if (msg->is("stopFlame")) return f->stopFlame(), 1;
  }
  return defaultClassHandler(object, msg);
}

void eFireFlamerEffect::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  flamer = new eTransform("flamer", nullptr);
  eNode* gun = findNodeByNameAndType(actor, "+waterGun", eTransform::staticTypeInfo());
  // Without a "+waterGun" node the effect hangs on the actor itself.
  static_cast<eGroup*>(gun ? gun : actor)->attachChild(flamer.get(), -1);
  stream1 = new eFireFlamerEffectGeometry;
  stream2 = new eFireFlamerEffectGeometry;
  stream1->setName("flamerGeometry1");
  stream2->setName("flamerGeometry2");
  stream2->setMaterial(streamMaterial("particle\\textures\\banka_2.tga", eMaterial::TM_ADDITIVE).get());
  stream1->setMaterial(streamMaterial("particle\\textures\\sopel.tga", eMaterial::TM_BLEND).get());
  for (eFireFlamerEffectGeometry* s : {stream1.get(), stream2.get()}) {
    s->setBound(eSphere{ePoint3{0, 0, 0}, BOUND_RADIUS});
    s->clearFlags(eNode::STATIC_BOUND);
    s->followed = flamer.get();
    flamer->attachChild(s, -1);
  }
  // Stays -1 when the actor is not among the game's players.
  ownIndex = -1;
  // Looks up the power-up managers once, so that hitTargets can read them at every step. A player
  // entry without a hero or without that gadget is fatal.
  for (int i = 0; i < theMPGame().actorCount() && i < MAX_PLAYERS; ++i) {
    Actor* hero = theMPGame().entry(i).actor.get();
    managers[i] = hero ? static_cast<ePowerUpManagerMP*>(hero->findGadget(ePowerUpManagerMP::staticTypeInfo())) : nullptr;
    if (!managers[i])
      eFatal("Cannot find ePowerUpManagerMP gadget in hero %s", hero ? hero->name().c_str() : "(none)");
    if (hero == actor) ownIndex = i;
  }
  gunEmitter = cloneEmitter(GUN_EMITTER);
  eRefPtr<eTransform> gunTurn(new eTransform("gunTurn", nullptr));
  eSRP srp = gunTurn->local();
  srp.rot.setAxisAngle16(ePoint3{1, 0, 0}, GUN_TURN);
  gunTurn->setSRP(srp);
  if (gunEmitter) gunTurn->attachChild(gunEmitter.get(), -1);
  flamer->attachChild(gunTurn.get(), -1);
  groundEmitter = cloneEmitter(GROUND_EMITTER);
  groundTransform = new eTransform("_bubbleGunGroundXform", nullptr);
  if (groundEmitter) groundTransform->attachChild(groundEmitter.get(), -1);
  flamer->attachChild(groundTransform.get(), -1);
}

void eFireFlamerEffect::end() {
  Gadget::end();
  // Takes the whole effect out of the actor's tree while the pointer is still held; the streams
  // and emitters hang below it and go with it.
  if (flamer) flamer->detach();
  flamer = nullptr;
  stream1 = stream2 = nullptr;
}

// Sets what stays fixed during firing. The speed and emission rate of both streams, and the
// lifetime of stream1, are set again by step from the traced distance. stream2 is chained to
// stream1 as its source.
void eFireFlamerEffect::restart() {
  if (stream2) {
    stream2->resize(150);
    stream2->lifetime = 8, stream2->speed = 10, stream2->startSize = 8, stream2->endSize = 12;
    stream2->rotationSpeed = -1000;
    stream2->startColour = {1, 1, 1, 0.7f}, stream2->endColour = {1, 1, 1, 0};
    stream2->chained = true, stream2->source = stream1.get();
    stream2->gravity = 0, stream2->spread = 0.5f, stream2->drag = 0;
    stream2->followed = flamer.get();
    stream2->clear();
  }
  if (stream1) {
    stream1->resize(50);
    stream1->speed = 30;
    stream1->startColour = stream1->endColour = {1, 1, 1, 1};
    stream1->rotationSpeed = 0, stream1->spread = 0, stream1->startSize = stream1->endSize = 12;
    stream1->fixedAngle = 0, stream1->chained = false, stream1->gravity = 0.52f, stream1->drag = 0.2f;
    stream1->followed = flamer.get();
    stream1->clear();
  }
  firing = false;
  blocked = false;
}

void eFireFlamerEffect::startFlame() {
  // Emission does not begin here: step starts the streams once this time has passed
  // effectStartLatency.
  timeSinceStart = 0;
  firing = true;
  message(gunEmitter.get(), "restartThenPlay");
}

void eFireFlamerEffect::stopFlame() {
  if (stream1) stream1->stopEmitting();
  if (stream2) stream2->stopEmitting();
  message(gunEmitter.get(), "finishEmit");
  message(groundEmitter.get(), "finishEmit");
  firing = false;
}

void eFireFlamerEffect::update(eAnimate*) { step(eScene::current() ? eScene::current()->lastStep() : 0); }

void eFireFlamerEffect::step(float dt) {
  if (!firing) {
    // Idle steps refill the countdown, so hitReach begins at 0 with the next firing. At a
    // countdown of 5, half of the range counts: 400 gives 200.
    splashCountdown = SPLASH_TICKS;
    blocked = false;
    return;
  }
  timeSinceStart += dt;
  if (splashCountdown > 0) {
    splashCountdown -= dt;
    if (splashCountdown < 0) {
      message(groundEmitter.get(), "restartThenPlay");
      splashCountdown = 0;
    }
  }
  const float c = traceFlameRange(MAX_REACH);
  // Something close to the muzzle stops both streams. The script hears of it only when the state
  // changes, not at every step.
  if (c < BLOCKED_REACH) {
    if (stream1) stream1->stopEmitting();
    if (stream2) stream2->stopEmitting();
    if (!blocked) sendMsgByName(owner(), "weaponCollisionOn");
    blocked = true;
    // Set back at every blocked step, so the latency runs anew once the way is free: from -3 to
    // the default latency of 4 takes 7 ticks. Until then the return below also skips shaping and
    // hits.
    timeSinceStart = BLOCKED_RESTART;
  } else {
    if (effectStartLatency < timeSinceStart) {
      if (stream1) stream1->startEmitting();
      if (stream2) stream2->startEmitting();
    }
    if (blocked) sendMsgByName(owner(), "weaponCollisionOff");
    blocked = false;
  }
  if (timeSinceStart < effectStartLatency) return;
  // Fits the streams to the distance. For c = 275, d is 0.5, e is 13.5 and g is about 21.7, so
  // stream1 gets a lifetime of 6.75, a speed of about 43.4 and an emission rate of 1.6, while
  // stream2 gets a speed of about 1.5 and a rate of 16.
  const float d = c / MAX_REACH, e = 9 * d + 9, g = c / e + 0.1f * e;
  if (stream1) stream1->lifetime = 0.5f * e, stream1->speed = 2 * g, stream1->emissionRate = 0.8f * (1.5f + d);
  if (stream2) stream2->speed = 0.07f * g, stream2->emissionRate = 8 * (1.5f + d);
  if (theMPGame().viewPlayer() < 0 || theMPGame().isServer()) hitTargets(hitReach(c));
}

void eFireFlamerEffect::hitTargets(float r) {
  for (int i = 0; i < theMPGame().actorCount() && i < MAX_PLAYERS; ++i) {
    Actor* target = theMPGame().entry(i).actor.get();
    ePowerUpManagerMP* m = managers[i];
    // The owner, immortal players and those whose energy loss is switched off are passed over.
    if (!target || target == owner() || !m || m->isImmortal() || m->energyDecreaseDisabled) continue;
    if (!isWithinReach(owner(), target, r)) continue;
    // Recorded before the message is sent, so that a handler reacting to the touch already finds
    // the attacker.
    m->setLastAttacker(owner());
    eMsg touch("fireFlamerTouch");
    touch.ref();
    owner()->sendMsg(target, &touch);
  }
  eALBox* box = ownBox(owner());
  if (!box) return;
  // The sphere around the owner gathers candidates; rejectActor narrows them to the reach r and
  // disarms them.
  eFireFlamerEffectIA query(owner(), r);
  query.setSphere(DISARM_RADIUS, owner()->world().pos);
  query.setHitListener(owner());
  query.setFindAll(true);
  query.traverseColliders(*box);
}

float eFireFlamerEffect::traceFlameRange(float c) {
  if (!flamer) return c;
  eALBox* box = ownBox(owner());
  const eSRP& world = flamer->world();
  const ePoint3 s = world.pos;
  eClosestDistanceTracer tracer(TRACE_EXCLUDE_MASK);
  // Without a collision box nothing can stop the stream, so the full length counts.
  auto trace = [&](const ePoint3& to) { return box ? tracer.traceDistance(eColliderList(*box), s, to) : length(to - s); };
  // First section, nearly straight along the gun's negative y axis. A reach of 550 makes it about
  // 281.5 long, and f1 is the part of it that is free.
  const ePoint3 a = normalised(ePoint3{0, -1, -0.05f}) * (c / 1.9f - 8);
  const ePoint3 qa = world.rot.rotateVector(a);
  const float h1 = trace(s + qa);
  const float f1 = length(qa) > 0 ? h1 / length(qa) : 1;
  ePoint3 o = a * f1;
  // The second section is measured from the reach passed in, which the next line overwrites.
  const float incoming = c;
  c = h1;
  // The first section is clear, so a steeper second one is added, about 253.9 long for 550; with
  // both clear the result is about 535.4. Otherwise the result is h1 alone: an obstacle at 90
  // gives 90, which step treats as blocked.
  if (f1 > 0.999f) {
    const ePoint3 b = normalised(ePoint3{0, -1, -0.4f}) * (incoming / 2.1f - 8);
    const ePoint3 qb = world.rot.rotateVector(b);
    const float h2 = trace(s + qb);
    c = h1 + h2;
    const float f2 = length(qb) > 0 ? h2 / length(qb) : 1;
    o = ePoint3{o.x + f2 * b.x, o.y + f2 * b.y, o.z + f2 * b.z - SPLASH_LIFT};
  } else {
    o.z -= BLOCKED_SPLASH_DROP;
  }
  if (groundTransform) {
    // The point is built from the unrotated a and b because groundTransform is a child of flamer
    // and takes a position in its space.
    groundTransform->setPosition(o);
    groundTransform->invalidateBound();
  }
  return c;
}
