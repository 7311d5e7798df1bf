/*
 * Fills a box around the owning actor with copies of a small actor and steers them as a school.
 * begin measures the box, clones the copies as children of the owner and lists them in m_boids;
 * update then moves the box with the owner and steers the boids one by one. Steering sums the
 * pushes from neighbours, walls and hero into one direction and adjusts a speed factor that a boid
 * carries from update to update. The children's local positions count as world positions, because
 * placeBoids clears their SRP inheritance.
 */
#include "engine/gadgets/Boids.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eBoids, eBoids, &eBoids::classHandler)

namespace {
// A whole turn is 65536 units: 2 * 3.14159 * 10430.378 is about 65536.
constexpr float ANGLE_UNITS_PER_RADIAN = 10430.378f;
constexpr float HALF_TURN = 3.14159f;
constexpr float QUARTER_TURN = 1.570795f;
// Start positions this near a side wall move inside by the separation; the floor and ceiling margin.
constexpr float SIDE_MARGIN = 32;
constexpr float FLOOR_MARGIN = 16;
constexpr float WALL_SLOWING = 0.5f;
constexpr float SPEED_STEP = 0.01f;
constexpr float TURN_SHARE = 0.2f;
constexpr float MIN_PITCH_LENGTH = 0.0001f;

// A value that is not a number takes the lower limit.
float clampTo(float v, float lo, float hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }
}  // namespace

eBoids::eBoids() = default;
eBoids::~eBoids() = default;

// The limits are offsets from the owner's position along the world axes; its rotation and scale do
// not count.
void eBoids::computeBox() {
  const ePoint3 p = owner()->world().pos;
  m_boxMin = ePoint3{m_minX, m_minY, m_minZ} + p;
  m_boxMax = ePoint3{m_maxX, m_maxY, m_maxZ} + p;
}

void eBoids::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_boids.freeStorage();
  if (!actor) return;
  turnCollisionOff(actor, false, false);
  // The order matters: placeBoids needs the box and the children that createBoids attaches.
  computeBox();
  createBoids();
  placeBoids();
}

void eBoids::end() {
  m_boids.freeStorage();
  Gadget::end();
}

void eBoids::createBoids() {
  // Drops the last three characters of the name: ten leave seven, and three or fewer leave none.
  const int cut = m_boidName.length() > 3 ? m_boidName.length() - 3 : 0;
  const eString mesh = m_boidName.mid(0, cut);
  const eString text = "?simulated actor rybeczka { prop misc.mesh = \"" + mesh + "\" prop misc.xref = true }";
  eRefPtr<Actor> prototype;
  if (m_useXrefProxy) {
    prototype = getActorPrototype(text);
  } else {
    eRefPtr<eRefCounter> object = eResourceStorage::instance().getObject(text, &loadObjectsResource);
    if (object && object->isKindOf<Actor>()) prototype = static_cast<Actor*>(object.get());
  }
  if (!prototype) return;
  turnCollisionOff(prototype.get(), false, false);
  for (int i = 0; i < m_numBoids; ++i) {
    Cloner cloner;
    eObject* copy = cloner.clone(prototype.get());
    if (copy && copy->isKindOf<Actor>()) static_cast<Actor*>(copy)->attachTo(owner(), -1);
  }
}

void eBoids::placeBoids() {
  const ePoint3 centre = (m_boxMin + m_boxMax) * 0.5f;
  const float spread = 2 * m_separation;
  Actor* owner = this->owner();
  // Takes in every actor among the owner's children, also one that createBoids did not attach.
  for (int i = 0; i < owner->childCount(); ++i) {
    eNode* child = owner->child(i);
    if (!child->isKindOf<Actor>()) continue;
    Actor* a = static_cast<Actor*>(child);
    const float r1 = randomFloat01();
    const float r2 = randomFloat01();
    const float r3 = randomFloat01();
    ePoint3 p = centre + ePoint3{r3 * spread, r2 * spread, r1 * spread / 2};
    if (p.x < m_boxMin.x + SIDE_MARGIN) p.x = m_boxMin.x + m_separation;
    if (p.x > m_boxMax.x - SIDE_MARGIN) p.x = m_boxMax.x - m_separation;
    if (p.y < m_boxMin.y + SIDE_MARGIN) p.y = m_boxMin.y + m_separation;
    if (p.y > m_boxMax.y - SIDE_MARGIN) p.y = m_boxMax.y - m_separation;
    if (m_run2D)
      p.z = m_boxMin.z;
    else if (p.z < m_boxMin.z + FLOOR_MARGIN || p.z > m_boxMax.z - FLOOR_MARGIN)
      p.z = (m_boxMin.z + m_boxMax.z) / 2;
    a->setCtrl(nullptr);
    // Without inheritance the owner does not carry the boid along; its movement reaches steer as
    // one more push.
    a->clearFlags(ePivot::SRP_INHERITANCE);
    a->setPosition(p);
    a->setScale(m_boidsScale);
    a->invalidateBound();
    a->setInitialSRP(a->local());
    Boid b;
    b.actor = a;
    m_boids.append(b);
  }
}

