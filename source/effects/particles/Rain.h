#pragma once
// eRain: the snow system as falling grey streaks around the camera, with pools of drops and splashes shown where
// a random vertical trace meets the ground, and an ambient rain sound that follows the fade.
#include <cstdint>

#include "core/lang/Array.h"
#include "effects/particles/Snow.h"
#include "engine/sound/Sound.h"

class eEnvironment;
class eNode;
class eTransform;

// Eases the rain voice towards the rain's alpha and lets it swell and ebb.
class eRainSoundCallback : public eSoundCallback {
  E_DECLARE_CLASS(eRainSoundCallback)
 public:
  static constexpr float KEEP = 0.9f;
  static constexpr float BASE_VOLUME = 0.79f;
  static constexpr float SWELL = 0.2f;
  // Degrees of the swell per scene tick: one period in 180 ticks.
  static constexpr float SWELL_DEGREES_PER_TICK = 2;

  bool onSoundUpdate(eSound* sound, eAnimate* context, float step, float time) override;

  float rainTargetVolume = 1;
  float rainCurrentVolume = 0;
};

class eRain : public eSnow {
  E_DECLARE_CLASS(eRain)
 public:
  static constexpr float CLUSTER_OFFSET_X = 16;
  static constexpr float CLUSTER_OFFSET_Y = 8;
  static constexpr int DROP_COUNT = 61;
  static constexpr int SPLASH_COUNT = 11;
  static constexpr float DROP_LIFE = 16;
  static constexpr float DROP_FADE = 15;
  static constexpr float SPLASH_LIFE = 15;
  // New drops appear only while the rain's alpha is above this.
  static constexpr float DROP_MIN_ALPHA = 0.95f;
  static constexpr float TRACE_ABOVE = 144;
  static constexpr float TRACE_BELOW = 1024;
  static constexpr float LANDING_RAISE = 10;
  static constexpr const char* SOUND_NAME = "ambients//rain.wav";
  static constexpr const char* DROP_ARCHIVE = "rainDrop.ar";
  static constexpr const char* SPLASH_ARCHIVE = "particle/fx/deszcz_krople.ar";
  static constexpr int32_t SPLASH_MIN_VERSION = 139;
  static constexpr int32_t SPLASH_CURRENT_VERSION = 149;
  static constexpr const char* GROUP_NAME = "Rain group";

  eRain();
  eRain(const eRain* source, Cloner& cloner);
  ~eRain() override;
  eObject* clone(Cloner& cloner) override;
  void clusterOffset(ePoint3& out, float time, int cluster) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void begin() override;
  void restart(eAnimate* anim) override;
  int accept(eTraverseAction& action) override;

  // The pools: DROP_COUNT − 1 clones of the drop prototype and the prototype itself, the same for splashes.
  void buildPools(eTransform* dropPrototype, eTransform* splashPrototype);
  // A drop (and with it a splash) where a trace hit, when the pools and the fade allow.
  void spawnAt(const ePoint3& hitPoint, const ePoint3& hitNormal);
  void ageDrops(float step);
  void ageSplashes(float step);
  // The drop's orientation on a surface of that normal (flipped when it points down).
  static eQuat landingOrientation(ePoint3 normal);

  int activeDropCount() const { return m_activeDrops.count(); }
  int activeSplashCount() const { return m_activeSplashes.count(); }
  int freeDropCount() const { return m_freeDrops.count(); }
  int freeSplashCount() const { return m_freeSplashes.count(); }
  eTransform* drop(int i) const { return m_drops[i].get(); }
  eTransform* splash(int i) const { return m_splashes[i].get(); }
  int activeDrop(int listIndex) const { return m_activeDrops[listIndex]; }
  float dropAge(int i) const { return m_dropAges[i]; }
  eEnvironment* rainGroup() const { return m_rainGroup.get(); }
  eRainSoundCallback* soundCallback() const { return m_soundCallback.get(); }
  bool soundStarted() const { return m_soundStarted; }
  void setCurrentAlpha(float alpha) { m_currentAlpha = alpha; }

 private:
  void setRainDefaults();
  void buildCollisionBox();
  // The centre of the box between camera and hero, one trace through it, and a drop where it lands.
  void traceOneDrop(const ePoint3& centre);

  eNode* m_soundEmitter = nullptr;  // the scene's ambient emitter, which the scene owns
  eRefPtr<eRainSoundCallback> m_soundCallback;
  eArray<eRefPtr<eTransform>> m_drops;
  eArray<float> m_dropAges;
  eArray<int> m_activeDrops;
  eArray<int> m_freeDrops;
  eArray<eRefPtr<eTransform>> m_splashes;
  eArray<float> m_splashAges;
  eArray<int> m_activeSplashes;
  eArray<int> m_freeSplashes;
  eRefPtr<eEnvironment> m_rainGroup;
  bool m_soundStarted = false;
};
