/*
 * Shows a substitute model in place of an actor, chosen separately for each split-screen view. The
 * begin method moves the actor's children under a switch node as child 0 and adds a copy of the
 * named model as child 1; while drawing, the switch asks chooseChild which one the current view
 * gets. The player who threw the actor sees the real content, and so does a view using binoculars.
 */
#include "engine/gadgets/PseudoMesh.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"

E_IMPLEMENT_TABLE_CLASS(ePseudoMeshSwitch, ePseudoMeshSwitch, &eGroup::classHandler)
E_IMPLEMENT_TABLE_CLASS(ePseudoMesh, ePseudoMesh, &ePseudoMesh::classHandler)

void ePseudoMeshSwitch::innerDraw(eDrawContext& ctx) {
  // If the model did not load there is only one child, and the switch draws as a plain group.
  if (childCount() != 2) {
    eGroup::innerDraw(ctx);
    return;
  }
  eNode* chosen = child(m_gadget ? m_gadget->chooseChild(splitScreenViewIndex) : 0);
  if (chosen->hasFlags(ctx.passFilter)) chosen->outerDraw(ctx);
}

ePseudoMesh::ePseudoMesh() = default;

ePseudoMesh::~ePseudoMesh() {
  // The actor may keep the switch in its tree after this gadget is gone; without a gadget the
  // switch draws child 0.
  if (m_switch) m_switch->dropGadget();
}

void ePseudoMesh::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (beganCount++ == 0 && theGadgetHost().localPlayerCount() > 0) {
    const Actor* first = theGadgetHost().localPlayerActor(0);
    const Gadget* binoculars = first ? first->findGadget(&eClassTable::record(eClassRow::eBinoculars)) : nullptr;
    // Taken from the first local player's gadget list and used as the slot for each view; -1 means
    // none.
    binocularsSlot = binoculars ? first->gadgets.indexOf(const_cast<Gadget*>(binoculars)) : -1;
  }
  if (!actor) return;
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(m_name + ".ar", &loadObjectsResource);
  eRefPtr<eNode> content;
  if (actor->childCount() == 1) {
    content = actor->child(0);
    content->detach();
  } else {
    content = new eGroup("#", nullptr);
    while (actor->childCount() > 0) {
      eRefPtr<eNode> c = actor->child(0);
      c->detach();
      static_cast<eGroup*>(content.get())->attachChild(c.get());
    }
  }
  // After an earlier begin the old switch is now inside content; cut off from the gadget, it goes
  // on drawing its child 0.
  if (m_switch) m_switch->dropGadget();
  m_switch = new ePseudoMeshSwitch(this);
  m_switch->setName("#pms");
  m_switch->attachChild(content.get());
  // The cache keeps one model for every camouflaged actor: each switch draws a copy of its own.
  if (loaded && loaded->isKindOf<eNode>()) {
    Cloner cloner;
    m_switch->attachChild(cloner.cloneAs(static_cast<eNode*>(loaded.get())));
  }
  actor->attachChild(m_switch.get());
}

void ePseudoMesh::end() {
  Gadget::end();
  // The last end forgets the slot; the next begin looks it up again.
  if (--beganCount == 0) binocularsSlot = -1;
}

int ePseudoMesh::chooseChild(int viewPlayer) {
  if (!m_isActive || !owner()) return 0;
  // Resolved on the first draw that needs it and then kept: thrower index, thrower, its owner,
  // then that actor's place among the local players.
  if (m_owningPlayer < 0) {
    const int thrower = owner()->throwerIndex();
    if (thrower < 0) error("Bad throwerID (%i).", thrower);
    const eActorThrower* t = theActorThrowerTable.at(thrower);
    const Actor* throwerActor = t ? t->owner() : nullptr;
    for (int i = 0; i < theGadgetHost().localPlayerCount() && m_owningPlayer < 0; ++i)
      if (throwerActor && theGadgetHost().localPlayerActor(i) == throwerActor) m_owningPlayer = i;
    if (m_owningPlayer < 0) error("ePseudoMesh works only with player's factory.");
  }
  // With owning player 0, view 1 gets the model (1), view 0 the real content (0), and view 1 with
  // binoculars in use also gets 0.
  return viewPlayer != m_owningPlayer && !viewUsesBinoculars(viewPlayer) ? 1 : 0;
}

bool ePseudoMesh::viewUsesBinoculars(int viewPlayer) {
  if (binocularsSlot < 0 || !isBinocularsInUse || viewPlayer < 0 || viewPlayer >= theGadgetHost().localPlayerCount())
    return false;
  const Actor* actor = theGadgetHost().localPlayerActor(viewPlayer);
  // This player's list may be shorter than the one the slot came from.
  if (!actor || binocularsSlot >= actor->gadgets.count()) return false;
  return isBinocularsInUse(actor->gadgets[binocularsSlot].get());
}

int ePseudoMesh::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("name", offsetof(ePseudoMesh, m_name), DEFAULT_MODEL);
    e->enumBoolProp("isActive", offsetof(ePseudoMesh, m_isActive), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
