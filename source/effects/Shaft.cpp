/*
 * Runs a timed electric effect around an actor. begin builds a pool of beams in a group of the
 * scene, the first four for ambient sparks and the rest for attacks, and registers for
 * post-updates; restart then collects the bones and resets the timers. activate switches the group
 * on, and step, called through postUpdate, drives the rest: it starts ambient beams, searches for
 * animals, attacks other players and advances the beams. A new beam is always an idle one taken
 * from the pool. begin must come before restart, which reads the managers and beams made there.
 */
#include "effects/Shaft.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "effects/OneShaft.h"
#include "effects/electricity.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/physics/TraceVariants.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "match/PowerUpMP.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eShaft, eShaft, &eShaft::handleClassMsg)

namespace {
// The order matters: randomHandBone draws from the first two names, while randomBone draws from
// the whole list. root-move stands twice, so it comes up in two of seven draws on average.
constexpr const char* BONES_WITH_MANAGER[] = {"+p_nadgar_end", "+l_nadgar_end", "+chicken", "root-move",
                                              "+wnyki",        "root-move",     "ogon5"};
constexpr const char* BONES_WITHOUT_MANAGER[] = {"+prawy_silnik", "+lewy_silnik"};
constexpr float TURN_UNITS = 65536;
constexpr float FULL_TURN_DEGREES = 360;
constexpr float SKY_HEIGHT = 1000;
// Horizontal reach of a sky beam: 256 to 768 units from the actor.
constexpr float SKY_MIN_DISTANCE = 256, SKY_DISTANCE_RANGE = 512;
constexpr float POTION_OFFSET = 500;
constexpr float ATTACK_CHANCE = 0.7f;
constexpr float SCATTER = 300;
// An aimed attack adds up to 2.2 ticks of pause. A cooldown that has run below -2 counts as 0
// first, so a long wait builds up no credit.
constexpr float COOLDOWN_RANGE = 2.2f, COOLDOWN_FLOOR = -2;

float rnd() { return randomFloat01(); }

ePoint3 normalised(const ePoint3& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is returned as it is instead of dividing by zero.
  return n > 0 ? v * (1 / n) : v;
}

float length(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void aimAt(eOneShaft* beam, const ePoint3& p) { beam->aimAtPoint(p.x, p.y, p.z); }

void styleBeam(eOneShaft* beam, float fade, float frequency, float amplitude, float width) {
  beam->fade = fade;
  if (eShaftElectricityModyfier* m = beam->modifier()) {
    m->lateralMode = true;
    m->frequency = frequency;
    m->setAmplitude(amplitude);
    m->setWidth(width);
  }
}
}  // namespace

// A non-zero result turns the actor away. The death message goes out here, during the traversal;
// m_hits serves to give the victims a beam afterwards.
int eShaftEffectIA::rejectActor(Actor* actor) {
  // The common node filter itself: this query's own node filter turns every other node away.
  if (const int common = eSphereIsectAction::rejectNode(actor)) return common;
  // The distance is taken between the origins, so an actor whose bounds reach into the sphere is
  // still turned away when its origin lies at or beyond the range.
  if (length(actor->world().pos - m_owner->world().pos) >= m_range) return 1;
  if (!actor->hasScriptClass(eString("Pigeon")) && !actor->hasScriptClass(eString("Boar"))) return 1;
  m_hits->append(actor);
  eMsg die("dieByTheElectricity");
  die.ref();
  actor->sendMsg(actor, &die);
  return 0;
}

eShaft::eShaft() = default;
eShaft::~eShaft() = default;

int eShaft::handleClassMsg(eObject* object, eMsg* msg) {
  if (msg->isKindOf<eEnumMsg>() && msg->is("enum")) {
    eEnumMsg* e = static_cast<eEnumMsg*>(msg);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumEvent("shaftTouching", nullptr);
    // The defaults repeat the member initialisers of the class, so a change has to be made in both
    // places.
    e->enumFloatProp("hurtRange", offsetof(eShaft, hurtRange), 300);
    e->enumFloatProp("freeShaftRange", offsetof(eShaft, freeShaftRange), 300);
    e->enumFloatProp("shaftTime", offsetof(eShaft, shaftTime), 400);
    e->enumGadgetProp("extraAlbox", offsetof(eShaft, extraAlbox), eExtraAlbox::staticTypeInfo());
    e->enumStringProp("bonesToAttach", offsetof(eShaft, bonesToAttach), "");
    e->enumStringProp("textureName", offsetof(eShaft, textureName), "particle//textures//shaft.bmp");
    e->enumBoolProp("isPotionShaft", offsetof(eShaft, isPotionShaft), false);
    e->enumIntProp("numSegmentsSmallShaft", offsetof(eShaft, numSegmentsSmallShaft), 12);
#pragma GCC diagnostic pop
    e->enumMessage("activate", nullptr);
    e->enumMessage("activateRandomShaftsToTheSky", nullptr);
    e->enumMessage("deactivate", nullptr);
    for (const char* ev : {"shaftActive", "shaftInactive", "shaftAttack"}) e->enumEvent(ev, nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eShaft>()) {
    auto* s = static_cast<eShaft*>(object);
    // The comma expression runs the call and then answers 1, so these messages do not go on to the
    // default handler.
    if (msg->is("activateRandomShaftsToTheSky")) return s->activate(true), 1;
    if (msg->is("activate")) return s->activate(false), 1;
    if (msg->is("deactivate")) return s->deactivate(), 1;
  }
  return defaultClassHandler(object, msg);
}

void eShaft::send(eObject* target, const char* name) {
  if (target) sendMsgByName(target, name);
}

eOneShaft* eShaft::beam(int i) const { return i >= 0 && i < m_beams.count() ? m_beams[i].get() : nullptr; }

void eShaft::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  // The group is found by the actor's name, so a repeated begin reuses it instead of adding a
  // second one.
  const eString groupName = eString("shaftsGroup") + actor->name();
  eNode* group = scene ? scene->findByName(groupName) : nullptr;
  if (!group || !group->isKindOf<eGroup>()) {
    eRefPtr<eGroup> made(new eGroup(groupName, nullptr));
    if (scene) scene->attachChild(made.get(), -1);
    group = made.get();
  }
  m_group = static_cast<eGroup*>(group);
  eRefPtr<eRefCounter> sparks = eResourceStorage::instance().getObject(SPARKS, &loadParticleResource);
  eNode* prototype = sparks && sparks->isKindOf<eNode>() ? static_cast<eNode*>(sparks.get()) : nullptr;
  if (!extraAlbox) error("eShaft::extraAlbox not set up correctly ");
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(textureName, &loadBitmapResource);
  if (bitmap) bitmap->setNoMipmaps(true);
  eRefPtr<eMaterial> material(new eMaterial(bitmap.get()));
  // The old blend bits are cleared first, as or-ing the additive mode over them could give a
  // different mode.
  material->setFlags(uint8_t((material->flags() & ~eMaterial::BLEND_MASK) | eMaterial::TWO_SIDED |
                             eMaterial::TM_ADDITIVE << eMaterial::BLEND_SHIFT));
  if (eTexture* texture = material->layer(0)) texture->setFlags(texture->flags() | eTexture::NO_MIPMAPS);
  m_beams.clear();
  // Beams 0 to 3 take the configurable segment count, 4 to 23 are the attack beams with 20
  // segments. spawnSmallBeams and firstIdleAttackBeam rely on this split by index.
  for (int i = 0; i < BEAMS; ++i) {
    eRefPtr<eOneShaft> beam(new eOneShaft);
    beam->init(material.get(), prototype, i < SMALL_BEAMS ? numSegmentsSmallShaft : ATTACK_SEGMENTS, m_group);
    if (isPotionShaft && i < SMALL_BEAMS && beam->modifier()) beam->modifier()->setWidth(POTION_WIDTH);
    m_beams.append(beam);
  }
  if (scene) scene->addUpdateListener(this);
  m_group->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
  for (int i = 0; i < theMPGame().localPlayerCount() && i < MAX_PLAYERS; ++i) {
    Actor* hero = theMPGame().entry(i).actor.get();
    managers[i] = hero ? static_cast<ePowerUpManagerMP*>(hero->findGadget(ePowerUpManagerMP::staticTypeInfo())) : nullptr;
  }
}

void eShaft::end() {
  Gadget::end();
  // The scene would otherwise go on calling postUpdate on a gadget that has ended.
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
}

eTransform* eShaft::findBone(Actor* actor, const char* name) {
  eNode* node = actor ? findNodeByNameAndType(actor, name, eTransform::staticTypeInfo()) : nullptr;
  if (!node) error("eTransform '%s' not found.", name);
  return static_cast<eTransform*>(node);
}

// Splits the text at semicolons, trims spaces and tabs and skips empty names: " a ; ;b" gives a
// and b. A trailing semicolon leaves p on the terminator, which ends the loop.
void eShaft::parseBoneList(int list, Actor* actor, const eString& text) {
  const char* p = text.c_str();
  while (*p) {
    const char* end = strchr(p, ';');
    const size_t n = end ? size_t(end - p) : strlen(p);
    size_t a = 0, b = n;
    while (a < b && (p[a] == ' ' || p[a] == '\t')) ++a;
    while (b > a && (p[b - 1] == ' ' || p[b - 1] == '\t')) --b;
    if (b > a) m_boneLists[list].append(findBone(actor, eString(p + a, b - a).c_str()));
    if (!end) break;
    p = end + 1;
  }
}

void eShaft::restart() {
  // The bones are looked up once and kept for later restarts, so a bonesToAttach changed after
  // that has no effect. The state below is reset each time.
  if (m_boneLists.count() == 0) {
    const eMPGame& game = theMPGame();
    if (bonesToAttach.isEmpty()) {
      for (int i = 0; i < game.localPlayerCount() && i < MAX_PLAYERS; ++i) {
        Actor* hero = theMPGame().entry(i).actor.get();
        if (hero == owner()) ownIndex = i;
        m_boneLists.append(eArray<eTransform*>());
        // The first player's manager alone decides which bone table all the players get.
        if (managers[0])
          for (const char* bone : BONES_WITH_MANAGER) m_boneLists.last().append(findBone(hero, bone));
        else
          for (const char* bone : BONES_WITHOUT_MANAGER) m_boneLists.last().append(findBone(hero, bone));
      }
    } else if (game.playersInGame() > 1 || game.viewPlayer() != -1) {
      for (int i = 0; i < game.localPlayerCount() && i < MAX_PLAYERS; ++i) {
        Actor* hero = theMPGame().entry(i).actor.get();
        const int g = findGadgetIndexByType(hero, staticTypeInfo());
        if (g < 0) continue;
        if (hero == owner()) ownIndex = m_boneLists.count();
        m_boneLists.append(eArray<eTransform*>());
        parseBoneList(m_boneLists.count() - 1, owner(), static_cast<eShaft*>(hero->gadgets[g].get())->bonesToAttach);
      }
    } else {
      ownIndex = 0;
      m_boneLists.append(eArray<eTransform*>());
      parseBoneList(0, owner(), bonesToAttach);
    }
  }
  for (int q = 0; q < MAX_PLAYERS; ++q) cooldown[q] = 0, touching[q] = false, touchTime[q] = 0;
  active = false;
  remaining = INACTIVE;
  for (eRefPtr<eOneShaft>& b : m_beams) b->reset();
  m_killTargets.clear();
}

// During a running period this starts the period over at full length and forgets the contacts, but
// does not reset beams already under way. With 400 ticks, new beams can start until 20 remain.
void eShaft::activate(bool sky) {
  skyMode = sky;
  remaining = shaftTime;
  active = true;
  for (int q = 0; q < MAX_PLAYERS; ++q) cooldown[q] = 0, touching[q] = false, touchTime[q] = 0;
  if (m_group) m_group->setFlags(eNode::ENABLED);
  send(owner(), "shaftActive");
  spawnTimer = 0;
}

// The period ends within the closing ticks and reports its end at once; the end itself reports it again.
void eShaft::deactivate() {
  if (!active) return;
  // The short rest lets running beams play on while step starts no new ones; a period already
  // closer to its end is not lengthened.
  if (remaining > CLOSING_TICKS) remaining = CLOSING_TICKS;
  send(owner(), "shaftInactive");
}

void eShaft::postUpdate() { step(eScene::current() ? eScene::current()->lastStep() : 0); }

// A list index into the own bone lists, clamped; an empty list has no bone.
eTransform* eShaft::randomBone(int list) {
  if (m_boneLists.count() == 0) return nullptr;
  list = list < 0 ? 0 : list >= m_boneLists.count() ? m_boneLists.count() - 1 : list;
  const eArray<eTransform*>& bones = m_boneLists[list];
  if (bones.count() == 0) return nullptr;
  int i = int(rnd() * float(bones.count()));
  return bones[i >= bones.count() ? bones.count() - 1 : i];
}

// One of the first two bones of the own list (the hands); the first non-empty list when the own one is empty.
eTransform* eShaft::randomHandBone() {
  // With no lists at all this can give -1, but the loop and the check after it stop on the zero
  // count before it is used as an index.
  int list = ownIndex < 0 ? 0 : ownIndex >= m_boneLists.count() ? m_boneLists.count() - 1 : ownIndex;
  for (int k = 0; k < m_boneLists.count() && m_boneLists[list].count() == 0; ++k) list = (list + 1) % m_boneLists.count();
  if (m_boneLists.count() == 0 || m_boneLists[list].count() == 0) return nullptr;
  const eArray<eTransform*>& bones = m_boneLists[list];
  int i = int(2 * rnd());
  return bones[i >= bones.count() ? bones.count() - 1 : i];
}

// Callers compare the result with the straight length: equal within 1 unit means the way is clear.
// Without a collision box the straight length itself comes back, so hasLineOfSight is then true
// and pickFreeTarget finds nothing.
float eShaft::traceDistance(const ePoint3& from, const ePoint3& to) {
  eALBox* box = extraAlbox && extraAlbox->boxGroup() ? extraAlbox->boxGroup()->getALBox() : nullptr;
  if (!box) return length(to - from);
  eClosestDistanceTracer tracer(TRACE_EXCLUDE_MASK);
  return tracer.traceDistance(eColliderList(*box), from, to);
}

bool eShaft::pickFreeTarget(eTransform*& source, ePoint3& target) {
  source = randomHandBone();
  const float x = rnd() - 0.5f, y = rnd() - 0.5f, z = rnd() - 0.5f;
  if (!source) return false;
  const ePoint3 p = owner()->world().pos + normalised(ePoint3{x, y, z}) * freeShaftRange;
  const ePoint3 b = source->world().pos;
  const float full = length(p - b);
  const float h = traceDistance(b, p);
  // A target needs a surface in the way, at least 100 units off. With full 400 and a hit at 250,
  // the beam ends 250 - 16 = 234 units from the bone, just short of the surface.
  if (h < MIN_FREE_DISTANCE || std::fabs(h - full) < 1 || full <= 0) return false;
  target = b + (p - b) * ((h - SURFACE_GAP) / full);
  return true;
}

void eShaft::pickRandomPoint(eTransform*& source, ePoint3& target) {
  source = randomHandBone();
  const float x = rnd() - 0.5f, y = rnd() - 0.5f, z = rnd() - 0.5f;
  // No trace is made here, so the point can lie behind or inside geometry.
  target = owner()->world().pos + normalised(ePoint3{x, y, z}) * RANDOM_POINT_DISTANCE;
}

bool eShaft::hasLineOfSight(Actor* target) {
  // The test runs between the two raised origins, not from the bone where the beam will start.
  const ePoint3 from = owner()->world().pos + ePoint3{0, 0, EYE_HEIGHT};
  const ePoint3 to = target->world().pos + ePoint3{0, 0, EYE_HEIGHT};
  return std::fabs(traceDistance(from, to) - length(to - from)) < 1;
}

eOneShaft* eShaft::firstIdleAttackBeam() {
  for (int i = SMALL_BEAMS; i < m_beams.count(); ++i)
    if (m_beams[i]->isIdle()) return m_beams[i].get();
  return nullptr;
}

// The beams share spawnTimer and each idle one adds dt to it, so with four idle beams it runs at
// least four times as fast as the clock. Any start sets it back to 0.
void eShaft::spawnSmallBeams(float dt) {
  for (int i = 0; i < SMALL_BEAMS && i < m_beams.count(); ++i) {
    eOneShaft* b = m_beams[i].get();
    if (!b->isIdle()) continue;
    eTransform* bone = nullptr;
    ePoint3 point{0, 0, 0};
    // The call is made in each mode because the potion pattern uses the bone too, which can be set
    // even when found is false.
    const bool found = pickFreeTarget(bone, point);
    spawnTimer += dt;
    bool spawned = false;
    if (skyMode) {
      // With four idle beams and dt 1 the timer reads 41 at the first beam of the eleventh step.
      // That beam starts, and the reset makes the others wait.
      if (spawnTimer > SKY_SPAWN_TICKS) {
        const eArray<eTransform*>* first = m_boneLists.count() ? &m_boneLists[0] : nullptr;
        b->setSource(first && first->count() ? (*first)[0] : owner());
        eQuat turn;
        // A full turn is 65536 units, so a draw of 0.25 gives 16384, a quarter turn about the z
        // axis.
        turn.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(rnd() * FULL_TURN_DEGREES * TURN_UNITS / FULL_TURN_DEGREES));
        const ePoint3 v = turn.rotateVector(ePoint3{0, SKY_MIN_DISTANCE + SKY_DISTANCE_RANGE * rnd(), 0});
        aimAt(b, owner()->world().pos + ePoint3{v.x, v.y, SKY_HEIGHT});
        styleBeam(b, 0.4f, 1, 100, 50);
        b->start(2 + 2 * rnd());
        spawned = true;
      }
    } else if (isPotionShaft) {
      // The first beam runs from a hand to a point that turns with the actor, the other three from
      // the actor itself straight up.
      if (i == 0) {
        b->setSource(bone ? bone : owner());
        aimAt(b, owner()->world().pos + owner()->world().rot.rotateVector(ePoint3{-POTION_OFFSET, 0, POTION_OFFSET}));
      } else {
        b->setSource(owner());
        aimAt(b, owner()->world().pos + ePoint3{0, 0, POTION_OFFSET});
      }
      styleBeam(b, 0.9f, b->modifier() ? b->modifier()->frequency : 1, 50, POTION_WIDTH);
      b->start(15 + 6 * rnd());
      spawned = true;
    } else if (found && bone) {
      b->setSource(bone);
      aimAt(b, point);
      b->start(6 + 6 * rnd());
      spawned = true;
    } else {
      // A miss counts dt twice, here and above. With dt 1 the eighth miss in a row brings the
      // timer to 16, past the limit of 15, and a beam starts towards an untraced point.
      spawnTimer += dt;
      if (spawnTimer > RANDOM_SPAWN_TICKS) {
        pickRandomPoint(bone, point);
        if (bone) {
          b->setSource(bone);
          aimAt(b, point);
          b->start(6 + 6 * rnd());
          spawned = true;
        }
      }
    }
    if (spawned) spawnTimer = 0;
  }
}

