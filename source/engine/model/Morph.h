#pragma once
// Morphing: eMorpherMod replaces a set's positions and normals by a blend of two stored shapes (targets), chosen
// by a block-index controller that follows the actor's track, or by a built-in blink between targets 0 and 1.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/GeoArray.h"
#include "core/lang/String.h"
#include "engine/geometry/Modifier.h"

class eMultiBlockIndexCtrl;

class eMorpherTarget : public eRefCounter {
  E_DECLARE_CLASS(eMorpherTarget)
 public:
  static constexpr float EQUAL_TOLERANCE = 1e-6f;

  eMorpherTarget() = default;
  eMorpherTarget(e3fXArray* positions, e3fXArray* normals, const eString& name = eString());

  void serialize(Archive& ar) override;
  bool equals(const eMorpherTarget* other) const;
  // Smallest element count of the two arrays (0 when one is missing).
  int32_t vertexCount() const;

  e3fXArray* positions() const { return m_positions.get(); }
  e3fXArray* normals() const { return m_normals.get(); }
  eRefPtr<e3fXArray>& positionsRef() { return m_positions; }
  eRefPtr<e3fXArray>& normalsRef() { return m_normals; }
  const eString& name() const { return m_name; }

 private:
  eRefPtr<e3fXArray> m_normals;
  eRefPtr<e3fXArray> m_positions;
  eString m_name;
};

class eMorpherMod : public eModifier {
  E_DECLARE_CLASS(eMorpherMod)
 public:
  // Blink timing in scene ticks: the first blink, its length, and the random pause between blinks.
  static constexpr float FIRST_BLINK = 60;
  static constexpr float BLINK_LENGTH = 5;
  static constexpr float BLINK_PAUSE_MIN = 30;
  static constexpr float BLINK_PAUSE_RANGE = 30;
  // Weight-controller reference tags.
  static constexpr int32_t SHARED_NEW = 0;
  static constexpr int32_t SHARED_NULL = 1;
  static constexpr int32_t SHARED_FIRST = 2;

  eMorpherMod();
  eMorpherMod(const eMorpherMod* source, Cloner& cloner);
  ~eMorpherMod() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eMorpherMod(this, cloner); }
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void remapVertices(const eGeoArray<uint16_t>* indices) override;

  // The pair of targets and the weight of the second for this draw; advances the blink.
  void chooseBlend(eDrawContext& ctx, int& first, int& second, float& weight);
  // The first target shorter than the vertex count, or -1.
  int findShortTarget(int32_t vertexCount) const;

  void addTarget(eMorpherTarget* target) { m_targets.append(eRefPtr<eMorpherTarget>(target)); }
  const eArray<eRefPtr<eMorpherTarget>>& targets() const { return m_targets; }
  eMultiBlockIndexCtrl* weightCtrl() const;
  void setWeightCtrl(eMultiBlockIndexCtrl* ctrl);
  float nextBlink() const { return m_nextBlink; }
  float blinkTimer() const { return m_blinkTimer; }

  static int liveCount() { return s_liveCount; }

 private:
  eArray<eRefPtr<eMorpherTarget>> m_targets;
  eRefPtr<eRefCounter> m_weightCtrl;  // an eMultiBlockIndexCtrl
  float m_nextBlink = FIRST_BLINK;
  float m_blinkTimer = 0;
  int32_t m_lastFrame = -1;
  float m_lastTime = -1.0f;

  static inline int s_liveCount = 0;
};

// The first count elements of dst := first + (second - first) * w; w 0 and 1 copy. Every array holds count.
void blendVertexArrays(e3fXArray* dst, const e3fXArray* first, const e3fXArray* second, float w, int32_t count);
