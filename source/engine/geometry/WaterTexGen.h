#pragma once
// eWaterTexGen: the animated water surface: vertices move along their normals by heights from
// FRAME_COUNT precomputed noise frames that loop without a seam; normals bend and colours shade with them.
#include <cstdint>

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"

class eBitmap;
class eNode;
class eTriMesh;

class eWaterTexGen : public eModifier {
  E_DECLARE_CLASS(eWaterTexGen)
 public:
  static constexpr int FRAME_COUNT = 16;
  // World units per noise lattice unit.
  static constexpr float WORLD_PER_NOISE = 1024;
  // Noise time between frames: the lattice period over the frame count.
  static constexpr float FRAME_TIME_STEP = 4 * 0.0625f;
  // Draw-context time units per frame.
  static constexpr float TIME_PER_FRAME = 8;

  eWaterTexGen() = default;
  eWaterTexGen(eTriMesh* mesh, eGeoSet* set, int32_t index);

  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void setFrame(int i, eGeoArray<ePoint4>* frame) { m_frames[i] = frame; }
  eGeoArray<ePoint4>* frame(int i) const { return m_frames[i].get(); }

 private:
  void computeFrames();

  eTriMesh* m_mesh = nullptr;
  eGeoSet* m_set = nullptr;
  eRefPtr<eTexCoordArray> m_texCoords;
  eRefPtr<eColourArray> m_baseColours;
  eRefPtr<e3fXArray> m_baseNormals;
  eRefPtr<e3fXArray> m_basePositions;
  int32_t m_index = 0;
  eRefPtr<eGeoArray<ePoint4>> m_frames[FRAME_COUNT];
};

// Gives every water mesh of the subtree without a modifier its own generator.
void attachWaterModifiers(eNode* root);
// Every pixel's alpha, or every palette entry's for a palettised bitmap, becomes its colour's luminance.
void setAlphaFromLuminance(eBitmap* bitmap);
// The water mesh's second texture layer gets a private copy of its picture whose alpha rings out from the
// picture's centre, quantised to PAL8_RGBA8.
void setRippleAlpha(eTriMesh* mesh);
