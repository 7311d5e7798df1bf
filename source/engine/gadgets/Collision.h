#pragma once
// The collision gadgets: extra collision shapes of an actor (a sphere or cylinder on a bone, or one of its
// meshes) that exist while their state is active, report who touched them and can run their own query; and
// two gadgets that set the actor's no-collide mask.
#include <cmath>
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/scene/Transform.h"

class eIsectAction;
class eTriMesh;

class eCollision : public Gadget {
  E_DECLARE_CLASS(eCollision)
 public:
  // Contact kinds of the touched set.
  static constexpr uint8_t NORMAL_CONTACT = 1;
  static constexpr uint8_t ATTACK_CONTACT = 2;

  // The handler of the gadget's own class.
  int receiveMsg(eMsg* msg) override { return getTypeInfo()->classHandler()(this, msg); }
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void leaveState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  virtual void preUpdate() {}
  virtual ePoint3 getWorldPosition() const;
  virtual int acceptIsect(eIsectAction& action) = 0;
  virtual void runIsect() {}

  static int classHandler(eObject* object, eMsg* msg);

  void setTouchedBy(uint8_t bits, eObject* toucher) {
    m_touched |= bits;
    m_toucher = toucher;
  }
  bool isEnabled() const { return m_active && m_enabled; }
  bool heroResponse() const { return m_heroResponse; }
  bool canStandOn() const { return m_canStandOn; }
  uint8_t touched() const { return m_touched; }
  eObject* toucher() const { return m_toucher; }

 protected:
  // The fatal error of a query that needs the owner's collision box.
  void requireALBox(const char* what) const;

  bool m_active = false;
  bool m_enabled = true;
  uint8_t m_touched = 0;
  uint8_t m_previouslyTouched = 0;
  bool m_heroResponse = false;
  bool m_canStandOn = false;
  bool m_isectAlways = false;
  State* m_state = nullptr;
  eObject* m_toucher = nullptr;  // not counted
};

class eCollisionPrimitive : public eCollision {
  E_DECLARE_CLASS(eCollisionPrimitive)
 public:
  static constexpr const char* DEFAULT_BONE = "Kolizja";

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  ePoint3 getWorldPosition() const override;
  static int classHandler(eObject* object, eMsg* msg);

  // The absolute world scale of the bone when "useScaling" is set, else 1.
  float sizeScale() const {
    if (!m_useScaling || !m_bone) return 1;
    const eTransform* t = m_bone->isKindOf<eTransform>() ? static_cast<const eTransform*>(m_bone)
                                                         : m_bone->getParentTransform();
    return t ? std::fabs(t->world().scale) : 1;
  }
  eNode* bone() const { return m_bone; }
  bool usesScaling() const { return m_useScaling; }
  bool anyWorldCollision() const { return m_anyWorldCollision; }

 protected:
  // Runs a find-all query of the shape over the owner's colliders, marked to test every gadget.
  void runQuery(eIsectAction& action);

  eNode* m_bone = nullptr;  // not counted
  float m_offsetX = 0;
  float m_offsetY = 0;
  float m_offsetZ = 0;
  bool m_offsetInLocal = false;
  bool m_useScaling = false;
  bool m_anyWorldCollision = false;
};

class eCollisionSphere : public eCollisionPrimitive {
  E_DECLARE_CLASS(eCollisionSphere)
 public:
  int acceptIsect(eIsectAction& action) override;
  void runIsect() override;
  static int classHandler(eObject* object, eMsg* msg);

  float getRadius() const { return m_r * sizeScale(); }
  float rawRadius() const { return m_r; }

 private:
  float m_r = 10;
};

class eCollisionCylinder : public eCollisionPrimitive {
  E_DECLARE_CLASS(eCollisionCylinder)
 public:
  int acceptIsect(eIsectAction& action) override;
  void runIsect() override;
  static int classHandler(eObject* object, eMsg* msg);

  float getRadius() const { return m_r * sizeScale(); }
  float getHeight() const { return m_h * sizeScale(); }
  float rawRadius() const { return m_r; }
  float rawHeight() const { return m_h; }

 private:
  float m_r = 10;
  float m_h = 10;
};

class eCollisionMesh : public eCollision {
  E_DECLARE_CLASS(eCollisionMesh)
 public:
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  int acceptIsect(eIsectAction& action) override;
  static int classHandler(eObject* object, eMsg* msg);

  eTriMesh* mesh() const { return m_mesh; }

 private:
  eTriMesh* m_mesh = nullptr;  // not counted: a node of the owner
};

class eTurnCollisionOff : public Gadget {
  E_DECLARE_CLASS(eTurnCollisionOff)
 public:
  void begin(Actor* actor, State* state) override;
};

class eSetCollisionFlags : public Gadget {
  E_DECLARE_CLASS(eSetCollisionFlags)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  static int classHandler(eObject* object, eMsg* msg);

 private:
  int32_t m_flags = 0;
};