// Without this the first update would measure the owner's movement from a stale position.
void eBoids::enterState(State*) {
  if (owner()) m_lastOwnerPos = owner()->world().pos;
}

// Takes the first MAX_NEIGHBOURS boids in range in list order, not the closest: with ten in range
// the last two are left out. The result stays in m_neighbours until the next call.
void eBoids::findNeighbours(int index) {
  m_neighbourCount = 0;
  const ePoint3& p = m_boids[index].actor->local().pos;
  for (int j = 0; j < m_boids.count() && m_neighbourCount < MAX_NEIGHBOURS; ++j) {
    if (j == index) continue;
    if ((m_boids[j].actor->local().pos - p).length() < m_neighbourhood) m_neighbours[m_neighbourCount++] = j;
  }
}

void eBoids::update(eAnimate* anim) {
  Actor* actor = owner();
  if (!actor) return;
  float dt = anim ? anim->lastStep() : actor->anim().lastStep();
  if (dt > MAX_STEP) dt = MAX_STEP;
  ePoint3 ownerMove{0, 0, 0};
  if (m_boidName.length() > 0) {
    computeBox();
    // Done before the hero test, so movement does not pile up while there is no hero.
    ownerMove = actor->world().pos - m_lastOwnerPos;
    m_lastOwnerPos = actor->world().pos;
  }
  const Actor* hero = theGadgetHost().getHero();
  if (!hero || m_boids.count() < 2) return;
  const ePoint3 h = hero->world().pos;
  // Boids move in place, so a later one already sees the new positions of those before it.
  for (int i = 0; i < m_boids.count(); ++i)
    if (!m_boids[i].skip) steer(i, h, ownerMove, dt);
}

