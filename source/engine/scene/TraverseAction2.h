#pragma once
// The level-preparation walk that also enters the script states of scripted actors, the message it carries, a
// walk of every node and state, the material processor interface, and the fix-up a scene runs over itself after
// loading.
#include "core/lang/Message.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Node.h"
#include "engine/script/vm/State.h"

class eMaterial;
class eScene;

class eTraverseMsg : public eMsg {
  E_DECLARE_CLASS(eTraverseMsg)
 public:
  eTraverseMsg() : eMsg("traverse") {}
  // The walk that carries the message, so that a receiver can let its own nodes take it.
  eTraverseAction* action = nullptr;
};

class eTraverseAction2 : public eTraverseAction, public StateAction {
 public:
  eTraverseAction2() { m_msg.action = this; }
  eTraverseAction2(const eTraverseAction2&) = delete;
  eTraverseAction2& operator=(const eTraverseAction2&) = delete;
  // Walks the actor's script states with this action while the actor is the current one; false when the
  // node is not an actor with a script.
  bool walkActorStates(eNode* actor);
  // Sends the carried "traverse" to the current actor's gadgets that the state and its extends bases declare.
  void visitState(State* state) override;
  eNode* currentActor() const { return m_actor; }
  eTraverseMsg& message() { return m_msg; }

 private:
  eNode* m_actor = nullptr;
  eTraverseMsg m_msg;
};

// Calls f on every node below root, root included, entering the script states of scripted actors on the way, so
// that the nodes their gadgets hold are reached too.
template <typename F>
void forEachNodeAndState(eNode* root, F f) {
  class Walk : public eTraverseAction2 {
   public:
    explicit Walk(F& f) : m_f(f) {}
    int visit(eNode* node) override {
      if (isActor(node)) walkActorStates(node);
      m_f(node);
      return CONTINUE;
    }

   private:
    F& m_f;
  };
  if (!root) return;
  Walk walk(f);
  root->accept(walk);
}

// Walks the script states of an actor with a script; false for any other node. Installed by the library that
// links the script runtime with the scene graph.
inline bool (*traverseActorStates)(eNode* actor, StateAction& action) = nullptr;
// Sends the message to the actor's gadgets that the state and its extends bases declare, the message as its own
// sender; installed with traverseActorStates.
inline void (*sendToStateGadgets)(eNode* actor, State* state, eMsg* msg) = nullptr;

class eMaterialProcessor {
 public:
  virtual ~eMaterialProcessor() = default;
  // The material that is to replace the given one: the same one when nothing changes.
  virtual eMaterial* process(eMaterial* material) = 0;
};

// Remaps the materials of the cached models through a processor; installed by the model library.
inline void (*remapCachedModelMaterials)(eMaterialProcessor& processor) = nullptr;

// Run by a loading scene once its node tree and lighting are read, before its visibility records; installed by
// the level compile library.
inline void (*sceneLoadFixup)(eScene* scene) = nullptr;