// Contact is a timed state: it begins within hurtRange and then lasts, even if the player leaves,
// until step clears it. With dt 1, beams can start while touchTime is 1 to 40, 41 to 60 is a
// pause, and at 61 the contact is cleared, so the next one sends its messages again.
void eShaft::attackPlayers(float dt) {
  const eMPGame& game = theMPGame();
  for (int q = 0; q < game.localPlayerCount() && q < MAX_PLAYERS; ++q) {
    if (q == ownIndex) continue;
    Actor* target = theMPGame().entry(q).actor.get();
    if (!target || !target->hasFlags(eNode::ENABLED) || arePartnerActors(owner(), target)) continue;
    if (length(target->world().pos - owner()->world().pos) < hurtRange || touching[q]) touchTime[q] += dt;
    else continue;
    // activate sets the cooldown to 0 and step lowers it after this call, so no attack on a player
    // starts in the first step of a period.
    if (touchTime[q] <= CONTACT_TICKS && hasLineOfSight(target) && cooldown[q] < 0) {
      if (eOneShaft* b = firstIdleAttackBeam()) {
        if (rnd() < ATTACK_CHANCE) {
          b->setSource(randomBone(ownIndex));
          eTransform* aim = randomBone(q);
          b->aimAtNode(aim ? static_cast<eNode*>(aim) : target);
          b->start(3 + 3 * rnd());
          // From -1.5 with a draw of 0.5 this gives -1.5 + 1.1 = -0.4, which still allows a beam
          // in the next step; from -5 it counts from 0 and gives 1.1.
          cooldown[q] = (cooldown[q] < COOLDOWN_FLOOR ? 0 : cooldown[q]) + COOLDOWN_RANGE * rnd();
        } else {
          eTransform* from = randomBone(q);
          b->setSource(from ? static_cast<eNode*>(from) : target);
          const float r1 = rnd(), r2 = rnd(), r3 = rnd();
          // The end point is scattered by up to 150 units on each axis around the target.
          aimAt(b, target->world().pos + ePoint3{r1 - 0.5f, r2 - 0.5f, r3 - 0.5f} * SCATTER);
          b->start(7 + 5 * rnd());
          cooldown[q] = 0;
        }
      }
    }
    // Sent once per contact, whether or not a beam started, so a player without line of sight is
    // told too.
    if (!touching[q]) {
      if (managers[q]) managers[q]->setLastAttacker(owner());
      send(target, "shaftTouching");
      send(owner(), "shaftAttack");
    }
    touching[q] = true;
  }
}

