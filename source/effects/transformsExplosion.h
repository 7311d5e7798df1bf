#pragma once
// eTransformExplosion: breaks an actor's model into pieces (its transforms, or a new transform around every part
// mesh) and throws them on "activate": they fly, bounce off the colliders around the owner, spin and fade under a
// small physics model of their own, optionally joined by electric beams at the moment of the explosion.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "effects/effectHelpers.h"
#include "engine/anim/Ctrl.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eEnvironment;
class eGroup;
class eNode;
class eOneShaft;
class eTransform;

// One piece of an explosion.
class ePhysicInfo : public eRefCounter {
 public:
  ePhysicInfo();
  void fade(float amount);

  ePoint3 velocity{0, 0, 0};
  ePoint3 spinAxis{0, 0, 1};
  float spinAngle = 0;
  eQuat startRotation = eQuat::identity();
  eTransform* node = nullptr;     // not counted: the scene graph owns it
  eGroup* homeParent = nullptr;   // not counted
  eRefPtr<eSRPCtrl> savedController;
  eSRP savedLocalSRP = eSRP::identity();
  bool flying = false;
  bool exploded = false;
  float fadeValue = 1;
  bool touched = false;
};

class eTransformExplosion : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eTransformExplosion)
 public:
  static constexpr int SHAFT_COUNT = 16;
  static constexpr int EXPLOSION_SHAFTS = 6;
  static constexpr int UPDATED_SHAFTS = 10;
  static constexpr int SHAFT_SEGMENTS = 20;
  static constexpr const char* SHAFTS_GROUP = "shaftsGroup";
  static constexpr const char* DETACH_ENVIRONMENT = "_detachedGroupEnv";
  static constexpr const char* DETACH_PREFIX = "_detachXformForActor";
  static constexpr const char* AUTO_XFORM = "#auto";
  static constexpr const char* SPARKS_ARCHIVE = "particle//fx//electricity.ar";
  static constexpr const char* SHAFT_IMAGE = "misc/shaft.bmp";
  // Pieces are excluded from colliders with these collision flags (no enemy, no others).
  static constexpr uint32_t EXCLUDED_COLLIDERS = 0xC0;
  static constexpr float FALL_LIMIT = -150;
  static constexpr float MIN_SPIN = 4;
  static constexpr float MAX_SPIN = 25;
  static constexpr float HIT_THRESHOLD = 0.0001f;
  static constexpr float FADED = 0.001f;

  eTransformExplosion();
  ~eTransformExplosion() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  void explodeAll();
  void explodePiece(ePhysicInfo* piece);

  int pieceCount() const { return m_pieces.count(); }
  ePhysicInfo* piece(int i) const { return m_pieces[i].get(); }
  int shaftCount() const { return m_shafts.count(); }
  eOneShaft* shaft(int i) const { return m_shafts[i].get(); }
  eTransform* detachXform() const { return m_detachXform; }
  const eArray<eNode*>& skinNodes() const { return m_skinNodes; }
  const eArray<eNode*>& partNodes() const { return m_partNodes; }
  const eSceneUpdateMembership& updates() const { return m_updates; }

  eString hierarchyRoot;
  eString skinName = "?????";
  eString partsPrefix = "??????";
  bool useShaft = false;
  float dumpFactor = 0.4f;
  float gravityFactor = 5;
  float power = 35;
  float rotationFactor = 2;
  float blendTime = 10;
  float partSize = 32;
  bool menhirParamters = false;
  bool autoBuildXforms = false;
  bool explodeOnCircle = false;
  bool canHideSkin = true;

 private:
  void createShafts();
  void stepPiece(ePhysicInfo* piece, int index, float dt);

  eArray<eRefPtr<ePhysicInfo>> m_pieces;
  eArray<eRefPtr<eOneShaft>> m_shafts;
  eGroup* m_shaftsGroup = nullptr;      // not counted
  eEnvironment* m_detachEnv = nullptr;  // not counted
  eTransform* m_detachXform = nullptr;  // not counted
  eArray<eNode*> m_skinNodes;           // not counted
  eArray<eNode*> m_partNodes;           // not counted
  int32_t m_launchCount = 0;
  eSceneUpdateMembership m_updates;
};
