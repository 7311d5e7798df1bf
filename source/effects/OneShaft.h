#pragma once
// eOneShaft: one pooled electric beam from a source node to a target node or point, drawn by a shaft modifier,
// with a sparks copy on the target and a countdown that fades it out.
#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eGroup;
class eMaterial;
class eNode;
class eShaftElectricityModyfier;
class eTransform;
class eTriMesh;

class eOneShaft : public eRefCounter {
 public:
  static constexpr float IDLE = -1000;
  // A beam is idle at or below this remaining time.
  static constexpr float IDLE_THRESHOLD = -999;
  // The sparks outlive the beam by this many ticks.
  static constexpr float SPARKS_AFTERGLOW = 5;
  static constexpr float MAX_LENGTH = 2000;
  static constexpr float BOUND_MARGIN = 64;
  static constexpr float DEFAULT_FADE = 0.9f;
  static constexpr float INITIAL_AMPLITUDE = 30;
  static constexpr float INITIAL_WIDTH = 30;
  static constexpr float NODE_SPARKS_SCALE = 0.4f;
  static constexpr float POINT_SPARKS_SCALE = 0.1f;

  eOneShaft();
  ~eOneShaft() override;

  void init(eMaterial* material, eNode* sparksPrototype, int segments, eGroup* group);
  void setSource(eNode* node) { m_source = node; }
  void aimAtNode(eNode* node);
  void aimAtPoint(float x, float y, float z);
  void start(float time);
  void reset();
  void update(float step);
  void setBeamBound(const ePoint3& a, const ePoint3& b);
  bool isIdle() const { return m_remaining <= IDLE_THRESHOLD; }

  eTriMesh* mesh() const { return m_mesh.get(); }
  eShaftElectricityModyfier* modifier() const { return m_modifier.get(); }
  eTransform* sparksTransform() const { return m_sparksTransform.get(); }
  eNode* sparks() const { return m_sparks.get(); }
  eNode* source() const { return m_source; }
  eNode* targetNode() const { return m_targetNode; }
  float remaining() const { return m_remaining; }
  float fade = DEFAULT_FADE;

 private:
  void restartSparks();

  eRefPtr<eTriMesh> m_mesh;
  eRefPtr<eShaftElectricityModyfier> m_modifier;
  eNode* m_source = nullptr;      // not counted
  eNode* m_targetNode = nullptr;  // not counted
  ePoint3 m_targetPoint{0, 0, 0};
  float m_remaining = 0;
  float m_total = 0;
  eRefPtr<eTransform> m_sparksTransform;
  eRefPtr<eNode> m_sparks;
  eGroup* m_group = nullptr;  // not counted
};
