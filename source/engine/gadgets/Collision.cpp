/*
 * Gives an actor extra collision shapes, tracks contact with them and lets scripts run a query
 * with a sphere or cylinder. begin registers the gadget with the actor, and entering the state it
 * began with makes it active. Contacts come in through setTouchedBy; the next update compares them
 * with the previous set and sends heroTouch or heroUntouch to the actor. For its own query a shape
 * builds an action, which runQuery sends through the owner's collision box. The shapes' class
 * handlers pass what they do not handle on towards eCollision. Two further gadgets only change
 * what the actor collides with.
 */
#include "engine/gadgets/Collision.h"

#include <cmath>
#include <cstddef>
#include <iostream>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_ABSTRACT(eCollision, eCollision, &eCollision::classHandler)
E_IMPLEMENT_TABLE_ABSTRACT(eCollisionPrimitive, eCollisionPrimitive, &eCollisionPrimitive::classHandler)
E_IMPLEMENT_TABLE_CLASS(eCollisionSphere, eCollisionSphere, &eCollisionSphere::classHandler)
E_IMPLEMENT_TABLE_CLASS(eCollisionCylinder, eCollisionCylinder, &eCollisionCylinder::classHandler)
E_IMPLEMENT_TABLE_CLASS(eCollisionMesh, eCollisionMesh, &eCollisionMesh::classHandler)
E_IMPLEMENT_TABLE_CLASS(eTurnCollisionOff, eTurnCollisionOff, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eSetCollisionFlags, eSetCollisionFlags, &eSetCollisionFlags::classHandler)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
// Accepts only a message that carries an eFloat. The output is written only on success.
bool floatArgument(eMsg* msg, float* out) {
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

void printSceneTree() {
  if (eScene* scene = eScene::current()) scene->print(std::clog, 0);
}
}  // namespace

// ---- eCollision ----

int eCollision::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("heroResponse", offsetof(eCollision, m_heroResponse), false);
    e->enumBoolProp("canStandOn", offsetof(eCollision, m_canStandOn), false);
    e->enumMessage("hitHero", eFloat::staticTypeInfo());
    e->enumEvent("heroTouch", nullptr);
    e->enumEvent("heroUntouch", nullptr);
    e->enumStatus("isNormalCollision", nullptr);
    e->enumStatus("isAttackCollision", nullptr);
    e->enumMessage("setDisabled", nullptr);
    e->enumMessage("setEnabled", nullptr);
    e->enumMessage("isect", nullptr);
    e->enumBoolProp("isectAlways", offsetof(eCollision, m_isectAlways), false);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eCollision>()) return defaultClassHandler(object, msg);
  auto* c = static_cast<eCollision*>(object);
  float damage;
  if (msg->is("setDisabled")) {
    c->m_enabled = false;
    // The previous contact is kept, and update does not reach it while the gadget is disabled. A
    // contact cut off here therefore yields its heroUntouch in the first active update after
    // setEnabled, if nothing touches the shape by then.
    c->m_touched = 0;
  } else if (msg->is("setEnabled")) {
    c->m_enabled = true;
  } else if (msg->is("isect")) {
    // runQuery uses the box unchecked, so the test comes first.
    c->requireALBox(".isect(): alBox required.");
    c->runIsect();
  } else if (msg->is("hitHero") && floatArgument(msg, &damage)) {
    // The last toucher takes the damage, or the current hero when nobody is remembered. Without a
    // target or owner the message still counts as handled.
    eObject* target = c->m_toucher ? c->m_toucher : currentHero();
    if (!target || !c->owner()) return 1;
    // The death type and position go first, so they have been sent when the energy falls. The
    // damage loses its fraction: 2.9 becomes 2.
    c->owner()->sendIntMsg(target, "death_type", 0);
    c->owner()->sendFloatTripleMsg(target, "decrease_energy_position", c->getWorldPosition());
    c->owner()->sendIntMsg(target, "decrease_energy", int(damage));
  } else {
    // A hitHero without a float argument ends here too.
    return -1;
  }
  return 1;
}

