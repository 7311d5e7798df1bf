/*
 * Walks a state's extends chain from the outermost base down and puts one gadget per declaration
 * into the slot array the action was given.
 */
#include "engine/script/runtime/CreateGadgetsAction.h"

#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/Gadget.h"

void CreateGadgetsAction::visitState(State* state) {
  if (!state) return;
  visitState(state->extendsBase());
  for (GadgetDecl& decl : state->gadgetDecls()) {
    eRefPtr<Gadget> gadget = decl.prototype;
    if (!gadget) {
      eObject* made = decl.type ? decl.type->createInstance() : nullptr;
      if (!made) eFatal("Class %s cannot be instantiated.", decl.type ? decl.type->name : "<null>");
      gadget = static_cast<Gadget*>(made);
      gadget->setName(decl.name);
      Cloner cloner;
      eObject* copy = cloner.clone(gadget.get());
      // A class whose clone() answers the object itself shares one gadget, kept as prototype for
      // later visits; otherwise the trial copy is dropped.
      if (copy == gadget.get())
        decl.prototype = gadget;
      else
        delete copy;
    }
    if (decl.slot >= 0 && decl.slot < m_gadgets->count()) (*m_gadgets)[decl.slot] = gadget.get();
  }
}
