#pragma once
// Bending: one vertex program curves geometry about a horizontal axis and lights it with three directional
// lights; without the program a rigid tilt of half the angle stands in. eBendOSM bends all of its children;
// forests bend each tree through the same calls.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/scene/Group.h"

class eDrawContext;
struct eBendLighting;

// The trees' light terms the light control writes each frame: added to and multiplying the bend lighting.
inline float treeLightOffset[3] = {0, 0, 0};
inline float treeLightScale[3] = {1, 1, 1};

constexpr float MIN_BEND_ANGLE = 0.000001f;
// The bend random generator's seed at start.
constexpr uint32_t BEND_RANDOM_SEED = 18;
// The default forest light turns once every this many clock ticks.
constexpr float FOREST_LIGHT_PERIOD = 1800;

// Loads the program once; without GL_ARB_vertex_program warns and leaves emulation on (checked again next call).
void initBendProgram();
bool isBendProgramAvailable();
void bindBendProgram();
void unbindBendProgram();
// Bend angle a (clamped to +-pi/2, never 0), axis angle phi, height h of the bent geometry.
void setBend(eDrawContext& ctx, float angle, float axisAngle, float height);
// Two RGBA8 colours (R in the low byte): added after lighting, and multiplying the lighting with the RGB scale.
void setBendLightColors(const uint8_t added[4], const uint8_t multiplied[4], const float rgbScale[3]);
void setForestLights(const eBendLighting& lights, const float offset[3], eDrawContext& ctx);
void setForestLightDefaults(eDrawContext& ctx);
const ePoint3& defaultForestLightDirection();
// The program text, for inspection.
const char* bendProgramText();

class eBendOSM : public eGroup {
  E_DECLARE_CLASS(eBendOSM)
 public:
  static constexpr float DEFAULT_HEIGHT = 100;
  static constexpr float MIN_PERIOD = 15;
  static constexpr float MAX_PERIOD = 30;

  eBendOSM();
  eBendOSM(const eBendOSM* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eBendOSM(this, cloner); }

  void outerDraw(eDrawContext& ctx) override;
  void randomize();
  // The largest distance of a mesh's box from its origin along z, over the subtree.
  static float computeHeight(eNode* node);

  float axisAngle() const { return m_axisAngle; }
  float height() const { return m_height; }
  float period() const { return m_period; }
  float amplitude() const { return m_amplitude; }

 private:
  float m_axisAngle = 0;
  float m_height = DEFAULT_HEIGHT;
  float m_period = MAX_PERIOD;
  float m_amplitude = 0;
};