void eCollision::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->addCollisionGadget(this);
  // Mask bits shut groups out, as the constants of eSetCollisionFlags show, so 0 admits all. A
  // mask that shuts out only some is kept.
  if (actor->collisionMask() == eNode::COLLIDES_WITH_NOTHING) actor->setCollisionMask(0);
  m_state = state;
}

bool eCollision::status(const eString& name, eRefCounter* argument) {
  // update moves m_touched to m_previouslyTouched and clears it, so both are joined to show a
  // contact on either side of that step.
  const uint8_t seen = uint8_t(m_touched | m_previouslyTouched);
  if (name == "isNormalCollision") return isEnabled() && (seen & NORMAL_CONTACT);
  if (name == "isAttackCollision") return isEnabled() && (seen & ATTACK_CONTACT);
  return Gadget::status(name, argument);
}

void eCollision::enterState(State* state) {
  if (state == m_state) m_active = true;
}

void eCollision::leaveState(State* state) {
  if (state == m_state) m_active = false;
}

void eCollision::update(eAnimate*) {
  Actor* actor = owner();
  if (!actor) return;
  if (actor->isCollidable()) preUpdate();
  if (!isEnabled()) return;
  const char* event = nullptr;
  // A contact has to be reported anew for each update. With the sets 1, 1, 3, 0 in a row the
  // events are heroTouch, none, heroTouch because the kinds changed, and heroUntouch.
  if (m_touched == 0 && m_previouslyTouched != 0) {
    event = "heroUntouch";
    // Forgotten before the event goes out, so a hitHero sent in response to it picks the current
    // hero.
    m_toucher = nullptr;
  } else if (m_touched != 0 && m_touched != m_previouslyTouched) {
    event = "heroTouch";
  }
  // Shifted before sending, so a contact reported while the event is handled counts for the next
  // update.
  m_previouslyTouched = m_touched;
  m_touched = 0;
  if (event) {
    eMsg message(event);
    // The message lives on the stack; the extra reference keeps a receiver's release from deleting
    // it.
    message.ref();
    sendMsg(actor, &message);
  }
  if (m_isectAlways) {
    requireALBox("isectAlways: alBox required.");
    runIsect();
  }
}

void eCollision::restart() {
  m_touched = m_previouslyTouched = 0;
  m_enabled = true;
  // The gadget stays inactive until its state is entered again.
  m_active = false;
  m_toucher = nullptr;
}

ePoint3 eCollision::getWorldPosition() const { return owner() ? owner()->world().pos : ePoint3{0, 0, 0}; }

void eCollision::requireALBox(const char* what) const {
  if (!owner() || !owner()->getALBox()) const_cast<eCollision*>(this)->error("%s", what);
}

// ---- primitives ----

int eCollisionPrimitive::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    // APPLY_POLL stands in place of a member offset: begin asks the state for the value.
    e->enumStringProp("bone", Property::APPLY_POLL, DEFAULT_BONE);
    e->enumBoolProp("offsetInLocal", offsetof(eCollisionPrimitive, m_offsetInLocal), false);
    e->enumFloatProp("offsetX", offsetof(eCollisionPrimitive, m_offsetX), 0);
    e->enumFloatProp("offsetY", offsetof(eCollisionPrimitive, m_offsetY), 0);
    e->enumFloatProp("offsetZ", offsetof(eCollisionPrimitive, m_offsetZ), 0);
    e->enumBoolProp("useScaling", offsetof(eCollisionPrimitive, m_useScaling), false);
    e->enumStatus("anyWorldCollision", nullptr);
  }
  return eCollision::classHandler(object, msg);
}

void eCollisionPrimitive::begin(Actor* actor, State* state) {
  eCollision::begin(actor, state);
  const eString fallback(DEFAULT_BONE);
  const eString name = state ? state->getGadgetStringProp(this, "bone", fallback) : fallback;
  m_bone = findNode(actor, name);
  if (!m_bone) {
    // Only the default name may be missing, and then the actor itself serves as the bone. Any
    // other name has to exist.
    if (name == DEFAULT_BONE)
      m_bone = actor;
    else
      error("no bone or dummy named '%s'.", name.c_str());
  }
}

