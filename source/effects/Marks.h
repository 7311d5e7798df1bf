#pragma once
// eMarks: a fading ribbon behind a bone of its actor (the trail of a swung weapon). While its recording window
// is open it samples the bone's world transform once per scene update; eMarkModifier rebuilds the strip from
// the samples at every draw.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "effects/effectHelpers.h"
#include "engine/geometry/Modifier.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eMarks;
class eMaterial;
class eTransform;
class eTriMesh;

struct eMarkSample {
  ePoint3 bonePoint;
  ePoint3 secondPoint;
  eSRP boneWorld;
  float time;
};

class eMarkModifier : public eModifier {
  E_DECLARE_CLASS(eMarkModifier)
 public:
  // Vertex pairs per segment between two samples.
  static constexpr int PAIRS_PER_SEGMENT = 4;
  static constexpr int VERTICES_PER_SAMPLE = 2 * PAIRS_PER_SEGMENT;

  void init(eMarks* owner, eTriMesh* mesh, int numSegments, bool animateTexCoord);
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  // The age fade of a sample of that age.
  float ageFade(float age) const;

  bool addSample(const eMarkSample& sample);
  void clearSamples() { m_sampleCount = 0; }
  int sampleCount() const { return m_sampleCount; }
  int capacity() const { return m_samples.count(); }
  const eMarkSample& sample(int i) const { return m_samples[i]; }

  float innerAlpha = 1;
  float outerAlpha = 1;
  ePoint3 offset2{0, -100, 0};
  float blendOffset = 3;
  float blendTime = 4;

 private:
  eArray<eMarkSample> m_samples;  // fixed at the capacity; the first m_sampleCount are recorded
  int m_sampleCount = 0;
  eTriMesh* m_mesh = nullptr;  // not counted: the mesh holds the modifier
  eMarks* m_owner = nullptr;   // not counted
  bool m_animateTexCoord = false;
};

class eMarks : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eMarks)
 public:
  static constexpr const char* GROUP_NAME = "$markGroup";
  static constexpr float CLOSED = 1000000000;
  static constexpr float INITIAL_BOUND = 1000;
  static constexpr float RECORDING_BOUND = 2000;

  eMarks();
  ~eMarks() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  // Whether the recording window is open for a step of dt at the current mark time.
  bool isWindowOpen(float dt) const;

  eTriMesh* mesh() const { return m_mesh.get(); }
  eMarkModifier* modifier() const { return m_modifier.get(); }
  eMaterial* material1() const { return m_material1.get(); }
  eMaterial* material2() const { return m_material2.get(); }
  eTransform* bone1() const { return m_bone1; }
  eTransform* bone2() const { return m_bone2; }
  float markTime() const { return m_markTime; }
  float visibility() const { return m_visibility; }
  const eSceneUpdateMembership& updates() const { return m_updates; }

  // What begin takes when the state assigns no value to these.
  eString bone1Name = "<undefined bone1Name>";
  eString bone2Name;
  int32_t numSegments = 20;
  eString textureName = "<unspecified textureName for gadget eMarks>";
  eString textureName2;

  bool animateTexCoord = false;
  float startFrame = 0;
  float endFrame = 30;
  float innerAlpha = 1;
  float outerAlpha = 1;
  int32_t blendMode = 2;
  ePoint3 offset2{0, -100, 0};
  bool isActive = true;
  float blendOffset = 3;
  float blendTime = 4;

 private:
  eRefPtr<eMaterial> makeMaterial(const eString& name) const;
  eTransform* findBone(const eString& name);

  eRefPtr<eTriMesh> m_mesh;
  eRefPtr<eMarkModifier> m_modifier;
  float m_markTime = CLOSED;
  eRefPtr<eMaterial> m_material1;
  eRefPtr<eMaterial> m_material2;
  eTransform* m_bone1 = nullptr;  // not counted: the actor's model holds it
  eTransform* m_bone2 = nullptr;  // not counted
  float m_visibility = 1;
  eSceneUpdateMembership m_updates;
};