void eBoids::steer(int i, const ePoint3& hero, const ePoint3& ownerMove, float dt) {
  Boid& b = m_boids[i];
  ePoint3 p = b.actor->local().pos;
  const ePoint3 d = b.direction;
  ePoint3 separation{0, 0, 0}, cohesion{0, 0, 0}, alignment{0, 0, 0};
  findNeighbours(i);
  if (m_neighbourCount > 0) {
    for (int k = 0; k < m_neighbourCount; ++k) {
      const Boid& n = m_boids[m_neighbours[k]];
      const ePoint3 away = p - n.actor->local().pos;
      const float sq = away.squaredLength();
      // Dividing by the squared length leaves a push of 1 / distance: 0.1 at ten units. Closer
      // than one unit the raw offset is used, which keeps the push from growing without limit.
      separation += sq < 1 ? away : away / sq;
      cohesion -= away;
      alignment += n.direction;
    }
    cohesion = (cohesion / float(m_neighbourCount)).normalize();
    alignment = (alignment / float(m_neighbourCount)).normalize();
  }
  ePoint3 walls{0, 0, 0};
  if (!m_wrap) {
    // Inside the box each axis pushes away from the nearer wall, and the two parts cancel out in
    // the middle. Ten units from the low wall of a box 100 wide, x gets 1/10 - 1/90 = 0.089.
    walls = ePoint3{1 / (p.x - m_boxMin.x) + 1 / (p.x - m_boxMax.x), 1 / (p.y - m_boxMin.y) + 1 / (p.y - m_boxMax.y),
                    1 / (p.z - m_boxMin.z) + 1 / (p.z - m_boxMax.z)};
    if (walls.length() > WALL_SLOWING)
      b.speedFactor -= SPEED_STEP;
    else if (b.speedFactor < 1)
      b.speedFactor += SPEED_STEP;
  }
  ePoint3 flight{0, 0, 0};
  const float heroDistance = (hero - p).length();
  if (heroDistance < m_heroRadius) {
    flight = (p - hero) / (heroDistance * heroDistance);
    // The closer the hero, the larger the boost: with an influence of 32, a hero 64 units away
    // adds 0.5 per update. Outside the radius the excess over 1 wears off by SPEED_STEP.
    b.speedFactor += clampTo(m_heroVelocityInfluence / heroDistance, SPEED_STEP, 1);
  } else if (b.speedFactor > 1) {
    b.speedFactor -= SPEED_STEP;
  }
  ePoint3 s = walls * m_boundInfluence + separation * m_separation + cohesion * m_cohesion + alignment * m_alignment +
              flight * m_heroInfluence + ownerMove;
  if (m_run2D) s.z = 0;
  // A boid on a wall of a box without depth sees an infinite push: it keeps its course instead.
  if (!std::isfinite(s.squaredLength())) s = ePoint3{0, 0, 0};
  s = (s * dt).normalize();
  // Positive when the steering points against the course. With dt = 1 and the default factors a
  // full reversal adds 0.04 to the speed factor, and flying straight on takes 0.3 away.
  float turn = -s.dot(d) * dt;
  turn *= turn > 0 ? m_hardTurnSpeedIncrease : m_easyTurnSpeedDecrease;
  // With a positive m_zDirectionSpeedChange climbing costs speed and diving gains it. The limits
  // are applied here, after the changes above, so those may overshoot for a moment.
  b.speedFactor = clampTo(b.speedFactor + turn - dt * m_zDirectionSpeedChange * d.z, m_minVelocityFactor,
                          m_maxVelocityFactor);
  // The index adds a little, 0.07 for boid 7, so the animations of equally fast boids drift apart.
  b.actor->anim().setRate(b.speedFactor * m_animRateFactor + float(i) / 100, 0);
  ePoint3 n = s * m_dirInterpolation + d * (1 - m_dirInterpolation);
  n.z = m_run2D ? 0 : n.z * m_zDirectionDumper;
  n.normalize();
  if (m_wrap) {
    // Wrapping shifts by one whole box size before the move and covers x and y only: 5 units below
    // the minimum becomes 5 below the maximum.
    const ePoint3 size = m_boxMax - m_boxMin;
    if (p.x < m_boxMin.x) p.x += size.x;
    if (p.x > m_boxMax.x) p.x -= size.x;
    if (p.y < m_boxMin.y) p.y += size.y;
    if (p.y > m_boxMax.y) p.y -= size.y;
  }
  p += n * (dt * m_velocity * b.speedFactor);
  if (!m_wrap) {
    // Staying one unit off the walls keeps the reciprocals of the wall push finite in the next
    // update, as long as the box stays put.
    p.x = clampTo(p.x, m_boxMin.x + 1, m_boxMax.x - 1);
    p.y = clampTo(p.y, m_boxMin.y + 1, m_boxMax.y - 1);
    p.z = clampTo(p.z, m_boxMin.z + 1, m_boxMax.z - 1);
  }
  b.actor->setPosition(p);
  b.actor->invalidateBound();
  b.direction = n;
  eQuat r;
  // An unturned mesh faces -y: for the direction (0, -1, 0) atan2 gives half a turn, and adding
  // another half makes a whole one.
  r.setAxisAngle16(ePoint3{0, 0, 1}, int32_t((std::atan2(n.x, n.y) + HALF_TURN) * ANGLE_UNITS_PER_RADIAN));
  float v = n.z;
  v *= v > 0 ? m_directionUpAlignFactor : m_directionDownAlignFactor;
  const float h = std::sqrt(n.x * n.x + n.y * n.y);
  if (h > MIN_PITCH_LENGTH) {
    const ePoint3 axis = r.rotateVector(ePoint3{1, 0, 0});
    eQuat pitch;
    // Level flight gives atan2(-h, 0), minus a quarter turn, so the sum is 0; climbing with v
    // equal to h gives an eighth of a turn, about 8192 units.
    pitch.setAxisAngle16(axis, int32_t((std::atan2(-h, v) + QUARTER_TURN) * ANGLE_UNITS_PER_RADIAN));
    r = r * pitch;
  }
  // Turns a fifth of the way per update, so the body trails the course: after five updates towards
  // a fixed target about a third of the angle is left.
  b.actor->setRotation(eQuat::slerp(b.actor->world().rot, r, TURN_SHARE));
  b.actor->invalidateBound();
}