ePoint3 eCollisionPrimitive::getWorldPosition() const {
  if (!m_bone) return eCollision::getWorldPosition();
  const eTransform* t = m_bone->isKindOf<eTransform>() ? static_cast<const eTransform*>(m_bone)
                                                       : m_bone->getParentTransform();
  const eSRP world = t ? t->world() : eSRP::identity();
  ePoint3 offset{m_offsetX, m_offsetY, m_offsetZ};
  // An offsetX of 10 on a bone scaled by 2 becomes 20 units, along the bone's x axis with
  // m_offsetInLocal and along the world's without it.
  if (m_useScaling) offset *= world.scale;
  if (m_offsetInLocal) offset = world.rot.rotateVector(offset);
  return world.pos + offset;
}

void eCollisionPrimitive::runQuery(eIsectAction& action) {
  action.setFindAll(true);
  action.setTestAllGadgets(true);
  action.setHitListener(owner());
  // Needs the owner's collision box. The result stays for the anyWorldCollision status until the
  // next query.
  m_anyWorldCollision = action.traverseColliders(*owner()->getALBox());
}

bool eCollisionPrimitive::status(const eString& name, eRefCounter* argument) {
  if (name == "anyWorldCollision") return m_anyWorldCollision;
  return eCollision::status(name, argument);
}

int eCollisionSphere::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumFloatProp("r", offsetof(eCollisionSphere, m_r), 10);
    for (const char* m : {"setR", "increase", "decrease"}) e->enumMessage(m, eFloat::staticTypeInfo());
    return eCollisionPrimitive::classHandler(object, msg);
  }
  float x;
  if (object && object->isKindOf<eCollisionSphere>() && floatArgument(msg, &x)) {
    auto* s = static_cast<eCollisionSphere*>(object);
    if (msg->is("setR")) {
      s->m_r = x;
      return 1;
    }
    if (msg->is("increase")) {
      s->m_r += x;
      return 1;
    }
    if (msg->is("decrease")) {
      // Shrinking stops at 0: 10 less 12 gives 0.
      s->m_r = maxFloat(s->m_r - x, 0);
      return 1;
    }
  }
  return eCollisionPrimitive::classHandler(object, msg);
}

int eCollisionSphere::acceptIsect(eIsectAction& action) { return action.visitSphereShape(this); }

void eCollisionSphere::runIsect() {
  eSphereIsectAction action;
  action.setSphere(getRadius(), getWorldPosition());
  runQuery(action);
}

int eCollisionCylinder::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumFloatProp("r", offsetof(eCollisionCylinder, m_r), 10);
    e->enumFloatProp("h", offsetof(eCollisionCylinder, m_h), 10);
  }
  return eCollisionPrimitive::classHandler(object, msg);
}

int eCollisionCylinder::acceptIsect(eIsectAction& action) { return action.visitCylinderShape(this); }

void eCollisionCylinder::runIsect() {
  eCylinderIsectAction action;
  action.setCylinder(getRadius(), getHeight(), getWorldPosition());
  runQuery(action);
}

// ---- mesh ----

int eCollisionMesh::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("findFirst", Property::APPLY_POLL, true);
    e->enumStringProp("meshName", Property::APPLY_POLL, "");
    e->enumStringProp("meshNameStartsWith", Property::APPLY_POLL, "");
  }
  return eCollision::classHandler(object, msg);
}

