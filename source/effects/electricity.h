#pragma once
// Electric arcs drawn by mesh modifiers: a static jagged arc of four crossed ribbons (eElectricityModyfier) and
// a shaft beam of two ribbons bent by the electricity noise (eShaftElectricityModyfier), and
// eElectricity, the gadget of an arc placed in a level with its on/off cycle and hum.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"
#include "engine/script/runtime/Gadget.h"

class eGeoSet;
class eSndEmiterOmni;
class eSound;
class eTriMesh;

// A geoset of `strips` triangle strips of 2 * segments vertices each: positions, colours, one texture set.
eRefPtr<eGeoSet> buildArcGeoSet(int segments, int strips);

class eElectricityModyfier : public eModifier {
  E_DECLARE_CLASS(eElectricityModyfier)
 public:
  static constexpr int ARC_STRIPS = 4;
  static constexpr float PHASE_RANGE = 1000;

  void setup(eTriMesh* mesh, int segments, const ePoint3* points, float amplitude, float width, const ePoint4& p0,
             const ePoint4& p1, int strips);
  void apply(eGeoSet* set, eDrawContext& ctx) override;

  float smoothNoise(float x);

  int segments() const { return m_segments; }
  float amplitude() const { return m_amplitude; }
  void setAmplitude(float a) { m_amplitude = a; }
  float width() const { return m_width; }
  void setWidth(float w) { m_width = w; }
  float phase() const { return m_phase; }
  void setPhase(float p) { m_phase = p; }
  const ePoint4& p0() const { return m_p0; }
  const ePoint4& p1() const { return m_p1; }

 protected:
  eTriMesh* m_mesh = nullptr;  // not counted: the mesh holds the modifier
  int32_t m_segments = 0;
  float m_amplitude = 0;
  float m_width = 0;
  float m_phase = 0;
  ePoint4 m_p0{0, 0, 0, 1};
  ePoint4 m_p1{0, 0, 0, 1};
  int32_t m_noiseIndex = 0;
  float m_noiseFraction = 0;
};

// One beam of a shaft: answers the record of eElectricityModyfier.
class eShaftElectricityModyfier : public eElectricityModyfier {
 public:
  static constexpr int BEAM_STRIPS = 2;
  static constexpr float DEFAULT_FREQUENCY = 0.5f;

  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void setEndPoints(const ePoint3& a, const ePoint3& b);

  float alpha = 1;
  float frequency = DEFAULT_FREQUENCY;
  bool lateralMode = false;
};

class eElectricity : public Gadget {
  E_DECLARE_CLASS(eElectricity)
 public:
  static constexpr const char* SAMPLE_NAME = "objects//electricity//electr.wav";
  static constexpr float HUM_VOLUME = 0.5f;
  static constexpr float MIN_OUTER_RADIUS = 2000;
  // The no-collide bit the owner's collision cylinder gets.
  static constexpr uint16_t CYLINDER_NO_COLLIDE_BIT = 0x10;

  eElectricity();
  ~eElectricity() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  eTriMesh* mesh() const { return m_mesh.get(); }
  eElectricityModyfier* modifier() const { return m_modifier.get(); }
  const ePoint3& minCorner() const { return m_minCorner; }
  const ePoint3& maxCorner() const { return m_maxCorner; }
  bool isActive() const { return m_active; }
  eSndEmiterOmni* soundEmitter() const { return m_emitter; }
  eSound* sound() const { return m_sound; }

  bool alwaysActive = false;
  bool emitSound = false;
  int32_t numSegments = 8;
  float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
  float preDelay = 0;
  int32_t blendMode = 2;
  eString textureName;
  float activeTime = 90;
  float notActiveTime = 30;
  float radius = 32;
  float width = 16;

 private:
  void enableElectricity();
  void disableElectricity();
  void stopSound();

  eRefPtr<eTriMesh> m_mesh;
  eRefPtr<eElectricityModyfier> m_modifier;
  ePoint3 m_minCorner{0, 0, 0};
  ePoint3 m_maxCorner{0, 0, 0};
  float m_cycleTimer = 0;
  bool m_active = true;
  float m_preDelayLeft = 0;
  eSndEmiterOmni* m_emitter = nullptr;  // not counted: the owner holds it
  eSound* m_sound = nullptr;            // not counted: the emitter holds it
};
