#pragma once
// eWaterCircles: ripples around a wading actor and splashes (a particle effect, an animated model, scattered small
// rings and spreading big rings) drawn from five slots that every such gadget of a scene shares; eWaterCircle is
// one fixed pool of ring nodes of a slot.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eEnvironment;
class eGroup;
class eHistory;
class eNode;
class ePivot;
class eTransform;

class eWaterCircle : public eRefCounter {
 public:
  void build(const char* archiveName, int count, eGroup* group);
  void setParameters(float startScale, float growth, float lifetime, float spawnInterval);
  void step(float time, float dt, const ePoint3& position, const eQuat& rotation, bool spawn);
  void reset();
  void release();

  int ringCount() const { return m_rings.count(); }
  int activeCount() const { return m_activeRings.count(); }
  int freeCount() const { return m_freeRings.count(); }
  eTransform* ring(int i) const { return m_rings[i].get(); }
  int activeRing(int i) const { return m_activeRings[i]; }
  float age(int i) const { return m_ages[i]; }
  float spawnInterval() const { return m_spawnInterval; }
  float lastSpawnTime() const { return m_lastSpawnTime; }
  float startScale() const { return m_startScale; }
  float growth() const { return m_growth; }
  float lifetime() const { return m_lifetime; }

 private:
  eArray<eRefPtr<eTransform>> m_rings;
  eArray<float> m_ages;
  eArray<int32_t> m_freeRings;
  eArray<int32_t> m_activeRings;
  eRefPtr<eNode> m_ringGroup;
  float m_lastSpawnTime = 0;
  float m_startScale = 0.5f;
  float m_growth = 2.5f;
  float m_lifetime = 30;
  float m_spawnInterval = 1;
};

class eWaterCircles : public Gadget {
  E_DECLARE_CLASS(eWaterCircles)
 public:
  static constexpr int SLOT_COUNT = 5;
  static constexpr const char* GROUP_NAME = "waterCirclesGroup";
  static constexpr const char* RING_ARCHIVE = "rainDrop.ar";
  static constexpr const char* SPLASH_PARTICLES = "particle/fx/waterSplash.ar";
  static constexpr const char* SPLASH_SAMPLE = "quib/splash.wav";
  static constexpr int SMALL_RINGS = 16;
  static constexpr int BIG_RINGS = 10;
  static constexpr float SPLASH_TRACK_END = 16;
  static constexpr float SMALL_RINGS_TIME = 14;
  static constexpr float BIG_RINGS_TIME = 10;
  // The splash model hides this long after the splash.
  static constexpr float SPLASH_MODEL_TIME = 25;
  static constexpr float SPLASH_MODEL_LATE = 100;
  static constexpr float SPLASH_MODEL_DONE = 200;
  static constexpr float STILL_DISTANCE = 2;
  static constexpr float STILL_INTERVAL = 4;
  static constexpr float MOVING_INTERVAL = 1;
  static constexpr float RIPPLE_SPREAD = 32;
  static constexpr float SMALL_SPREAD = 128;
  static constexpr float SMALL_SPREAD_SCALE = 1.5f;
  static constexpr float SPLASH_RAISE = 8;
  static constexpr float FULL_VOLUME_DISTANCE = 1000;
  static constexpr float FADE_DISTANCE = 9000;
  static constexpr float MIN_VOLUME = 0.2f;
  static constexpr float SPLASH_VOLUME = 0.6f * 0.6f;

  // The five slots a scene's gadgets share.
  struct Slot {
    eRefPtr<eWaterCircle> ripples, smallRings, bigRings;
    eRefPtr<eGroup> group;
    eRefPtr<eTransform> splashHolder;
    eRefPtr<ePivot> splashPivot;
    eRefPtr<eNode> splashModel;
  };
  struct SharedSlots {
    Slot slots[SLOT_COUNT];
    eArray<int32_t> freeSlots;
    eRefPtr<eEnvironment> group;
    eNode* ambientEmitter = nullptr;  // not counted: the scene holds it
    bool sampleAvailable = false;
    // Set while the slots wait for the restart that stacks them as free.
    bool built = false;
    // Gadgets begun on these slots and not yet ended.
    int users = 0;
  };
  static SharedSlots& shared();

  eWaterCircles();
  ~eWaterCircles() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void splashAt(const ePoint3& position);

  int slotIndex() const { return m_slotIndex; }
  bool ripplesOn() const { return m_ripplesOn; }
  eNode* boneNode() const { return m_boneNode; }
  const ePoint3& splashPosition() const { return m_splashPosition; }
  // The volume factor of the splash sound at that distance from the listener.
  static float distanceVolume(float distance);

  bool splashAtBoneOnly = false;
  eString boneName = "Undefined bone i eWaterCircles habdler";
  int32_t numCircles = 32;
  float zOffset = 0;
  bool playSound = false;
  float bigCirclesTime = 80;
  float bigCirclesScale = 1;
  float smallCirclesTime = 40;
  float smallCirclesScale = 1;
  eHistory* history = nullptr;  // not counted: a gadget of the same actor
  eString waterSplashName = "water_splash.ar";

 private:
  void buildSlots();
  void refreshSplashParameters();
  void returnSlot();
  void playSplashSound();
  static void tearDownSlots();

  eRefPtr<eEnvironment> m_circlesGroup;
  eNode* m_boneNode = nullptr;  // not counted
  bool m_ripplesOn = false;
  bool m_smallRingsOn = false;
  float m_smallRingsTimer = 0;
  bool m_bigRingsOn = false;
  float m_bigRingsTimer = 0;
  ePoint3 m_splashPosition{0, 0, 0};
  bool m_slotsBuilt = false;
  int32_t m_slotIndex = -1;
  ePoint3 m_lastSourcePosition{0, 0, 0};
  float m_splashModelTime = 0;
  bool m_counted = false;
};