void eCollisionMesh::begin(Actor* actor, State* state) {
  eCollision::begin(actor, state);
  const eTypeInfo* meshClass = eTriMesh::staticTypeInfo();
  // The search settings have no member and are read from the state here, so a change takes effect
  // at the next begin.
  const bool findFirst = state ? state->getGadgetBoolProp(this, "findFirst", true) : true;
  m_mesh = nullptr;
  if (findFirst) {
    m_mesh = static_cast<eTriMesh*>(findNodeOfType(actor, meshClass));
    if (!m_mesh) {
      printSceneTree();
      error("findFirst: no trimesh found");
    }
  } else {
    const eString name = state ? state->getGadgetStringProp(this, "meshName", eString()) : eString();
    const eString prefix = state ? state->getGadgetStringProp(this, "meshNameStartsWith", eString()) : eString();
    // A prefix wins over the name. The search by name is not limited to meshes, so the check below
    // drops any other kind of node.
    eNode* found = prefix.isEmpty() ? findNode(actor, name) : findNodeByNameStartsWith(actor, prefix.c_str(), meshClass);
    if (found && found->isKindOf(meshClass)) m_mesh = static_cast<eTriMesh*>(found);
    if (!m_mesh) {
      printSceneTree();
      error("no trimesh named : '%s' found in actor '%s' ['%s']", (prefix.isEmpty() ? name : prefix).c_str(),
            actor->name().c_str(), actor->getScriptName(false).c_str());
    }
  }
  const eGeoSet* set = m_mesh->geoSet();
  if (set && set->getNumTriangles() > 1 && !set->boxTree()) error("mesh '%s' has no ABB tree.", m_mesh->name().c_str());
  m_mesh->setCollisionFlag(true);
  eBox3 box = eBox3::empty();
  m_mesh->getBoxBound(box);
  // A mesh with an empty bound gives the actor no box and keeps its own.
  if (box.isEmpty()) return;
  const eTransform* t = m_mesh->getParentTransform();
  const eBox3 world = t ? t->world().toMatrix().transformBox(box) : box;
  const ePoint3 centre = world.getCenter();
  if (eALBox* own = actor->getALBox()) {
    // A box that is already there is only moved; its size is not fitted to the mesh.
    own->setCenter(centre);
  } else {
    const ePoint3 half = (world.max - world.min) * 0.5f;
    const ePoint3 p = actor->world().pos;
    // Half the mesh plus its distance from the actor, so that a box centred on the mesh still
    // contains the actor's position. With a half size of 10, the centre at 30 and the actor at 0,
    // e is 40 and the box runs from -10 to 70.
    const ePoint3 e{half.x + std::fabs(centre.x - p.x), half.y + std::fabs(centre.y - p.y),
                    half.z + std::fabs(centre.z - p.z)};
    actor->setALBox(new eALBox(actor, eALBoxCoords{{centre.x - e.x, centre.y - e.y, centre.z - e.z, centre.x + e.x,
                                                    centre.y + e.y, centre.z + e.z}}));
  }
  m_mesh->setALBox(nullptr);
}

void eCollisionMesh::end() {
  if (m_mesh) m_mesh->setCollisionFlag(false);
  Gadget::end();
}

void eCollisionMesh::restart() {
  eCollision::restart();
  // end clears the flag, so a restart has to set it again.
  if (m_mesh) m_mesh->setCollisionFlag(true);
}

int eCollisionMesh::acceptIsect(eIsectAction& action) {
  if (!m_mesh) return eIsectAction::GO_ON;
  // The flag is down only during the visit. Any new exit between these lines has to raise it
  // again.
  m_mesh->setCollisionFlag(false);
  int r = action.visitGeometryHolder(this);
  m_mesh->setCollisionFlag(true);
  return r;
}

// ---- mask gadgets ----

void eTurnCollisionOff::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Acts once, at begin; the class has no end of its own to undo it.
  turnCollisionOff(actor, true, false);
}

int eSetCollisionFlags::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumIntProp("flags", offsetof(eSetCollisionFlags, m_flags), 0);
    // The values are bits and can be added: NO_HERO with NO_CAMERA is 48.
    e->enumIntConst("NO_HERO", 32);
    e->enumIntConst("NO_CAMERA", 16);
    e->enumIntConst("NO_CAMERA_ST", 8);
    e->enumIntConst("NO_ENEMY", 64);
    e->enumIntConst("NO_OTHERS", 128);
    e->enumIntConst("NO_COLLIDE", 255);
    e->enumIntConst("ALL", 0);
  }
  return defaultClassHandler(object, msg);
}

void eSetCollisionFlags::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Replaces the whole mask. Only the low 16 bits survive the cast: 65536 becomes 0, the value of
  // ALL.
  actor->setCollisionMask(uint16_t(m_flags));
}
