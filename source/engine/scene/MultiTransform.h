#pragma once
// eMultiTransform: a group drawn once per instance matrix, each instance with its own colour, a distance fade
// and its own view test.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/scene/Group.h"

class eMaterial;

class eMultiTransform : public eGroup {
  E_DECLARE_CLASS(eMultiTransform)
 public:
  static constexpr int32_t DEFAULT_BONE_COUNT = 20;
  // The element of an instance matrix that holds the instance's tag.
  static constexpr int TAG_ELEMENT = 3;
  // Beyond the fade distance an instance fades out over this depth.
  static constexpr float FADE_RANGE = 512;
  static constexpr int KEY_INSTANCE_AXES = 103;
  static constexpr float INSTANCE_AXES_LENGTH = 50;
  static constexpr uint32_t RENDER_FEATURE_MULTI_TRANSFORMS = 0x02;

  eMultiTransform() = default;
  eMultiTransform(const eMultiTransform* source, Cloner& cloner);

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eMultiTransform(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;

  // Takes "-nomx"; every other message goes to the group handler.
  static int handleClassMsg(eObject* object, eMsg* msg);

  void setMatrix(int index, const eMatrix4& matrix);
  void setInstanceTag(int index, uint32_t tag);
  void setInstanceCount(int n);
  void rebuild();

  int instanceCount() const { return m_instances.count(); }
  const eMatrix4& instance(int i) const { return m_instances[i]; }
  static uint32_t instanceTag(const eMatrix4& m);
  int32_t boneCount() const { return m_boneCount; }
  const eSphere& instanceSphere() const { return m_instanceSphere; }
  float fadeDistance() const { return m_fadeDistance; }
  void setFadeDistance(float d) { m_fadeDistance = d; }
  // The draw alpha of an instance at that depth in front of the camera; 0 means not drawn.
  static float fadeAlpha(float fadeDistance, float depth);

  eMaterial* singleMaterials[2] = {nullptr, nullptr};

  static inline bool noInstancing = false;

 private:
  eArray<eMatrix4> m_instances;
  int32_t m_boneCount = DEFAULT_BONE_COUNT;
  eSphere m_instanceSphere{{0, 0, 0}, -1};
  float m_fadeDistance = 0;
};
