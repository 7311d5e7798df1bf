#pragma once
// eAddNode: adds one node to its actor (or to a named group of it, or to the hero) when its state begins: a new
// transform, an effect mesh, a scene object, a particle system or an existing node; removed again at its end.
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;

class eAddNode : public Gadget {
  E_DECLARE_CLASS(eAddNode)
 public:
  enum Type : int32_t { PARTICLE = 0, TRANSFORM = 1, TRIMESH = 2, SCENE = 3 };
  static constexpr const char* HERO_PARENT = "$hero";
  static constexpr float TRIMESH_SCALE = 2.5f;

  eAddNode();
  ~eAddNode() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;

  eNode* target() const { return m_node.get(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eGroup* findParent(const eString& nodeName);
  eRefPtr<eNode> makeNode(eGroup* parent, const eString& arName);

  eRefPtr<eNode> m_node;
  int32_t m_type = PARTICLE;
  bool m_createXformForParticle = false;
};
