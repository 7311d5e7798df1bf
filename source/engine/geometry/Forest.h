#pragma once
// eForest: one tree model drawn at many places, each copy with its own placement and colours and bent by a
// simulated wind like a damped spring; a blow pushes one tree away from the hit point.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/scene/Group.h"

struct eForestTree {
  eQuat rotation{0, 0, 0, 1};
  ePoint3 position{0, 0, 0};
  float scale = 1;
  float heading = 0;  // set by placement tools, not read by the forest
  float bendTheta = 0;
  float bendYaw = 0;
  float _velX = 0;
  float _velY = 0;
  int32_t reserved = 0;
  uint8_t ambient[4] = {0, 0, 0, 255};
  uint8_t diffuse[4] = {255, 255, 255, 255};

  eSRP srp() const { return {rotation, position, scale}; }
};

// What the bend program lights a forest with: ambient colour, three light colours, three directions.
struct eBendLighting {
  float ambient[4] = {0, 0, 0, 0};
  float colours[3][4] = {};
  float directions[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// Installed by the scene optimizer: flattens the subtree and merges its meshes, with no size limit.
inline void (*forestFlattenHook)(eNode* forest) = nullptr;

class eForest : public eGroup {
  E_DECLARE_CLASS(eForest)
 public:
  static constexpr const char* COLLISION_XFORM_NAME = "#forest collision xform";
  // Scene time between two pushes, and the time a push takes to build up.
  static constexpr float PUSH_INTERVAL = 10;
  static constexpr float PUSH_DURATION = 1;
  static constexpr float PUSH_STRENGTH = 0.5f;
  static constexpr float NO_PUSH_TIME = -3.37e38f;
  static constexpr float CYLINDER_RADIUS_FACTOR = 0.1f;
  static constexpr float DEBUG_AXES_LENGTH = 100;
  // Draw-context pass bit of a pass drawn without bending.
  static constexpr uint32_t PASS_NO_BEND = 0x40000000;

  eForest();
  ~eForest() override;

  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  void restart(eAnimate* anim) override;
  int acceptIsect(eIsectAction& action) override;

  void setNumTrees(int n);
  int treeCount() const { return m_trees.count(); }
  eForestTree& getTree(int i);
  // Unless skipFlattening, the forest first flattens its subtree through forestFlattenHook.
  void rebuild(bool skipFlattening);
  void pushTree(int i, const ePoint3& worldPoint);

  // The wind along +y of the world at time t, with gusts.
  static float windStrength(float t);
  static void resetBend(eForestTree& tree, const ePoint3& wind);
  static void stepBend(eForestTree& tree, const ePoint3& wind, float dt, float damping);

  float height() const { return m_height; }
  void setHeight(float h) { m_height = h; }
  eNode* collisionNode() const { return m_collisionNode; }
  const eSphere& templateSphere() const { return m_template; }
  const eForestTree* pushedTree() const { return m_pushed; }
  const float* pushDirection() const { return m_pushDirection; }
  float lastPushTime() const { return m_lastPushTime; }
  eBendLighting& bendLighting() { return m_bendLighting; }

 private:
  void stepPush(float now);
  static float sceneTime();
  static float sceneStep();

  eArray<eForestTree> m_trees;
  eSphere m_template{{0, 0, 0}, -1};
  float m_height = 0;
  eNode* m_collisionNode = nullptr;  // a node of the subtree
  float m_lastPushTime = NO_PUSH_TIME;
  eForestTree* m_pushed = nullptr;
  float m_pushDirection[2] = {0, 0};
  float m_pushProgress = 0;
  eForestTree* m_lastPushed = nullptr;
  int32_t m_lastWindFrame = 0;
  eBendLighting m_bendLighting;
  bool m_bendChecked = false;
};

// A tree model by its object name, through the resource storage's get-or-clone.
eRefPtr<eNode> loadForestModel(const eString& name);
