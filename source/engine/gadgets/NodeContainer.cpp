/*
 * Gathers scene nodes once, when the gadget begins, and later relays messages to them by name. The
 * search fills a list that is sorted and then stays fixed until the container ends, so nodes added
 * to the scene afterwards are not in it. Scripts reach the list through messages that carry the
 * forwarded name as text, and through native procedures that read it or choose an index. The index
 * is good for one forwarding and then returns to -1.
 */
#include "engine/gadgets/NodeContainer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eNodeContainer, eNodeContainer, &eNodeContainer::classHandler)

namespace {
// Each visit answers CONTINUE, even for a rejected node, so a matching child below a parent that
// does not match is still found.
class FindAllChildren : public eTraverseAction {
 public:
  FindAllChildren(eArray<eNode*>* out, const eString& prefix, int32_t flags)
      : m_out(out), m_prefix(prefix), m_flags(flags) {}

  int visit(eNode* node) override {
    // Flags of 0, which is FLAG_NODE, switch the kind test off and admit nodes of every class. The
    // default 31 sets all five bits and still rejects a node that is none of the five kinds.
    if (m_flags != 0 && !matchesKind(node)) return CONTINUE;
    if (m_prefix.length() > 0 && !node->name().startsWith(m_prefix)) return CONTINUE;
    m_out->append(node);
    return CONTINUE;
  }

 private:
  // One matching bit is enough: flags of 12 are 4 + 8 and accept a node that is a triangle mesh or
  // an actor. Classes derived from a listed one match as well.
  bool matchesKind(const eNode* node) const {
    struct Kind {
      int32_t flag;
      eClassRow row;
    };
    static constexpr Kind kinds[] = {{eNodeContainer::FLAG_TRANSFORM, eClassRow::eTransform},
                                     {eNodeContainer::FLAG_GROUP, eClassRow::eGroup},
                                     {eNodeContainer::FLAG_TRIMESH, eClassRow::eTriMesh},
                                     {eNodeContainer::FLAG_ACTOR, eClassRow::Actor},
                                     {eNodeContainer::FLAG_SPLINE, eClassRow::eBezierSplineNode}};
    for (const Kind& k : kinds)
      if ((m_flags & k.flag) && node->isKindOf(&eClassTable::record(k.row))) return true;
    return false;
  }

  eArray<eNode*>* m_out;
  eString m_prefix;
  int32_t m_flags;
};

eNodeContainer* self(eObject* object) { return static_cast<eNodeContainer*>(object); }

ScriptCell nativeSetObjectIndex(eObject* object, ScriptCell index) {
  self(object)->setObjectIndex(cellToInt(index));
  return 0;
}
ScriptCell nativeLength(eObject* object, ScriptCell) { return cellFromInt(self(object)->length()); }
ScriptCell nativeAt(eObject* object, ScriptCell index) { return cellFromObject(self(object)->at(cellToInt(index))); }
// The two strings lie just below the top of the stack, message name first and node name second.
// Returning top - 2 removes both, and nothing is pushed because the procedure has no result.
ScriptCell* nativeForwardMsgToActor(eObject* object, ScriptCell* top) {
  self(object)->forwardToNamed(cellToString(top[-2]), cellToString(top[-1]));
  return top - 2;
}

// The text a forwarding message carries, or null.
const eString2* textOf(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  return v && v->isKindOf<eString2>() ? static_cast<eString2*>(v) : nullptr;
}
}  // namespace

// Results come only through the array, which is appended to and not cleared; the return value is
// null in every case. A null root adds nothing.
eNode* findAllChildren(eNode* root, eArray<eNode*>& out, const eString& prefix, int32_t flags) {
  FindAllChildren action(&out, prefix, flags);
  if (root) root->accept(action);
  return nullptr;
}

void eNodeContainer::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_nodes.freeStorage();
  m_held.freeStorage();
  // A local search covers the actor and everything under it; otherwise the whole current scene is
  // searched.
  eNode* root = m_localSearch ? static_cast<eNode*>(actor) : eScene::current();
  findAllChildren(root, m_nodes, m_prefix, m_flags);
  // The order fixes which index belongs to which node. It compares characters, not numbers, so
  // "box10" comes before "box2", and nodes with equal names may land in either order.
  std::sort(m_nodes.begin(), m_nodes.end(),
            [](const eNode* a, const eNode* b) { return strcmp(a->name().c_str(), b->name().c_str()) < 0; });
  for (eNode* n : m_nodes)
    if (n != actor) m_held.append(n);
  dump();
}

// The plain pointers go before the references that keep their nodes alive, so the list holds no
// pointer to a released node in between.
void eNodeContainer::end() {
  m_nodes.freeStorage();
  m_held.freeStorage();
  m_childIndex = -1;
  Gadget::end();
}

