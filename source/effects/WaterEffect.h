#pragma once
// eWaterEffect: animates a water mesh of its actor through eWaterEffectModyfier, which pulses the vertex alpha
// along x and wobbles the positions or the texture coordinates, always from the values captured at attach time.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/geometry/Modifier.h"
#include "engine/script/runtime/Gadget.h"

class eGeoSet;
class eTriMesh;

class eWaterEffectModyfier : public eModifier {
 public:
  // Texture coordinates move by the power in thousandths.
  static constexpr float TEXCOORD_POWER_SCALE = 0.001f;

  void attach(eTriMesh* mesh);
  void setParameters(bool useAlpha, float blendMin, float blendMax, float power, float deformSpeed,
                     float blendSpeed, bool useTexCoords);
  void apply(eGeoSet* set, eDrawContext& ctx) override;

  float phaseTime() const { return m_phaseTime; }
  int baseCount() const { return m_basePositions.count(); }

 private:
  eArray<ePoint2> m_baseTexCoords;
  eArray<ePoint4> m_basePositions;
  eArray<float> m_baseAlphas;
  float m_phaseTime = 0;
  bool m_useAlpha = true;
  float m_blendMin = 0.2f;
  float m_blendMax = 0.8f;
  float m_power = 64;
  float m_deformSpeed = 1;
  float m_blendSpeed = 1;
  bool m_useTexCoords = false;
};

class eWaterEffect : public Gadget {
  E_DECLARE_CLASS(eWaterEffect)
 public:
  eWaterEffect();
  ~eWaterEffect() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void restart() override;

  eTriMesh* mesh() const { return m_mesh.get(); }
  eWaterEffectModyfier* modifier() const { return m_modifier.get(); }

  bool useAlphaMulitplication = true;
  float blendMin = 0.2f;
  float blendMax = 0.8f;
  float deformationPower = 64;
  float deformationSpeed = 1;
  float blendingSpeed = 1;
  bool deformUsingTextCoords = false;

 private:
  void pushParameters();

  eRefPtr<eWaterEffectModyfier> m_modifier;
  eRefPtr<eTriMesh> m_mesh;
};
