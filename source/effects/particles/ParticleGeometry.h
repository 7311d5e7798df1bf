#pragma once
// eParticleGeometry: the node that turns per-particle positions, sizes, turns and colours into camera-facing
// quads in world space and draws them with one call; sets, snow and flames fill its arrays.
#include <cstdint>
#include <iosfwd>

#include "core/lang/GeoArray.h"
#include "engine/geometry/Geometry.h"
#include "engine/scene/drawState.h"

// Drawing switches of the effects: bit 3 particle sets, bit 5 particle geometry.
inline uint32_t renderSwitches = 0x7F;
constexpr uint32_t RENDER_SWITCH_PARTICLE_SETS = 0x08;
constexpr uint32_t RENDER_SWITCH_PARTICLE_GEOMETRY = 0x20;


class eParticleGeometry : public eGeometry {
  E_DECLARE_CLASS(eParticleGeometry)
 public:
  eParticleGeometry();
  eParticleGeometry(const eParticleGeometry* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override { return new eParticleGeometry(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void createDisplayLists() override {}

  virtual void drawArrays();
  virtual void resize(int n);
  virtual int memoryUsage();

  // Builds the quads of the first n particles around the current camera.
  void buildQuads(int n);

  int liveCount() const { return m_liveCount; }
  void setLiveCount(int n) { m_liveCount = n; }
  int capacity() const { return m_positions->count(); }
  ePoint4* positions() { return m_positions->data(); }
  ePoint4* rotations() { return m_rotations->data(); }
  ePoint4* colours() { return m_colours->data(); }
  const ePoint3* vertexPositions() const { return m_vertexPositions->data(); }
  const ePoint4* vertexColours() const { return m_vertexColours->data(); }
  const ePoint2* texCoords() const { return m_texCoords->data(); }

 protected:
  // The geometry debug drawing, statistics and the GL draw of the built quads.
  void drawQuads(eDrawContext& ctx);

  eRefPtr<eGeoArray<ePoint4>> m_vertexColours;
  eRefPtr<eGeoArray<ePoint2>> m_texCoords;
  eRefPtr<eGeoArray<ePoint3>> m_vertexPositions;
  eRefPtr<eGeoArray<ePoint4>> m_colours;
  eRefPtr<eGeoArray<ePoint4>> m_rotations;
  eRefPtr<eGeoArray<ePoint4>> m_positions;
  int32_t m_liveCount = 0;
};