void eNodeContainer::dump() const {
  if (m_dumpEnabled) {
    printf("DUMP RESULTS (flags=0x%016x, prefix=\"%s\")\n", unsigned(m_flags), m_prefix.c_str());
    for (int i = 0; i < m_nodes.count(); ++i)
      printf("%i. %s\t%s\n", i, m_nodes[i]->name().c_str(), m_nodes[i]->getTypeInfo()->name);
  }
  // This warning does not depend on m_dumpEnabled, so an empty collection is reported on each
  // begin.
  if (m_nodes.count() == 0) {
    setConsoleColor(CONSOLE_LIGHT_RED);
    printf("eNodeContainer::dump() - no objects found (name= '%s' )", m_prefix.c_str());
    consoleColorDefault();
    printf("\n");
  }
}

// Valid indices run from 0 to one less than the count, so three nodes accept 0, 1 and 2. The
// choice lasts until the next forwarding by index or by name, a restart or the end.
void eNodeContainer::setObjectIndex(int32_t index) {
  if (index < 0 || index >= m_nodes.count()) error("Invalid child index specified");
  m_childIndex = index;
}

eNode* eNodeContainer::at(int32_t index) const {
  // The unsigned comparison covers both ends at once: -1 turns into 4294967295, which is beyond
  // any count, and yields null.
  return uint32_t(index) < uint32_t(m_nodes.count()) ? m_nodes[index] : nullptr;
}

eArray<eRefPtr<eNode>> eNodeContainer::targets() const {
  eArray<eRefPtr<eNode>> all;
  for (eNode* n : m_nodes) all.append(n);
  return all;
}

// A new message is made for each receiver, and the local reference keeps it alive until sendMsg
// returns.
void eNodeContainer::forward(eNode* node, const eString& name) {
  eRefPtr<eMsg> msg(new eMsg(name));
  sendMsg(node, msg.get());
}

void eNodeContainer::forwardToAll(const eString& name) {
  // The temporary array lives for the whole loop, so a receiver that ends this container cannot
  // empty the list being walked.
  for (const eRefPtr<eNode>& n : targets()) forward(n.get(), name);
}

void eNodeContainer::forwardToIndex(const eString& name) {
  if (m_childIndex < 0) error("Invalid child index (did you forget to call setChildIndex()...?)");
  // The node is held and the index cleared before sending. A receiver may therefore pick the next
  // index or end the container without disturbing this call.
  eRefPtr<eNode> target = at(m_childIndex);
  m_childIndex = -1;
  if (target) forward(target.get(), name);
}

// Each node gets its own draw, so the number reached varies from none to all and is not an exact
// half.
void eNodeContainer::forwardToRandom(const eString& name) {
  for (const eRefPtr<eNode>& n : targets())
    if (randomFloat01() < 0.5f) forward(n.get(), name);
}

// Names need not be unique, and every node with an equal name receives the message. The chosen
// index is cleared afterwards even if no name matched, including one a receiver chose during the
// loop.
void eNodeContainer::forwardToNamed(const eString& name, const eString& nodeName) {
  for (const eRefPtr<eNode>& n : targets())
    if (n->name() == nodeName) forward(n.get(), name);
  m_childIndex = -1;
}

int eNodeContainer::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    const eTypeInfo* text = eString2::staticTypeInfo();
    e->enumIntConst("FLAG_NODE", FLAG_NODE);
    e->enumIntConst("FLAG_ACTOR", FLAG_ACTOR);
    e->enumIntConst("FLAG_TRANSFORM", FLAG_TRANSFORM);
    e->enumIntConst("FLAG_GROUP", FLAG_GROUP);
    e->enumIntConst("FLAG_TRIMESH", FLAG_TRIMESH);
    e->enumIntConst("FLAG_SPLINE", FLAG_SPLINE);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("dumpEnabled", offsetof(eNodeContainer, m_dumpEnabled), false);
    e->enumMessage("forwardMsgToAll", text);
    e->enumMessage("forwardMsg", text);
    e->enumMessage("forwardMsgToRnd", text);
    e->enumStringProp("prefix", offsetof(eNodeContainer, m_prefix), "");
    e->enumIntProp("flags", offsetof(eNodeContainer, m_flags), DEFAULT_FLAGS);
    e->enumBoolProp("localSearch", offsetof(eNodeContainer, m_localSearch), true);
#pragma GCC diagnostic pop
    // The signature lists the result type first and the arguments after it; it must agree with
    // what the native function reads from its cells.
    e->enumSimpleProc("setObjectIndex", &nativeSetObjectIndex, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("length", &nativeLength, type, nativeSignature(TYPE_INT));
    e->enumSimpleProc("at", &nativeAt, type, nativeSignature(TYPE_NODE, TYPE_INT));
    e->enumStackProc("forwardMsgToActor", &nativeForwardMsgToActor, type,
                     nativeSignature(TYPE_VOID, TYPE_STR, TYPE_STR));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eNodeContainer>()) return defaultClassHandler(object, msg);
  const eString2* text = textOf(msg);
  // All three messages need a text payload naming the message to forward; without one the call is
  // reported as not handled.
  if (!text) return -1;
  eNodeContainer* c = self(object);
  if (msg->is("forwardMsgToAll")) {
    c->forwardToAll(text->getValue());
  } else if (msg->is("forwardMsg")) {
    c->forwardToIndex(text->getValue());
  } else if (msg->is("forwardMsgToRnd")) {
    c->forwardToRandom(text->getValue());
  } else {
    return -1;
  }
  return 1;
}
