#pragma once
// eAttackSphere: a hit sphere on one bone of the hero, swept each frame of an attack window from the bone's new
// position back to its old one; its query tells the enemies it meets "attacked_by_corbo", bends forest trees,
// destroys breakable geometry and tells the hero's script of enemy contacts and of walls that break the attack.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eAttackSphere;
class eEnemyKiller;
class eForest;
class eTransform;

class eQuibAttackIsectAction : public eSphereIsectAction {
 public:
  static constexpr float BREAK_COSINE = -0.6f;
  static constexpr uint32_t DESTROYABLE_BIT = 0x80000000u;

  int onNodeHit(const ePoint3& point) override;
  int onTriangleHit(const ePoint3& point, eNode* node, int32_t id, const ePoint4& plane) override;
  int visitTriMesh(eTriMesh* mesh) override;
  int visitActor(Actor* actor) override;
  int visitCylNode(eCylNode* node) override;
  int visitSphNode(eSphNode* node) override;
  int visitForest(eForest* forest) override;
  int visitForestInstance(eForest* forest, int i) override;
  int visitCylinderShape(eCollisionCylinder* gadget) override;
  int visitSphereShape(eCollisionSphere* gadget) override;
  int rejectNode(eNode* node) override;

  // Clears the flags of one sample.
  void resetSample(bool allowBreakMsg);

  int32_t attackCode = 0;
  bool breakHit = false;
  bool allowBreak = false;
  bool triangleHit = false;
  bool actorHit = false;
  bool solidHit = false;
  bool specialHit = false;
  ePoint3 contactNormal{0, 0, 0};
  ePoint3 forward{0, -1, 0};
  eForest* currentForest = nullptr;
  int32_t treeIndex = -1;
  bool playerVisited = false;
  eAttackSphere* sphereOwner = nullptr;

 private:
  void handleHit(eNode* node);
  bool m_hit = false;
};

class eAttackSphere : public Gadget {
  E_DECLARE_CLASS(eAttackSphere)
 public:
  static constexpr int MAX_STEPS = 3;
  static constexpr uint32_t EXCLUDE_MASK = 0x20;
  // Network numbers of trees: a forest's index in the list times 128 plus the tree's.
  static constexpr int TREES_PER_FOREST = 128;
  static constexpr int MAX_FORESTS = 256;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void enterState(State*) override { contactSent = false; }
  void update(eAnimate* anim) override;
  int replicatedCall(int id, eRefCounter* parameter) override;

  // The number of sweep steps between two centres: ceil(|D| / r), clamped to 1..3.
  static int stepCount(const ePoint3& d, float radius);
  void sweep();
  void pushTree(eForest* forest, int tree, const ePoint3& point);
  // The tree of a replicated push id; false when the id names no forest of the list or no tree of it.
  static bool decodeTreeId(int id, eForest** forest, int* tree);
  static const eArray<eForest*>& forests() { return s_forests; }

  eEnemyKiller* killer = nullptr;  // not counted
  eTransform* boneNode = nullptr;  // not counted
  float radius = 0;
  bool contactSent = false;
  bool scale = false;
  float localOffset[3] = {};
  bool allowBreakMsg = false;
  eString bone;

 private:
  static inline int s_liveCount = 0;
  static inline eArray<eForest*> s_forests;
};
