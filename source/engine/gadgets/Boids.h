/*
 * Holds the state of a school between updates. begin fills m_boids with child actors of the owner
 * and end empties it; most other members are script properties, next to the box derived from them
 * and the scratch result of findNeighbours that one call of steer uses. createBoids and
 * findNeighbours are virtual, so a subclass can supply other creatures or another choice of
 * neighbours.
 */
#pragma once
// eBoids: a school of small creatures inside a box around the actor, each steering by separation, cohesion
// and alignment with its nearest neighbours, pushed back from (or wrapping around) the walls and fleeing the
// hero.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eBoids : public Gadget {
  E_DECLARE_CLASS(eBoids)
 public:
  static constexpr int MAX_NEIGHBOURS = 8;
  // The longest step an update takes.
  static constexpr float MAX_STEP = 1.1f;

  // What one creature carries between updates. direction is kept at length 1 and starts along -y,
  // the way an unturned mesh faces.
  struct Boid {
    ePoint3 direction{0, -1, 0};
    float speedFactor = 1;
    // A skipped boid is not steered but still counts as a neighbour of the others.
    bool skip = false;
    eRefPtr<Actor> actor;
  };

  eBoids();
  ~eBoids() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;

  virtual void createBoids();
  virtual void findNeighbours(int index);

  int boidCount() const { return m_boids.count(); }
  const Boid& boid(int i) const { return m_boids[i]; }
  const ePoint3& boxMin() const { return m_boxMin; }
  const ePoint3& boxMax() const { return m_boxMax; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void placeBoids();
  void computeBox();
  void steer(int index, const ePoint3& hero, const ePoint3& ownerMove, float dt);

  eArray<Boid> m_boids;
  ePoint3 m_boxMin{0, 0, 0};
  ePoint3 m_boxMax{0, 0, 0};
  // Indices into m_boids; only the first m_neighbourCount are valid, and only until the next
  // search.
  int m_neighbours[MAX_NEIGHBOURS] = {};
  int m_neighbourCount = 0;
  float m_separation = 200;
  float m_cohesion = 0.9f;
  float m_alignment = 0.36f;
  float m_dirInterpolation = 0.1f;
  float m_neighbourhood = 512;
  float m_heroRadius = 256;
  float m_heroInfluence = 512;
  float m_heroVelocityInfluence = 32;
  float m_boundInfluence = 1024;
  float m_hardTurnSpeedIncrease = 0.04f;
  float m_easyTurnSpeedDecrease = 0.3f;
  float m_maxVelocityFactor = 2;
  float m_minVelocityFactor = 0.5f;
  float m_velocity = 20;
  float m_animRateFactor = 1;
  float m_zDirectionDumper = 0.9f;
  [[maybe_unused]] int32_t m_animUp = 0;  // declared to scripts; moves nothing
  [[maybe_unused]] int32_t m_animDown = 0;
  float m_directionUpAlignFactor = 1;
  float m_directionDownAlignFactor = 1;
  float m_zDirectionSpeedChange = 1;
  bool m_run2D = false;
  bool m_wrap = true;
  [[maybe_unused]] float m_beginBlendRange = 150;
  // Offsets from the owner's world position; computeBox turns them into m_boxMin and m_boxMax.
  float m_minX = 0, m_minY = 0, m_minZ = 0;
  float m_maxX = 0, m_maxY = 0, m_maxZ = 0;
  float m_boidsScale = 1;
  int32_t m_numBoids = 8;
  eString m_boidName;
  ePoint3 m_lastOwnerPos{0, 0, 0};
  bool m_useXrefProxy = true;
};