// Answers an enumeration request with the script properties, each tied to a member by its offset,
// then passes the message on to the default handler in either case.
int eBoids::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    struct FloatProp {
      const char* name;
      size_t offset;
      float value;
    };
    // The last column repeats the member initializers in Boids.h; change both together.
    const FloatProp floats[] = {
        {"boidsNeighbourhood", offsetof(eBoids, m_neighbourhood), 512},
        {"separation", offsetof(eBoids, m_separation), 200},
        {"cohesion", offsetof(eBoids, m_cohesion), 0.9f},
        {"alignment", offsetof(eBoids, m_alignment), 0.36f},
        {"dirInterpolation", offsetof(eBoids, m_dirInterpolation), 0.1f},
        {"boundInfluence", offsetof(eBoids, m_boundInfluence), 1024},
        {"heroRadius", offsetof(eBoids, m_heroRadius), 256},
        {"heroInfluence", offsetof(eBoids, m_heroInfluence), 512},
        {"heroVelocityInfluence", offsetof(eBoids, m_heroVelocityInfluence), 32},
        {"hardTurnSpeedIncrease", offsetof(eBoids, m_hardTurnSpeedIncrease), 0.04f},
        {"easyTurnSpeedDecrease", offsetof(eBoids, m_easyTurnSpeedDecrease), 0.3f},
        {"maxVelocityFactor", offsetof(eBoids, m_maxVelocityFactor), 2},
        {"minVelocityFactor", offsetof(eBoids, m_minVelocityFactor), 0.5f},
        {"velocity", offsetof(eBoids, m_velocity), 20},
        {"animRateFactor", offsetof(eBoids, m_animRateFactor), 1},
        {"zDirectionDumper", offsetof(eBoids, m_zDirectionDumper), 0.9f},
    };
    for (const FloatProp& f : floats) e->enumFloatProp(f.name, int(f.offset), f.value);
    e->enumIntProp("animUp", offsetof(eBoids, m_animUp), 0);
    e->enumIntProp("animDown", offsetof(eBoids, m_animDown), 0);
    e->enumFloatProp("directionUpAlignFactor", offsetof(eBoids, m_directionUpAlignFactor), 1);
    e->enumFloatProp("directionDownAlignFactor", offsetof(eBoids, m_directionDownAlignFactor), 1);
    e->enumFloatProp("zDirectionSpeedChange", offsetof(eBoids, m_zDirectionSpeedChange), 1);
    e->enumFloatProp("minX", offsetof(eBoids, m_minX), 0);
    e->enumFloatProp("minY", offsetof(eBoids, m_minY), 0);
    e->enumFloatProp("minZ", offsetof(eBoids, m_minZ), 0);
    e->enumFloatProp("maxX", offsetof(eBoids, m_maxX), 0);
    e->enumFloatProp("maxY", offsetof(eBoids, m_maxY), 0);
    e->enumFloatProp("maxZ", offsetof(eBoids, m_maxZ), 0);
    e->enumIntProp("numBoids", offsetof(eBoids, m_numBoids), 8);
    e->enumStringProp("boidName", offsetof(eBoids, m_boidName), "");
    e->enumFloatProp("boidsScale", offsetof(eBoids, m_boidsScale), 1);
    e->enumBoolProp("useXrefProxy", offsetof(eBoids, m_useXrefProxy), true);
    e->enumBoolProp("run2D", offsetof(eBoids, m_run2D), false);
    e->enumBoolProp("wrap", offsetof(eBoids, m_wrap), true);
    e->enumFloatProp("beginBlendRange", offsetof(eBoids, m_beginBlendRange), 150);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