void eShaft::step(float dt) {
  if (!active) {
    // The group is switched off in the first step after the end; later steps find the flag already
    // clear.
    if (m_group && m_group->hasFlags(eNode::ENABLED)) m_group->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
    return;
  }
  remaining -= dt;
  if (remaining < 0) {
    send(owner(), "shaftInactive");
    active = false;
    return;
  }
  // In the closing ticks nothing new starts and cooldowns and contacts stand still, while the
  // beams below keep updating.
  if (remaining > CLOSING_TICKS) {
    spawnSmallBeams(dt);
    m_killTargets.clear();
    if (eALBox* box = extraAlbox && extraAlbox->boxGroup() ? extraAlbox->boxGroup()->getALBox() : nullptr) {
      eShaftEffectIA query(owner(), hurtRange, &m_killTargets);
      query.setSphere(hurtRange, owner()->world().pos);
      query.setHitListener(owner());
      query.setFindAll(true);
      query.traverseColliders(*box);
    }
    // Animals take idle attack beams before the players do; when none is left, a victim goes
    // without one.
    for (eNode* killed : m_killTargets)
      if (eOneShaft* b = firstIdleAttackBeam()) {
        b->setSource(randomBone(ownIndex));
        b->aimAtNode(killed);
        b->start(5 + 4 * rnd());
      }
    attackPlayers(dt);
    for (int q = 0; q < MAX_PLAYERS; ++q) {
      cooldown[q] -= dt;
      if (touching[q] && touchTime[q] > CONTACT_RESET_TICKS) touching[q] = false, touchTime[q] = 0;
    }
  }
  for (eRefPtr<eOneShaft>& b : m_beams) b->update(dt);
}
