/*
 * Supplies a node for the lifetime of a state and hangs it under a chosen group. The begin step
 * reads the names from the state, finds the parent, then either takes an existing scene node or
 * has one made according to the type. In both cases the node ends up in m_node, whose reference
 * keeps it alive while it moves between parents. The end step detaches it and drops that
 * reference.
 */
#include "engine/gadgets/AddNode.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eAddNode, eAddNode, &eAddNode::classHandler)

namespace {
ScriptCell nativeGetTarget(eObject* object, ScriptCell) {
  return cellFromObject(static_cast<eAddNode*>(object)->target());
}

// Gives null both for a failed load and for a resource that is not a node, so callers test one
// condition.
eRefPtr<eNode> asNode(const eRefPtr<eRefCounter>& object) {
  return object && object->isKindOf<eNode>() ? static_cast<eNode*>(object.get()) : nullptr;
}
}  // namespace

eAddNode::eAddNode() = default;
eAddNode::~eAddNode() = default;

// An empty name means the actor itself, "$hero" the hero, and other names are looked up from the
// actor. A result that cannot hold children is an error, so callers may use the parent unchecked.
eGroup* eAddNode::findParent(const eString& nodeName) {
  eNode* parent = nullptr;
  if (nodeName.length() == 0)
    parent = owner();
  else if (nodeName == HERO_PARENT)
    parent = theGadgetHost().getHero();
  else
    parent = findNodeByNameAndType(owner(), nodeName, eGroup::staticTypeInfo());
  if (!parent || !parent->isKindOf<eGroup>()) error("No eGroup was found: '%s'.", nodeName.c_str());
  return static_cast<eGroup*>(parent);
}

eRefPtr<eNode> eAddNode::makeNode(eGroup* parent, const eString& arName) {
  eResourceStorage& storage = eResourceStorage::instance();
  switch (m_type) {
    case TRANSFORM: {
      eRefPtr<eNode> t(new eTransform);
      t->setName(arName);
      return t;
    }
    case TRIMESH: {
      eRefPtr<eTransform> holder(new eTransform);
      holder->setScale(TRIMESH_SCALE);
      // The scaled holder is returned even if the mesh does not load. With the factor 2.5, a mesh
      // 2 units wide becomes 5 units wide under an unscaled parent.
      if (eRefPtr<eNode> mesh = asNode(storage.getObject(arName, &loadFxResource))) holder->attachChild(mesh.get());
      turnCollisionOff(holder.get(), false, false);
      return holder;
    }
    case SCENE: {
      eRefPtr<eNode> object = asNode(storage.getObject(arName, &loadObjectsResource));
      if (!object) return nullptr;
      eNode* same = parent->findChild(object->name());
      // A child of the parent with the same name and exact type is used in place of the loaded
      // object, which avoids a duplicate. That child then belongs to this gadget: begin attaches
      // it again and end removes it.
      if (same && same->getTypeInfo() == object->getTypeInfo()) return same;
      return object;
    }
    case PARTICLE:
      if (arName.length() > 0) {
        eRefPtr<eNode> particles = asNode(storage.getObject("particle/" + arName, &loadParticleResource));
        // The extra transform is made only on request and only around a successful load; otherwise
        // the particle node is returned directly, or null.
        if (!particles || !m_createXformForParticle) return particles;
        eRefPtr<eTransform> holder(new eTransform);
        holder->setName("prtXFORM");
        holder->attachChild(particles.get());
        return holder;
      }
      break;
    default:
      break;
  }
  // Reached by an unknown type and by a particle without a resource name.
  error("arName or type not initialized correctly.");
}

void eAddNode::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_node = nullptr;
  if (!actor) return;
  const eString none;
  // These three names are read through the state, so without a state they are empty.
  const eString nodeName = state ? state->getGadgetStringProp(this, "nodeName", none) : none;
  const eString sceneNodeName = state ? state->getGadgetStringProp(this, "sceneNodeName", none) : none;
  const eString arName = state ? state->getGadgetStringProp(this, "arName", none) : none;
  eGroup* parent = findParent(nodeName);
  // A scene node name takes precedence; the type and resource name are then not used.
  if (sceneNodeName.length() == 0) {
    m_node = makeNode(parent, arName);
  } else if (eScene* scene = eScene::current()) {
    NodeRefLinker linker;
    m_node = linker.resolve(scene, actor, name() + ".sceneNodeName", sceneNodeName, eNode::staticTypeInfo());
    if (m_node && m_node->isKindOf<eTransform>()) {
      auto* t = static_cast<eTransform*>(m_node.get());
      t->setRotation(eQuat::identity());
      t->setPosition(ePoint3{0, 0, 0});
      // Cancels the actor's scale: at world scale 4 the node gets 0.25, which gives world scale 1
      // directly under the actor. Rotation and position are reset too, so the node loses its
      // former placement.
      t->setScale(1 / actor->world().scale);
    }
    if (m_node) m_node->setFlags(eNode::UPDATABLE);
  }
  // A resource or scene node that could not be had leaves the gadget without a target, with no
  // error here.
  if (!m_node) return;
  // A node taken from the scene or reused from the parent still has a parent, and has to leave it
  // before it is attached.
  if (m_node->parent()) m_node->detach();
  parent->attachChild(m_node.get());
}

void eAddNode::end() {
  // The node is only taken out; one borrowed from elsewhere in the scene does not go back to its
  // earlier parent.
  if (m_node && m_node->parent()) m_node->detach();
  m_node = nullptr;
  Gadget::end();
}

int eAddNode::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    // The string properties are declared without a member offset, which is why begin fetches them
    // by name; the ones below are stored in members.
    e->enumStringProp("nodeName", "");
    e->enumStringProp("arName", "");
    e->enumStringProp("sceneNodeName", "");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("createXformForParticle", offsetof(eAddNode, m_createXformForParticle), false);
    e->enumIntConst("PARTICLE", PARTICLE);
    e->enumIntConst("TRANSFORM", TRANSFORM);
    e->enumIntConst("TRIMESH", TRIMESH);
    e->enumIntConst("SCENE", SCENE);
    e->enumIntProp("type", offsetof(eAddNode, m_type), PARTICLE);
#pragma GCC diagnostic pop
    e->enumSimpleProc("getTarget", &nativeGetTarget, staticTypeInfo(), nativeSignature(TYPE_NODE));
  }
  return defaultClassHandler(object, msg);
}
