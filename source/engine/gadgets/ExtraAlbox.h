#pragma once
// eExtraAlbox: a second, tall collision box that follows the actor, and the precipice check run over the
// colliders it overlaps.
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;

enum ePrecipiceCheckStatus : int { PRECIPICE_GROUND = 0, PRECIPICE_NO_GROUND = 1, PRECIPICE_NEAR = 2 };

// Finds ordinary ground and precipice-kind surfaces in a column; a precipice surface ends its collider's walk.
class PrecipiceIA : public eCylinderIsectAction {
 public:
  static constexpr int32_t PRECIPICE_KIND = 18;

  explicit PrecipiceIA(float threshold) : m_threshold(threshold) { setFindAll(true); }

  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  bool traverseColliders(const eColliderList& list) override;
  using eIsectAction::traverseColliders;
  int rejectGeometry(eTriMesh* mesh) override;
  int testTriangle(eTriMesh* mesh, int32_t id0, int32_t id1, int32_t id2) override;

  bool precipiceNear() const { return m_near; }
  bool precipiceDeep() const { return m_deep; }

 private:
  float m_threshold;
  bool m_near = false;
  bool m_deep = false;
  bool m_stopMesh = false;
};

class eExtraAlbox : public Gadget {
  E_DECLARE_CLASS(eExtraAlbox)
 public:
  static constexpr float PRECIPICE_REACH = 60;
  static constexpr float MIN_RADIUS_FACTOR = 1.0f / 70;
  static constexpr float THRESHOLD_DEPTH = 100;
  static constexpr uint32_t EXCLUDED_GROUPS = 32;

  ~eExtraAlbox() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }
  static int classHandler(eObject* object, eMsg* msg);

  ePrecipiceCheckStatus checkPrecipice(float a, float b);
  eGroup* boxGroup() const { return m_boxGroup.get(); }

 private:
  void recentre();

  eRefPtr<eGroup> m_boxGroup;
  float m_r = 350;
  float m_h = 20000;
};
