/*
 * Offers scripts one call, process, that hangs the nodes of two containers below a freshly made
 * static switch. The switch is attached next to the first container's first node while that node
 * is still in its old place, and only then do the nodes move into the switch's two groups.
 */
#include "minigames/InstallStaticSwitch2.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "effects/Shadows.h"
#include "engine/gadgets/NodeContainer.h"
#include "ui/StaticSwitch.h"

E_IMPLEMENT_TABLE_CLASS(eInstallStaticSwitch2, eInstallStaticSwitch2, &eInstallStaticSwitch2::classHandler)

namespace {
// Only slot 0 is checked; a null in a later slot is left for moveInto to skip.
eNodeContainer* nonEmptyContainer(Gadget* gadget) {
  if (!gadget || !gadget->isKindOf<eNodeContainer>()) return nullptr;
  auto* container = static_cast<eNodeContainer*>(gadget);
  return container->length() > 0 && container->at(0) ? container : nullptr;
}

bool isAncestorOrSelf(const eNode* node, const eNode* of) {
  for (const eNode* n = of; n; n = n->parent())
    if (n == node) return true;
  return false;
}

// Each node of the container moves into the group, an empty group keeping its place. A node that holds the switch
// stays where it is: moving it below the switch would make the scene a loop.
void moveInto(Gadget& installer, eNodeContainer* container, eGroup* group, const eStaticSwitch* holder,
              const char* side) {
  for (int i = 0; i < container->length(); ++i) {
    eRefPtr<eNode> node(container->at(i));
    if (!node) continue;
    if (isAncestorOrSelf(node.get(), holder)) {
      installer.warning("eInstallStaticSwitch2::process: %s node '%s' holds the switch; it stays.", side,
                         node->name().c_str());
      continue;
    }
    // The placeholder has to go in before the move: afterwards the node's parent would be the new
    // group, and the placeholder would land inside the switch. A node without a parent leaves
    // none.
    if (node->parent()) attachAfterSibling(new eGroup, node.get());
    group->attachChild(node.get(), -1);
  }
}

ScriptCell* nativeProcess(eObject* o, ScriptCell* top) {
  // The arguments lie in call order below top, and returning top - 2 takes both off the stack.
  static_cast<eInstallStaticSwitch2*>(o)->process(cellToObject<Gadget>(top[-2]), cellToObject<Gadget>(top[-1]));
  return top - 2;
}
}  // namespace

void eInstallStaticSwitch2::process(Gadget* firstGadget, Gadget* secondGadget) {
  eNodeContainer* first = nonEmptyContainer(firstGadget);
  eNodeContainer* second = nonEmptyContainer(secondGadget);
  // The first node's parent is where the switch goes, so the first container must already be in a
  // scene; the second need not be.
  if (!first || !second || !first->at(0)->parent()) return;
  eRefPtr<eStaticSwitch> holder(new eStaticSwitch);
  attachAfterSibling(holder.get(), first->at(0));
  eRefPtr<eGroup> a(new eGroup), b(new eGroup);
  holder->attachChild(a.get(), -1);
  holder->attachChild(b.get(), -1);
  moveInto(*this, first, a.get(), holder.get(), "first");
  moveInto(*this, second, b.get(), holder.get(), "second");
}

int eInstallStaticSwitch2::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStackProc("process", &nativeProcess, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_GADGET, TYPE_GADGET));
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}
