/*
 * Walks a class's states for one actor, bringing up or taking down the gadgets and node references
 * that each state declares. beginState records the state on the actor's active path and, in BEGIN
 * mode, gives gadgets their defaults and listeners before the state's properties are applied.
 * visitState then notifies the gadgets and runs the state's session block, and endState applies
 * the bound properties and clears the path entry. Inherited declarations are handled through the
 * extends chain, farthest base first.
 */
#include "engine/script/runtime/NotifyComponentsAction.h"

#include <cstring>
#include <utility>

#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"

namespace {
// Writes the gadget's property defaults at their places and installs its listeners on the actor.
class PropBeginCompleteAndInstallListenersEnumMsg : public eEnumMsg {
 public:
  PropBeginCompleteAndInstallListenersEnumMsg(Gadget* gadget, Actor* actor) : m_gadget(gadget), m_actor(actor) {}

  void enumBoolProp(const char*, int place, bool value) override {
    // Places 0 and 1 are not member offsets; Property reserves the same two numbers for delivery
    // by message and for polling. A place of 24 writes 24 bytes into the gadget.
    if (place > 1) *member(place) = value ? 1 : 0;
  }
  void enumFloatProp(const char*, int place, float value) override {
    if (place > 1) memcpy(member(place), &value, 4);
  }
  void enumIntProp(const char*, int place, int32_t value) override {
    if (place > 1) memcpy(member(place), &value, 4);
  }
  void enumStringProp(const char*, int place, const char* value) override {
    // This goes through eString's assignment, so the member must already be a constructed eString.
    // A null default becomes an empty string.
    if (place > 1) *reinterpret_cast<eString*>(member(place)) = value ? value : "";
  }
  void enumNodeProp(const char*, int place, const eTypeInfo*) override {
    if (place > 1) *reinterpret_cast<eNode**>(member(place)) = nullptr;
  }
  void enumGadgetProp(const char*, int place, const eTypeInfo*) override {
    if (place > 1) *reinterpret_cast<Gadget**>(member(place)) = nullptr;
  }
  void enumListener(const char* name, int (*handler)(eObject*, eMsg*), const eTypeInfo* paramClass) override {
    m_actor->registerMsgHandler(m_gadget, handler, name, paramClass);
  }

 private:
  uint8_t* member(int place) { return reinterpret_cast<uint8_t*>(m_gadget) + place; }

  Gadget* m_gadget;
  Actor* m_actor;
};

constexpr int MAX_EXTENDS_CHAIN = 64;

// The state's extends chain, the farthest base first.
int extendsChain(State* state, State** chain) {
  // The chain is collected from the state outwards and then reversed: for C extending B extending
  // A, C, B, A becomes A, B, C. The caller's buffer must hold MAX_EXTENDS_CHAIN entries.
  int n = 0;
  for (State* s = state; s; s = s->extendsBase()) {
    // Tested before the write, so 64 states fit and the 65th is fatal. A chain that loops back on
    // itself ends here too.
    if (n == MAX_EXTENDS_CHAIN)
      eFatal("State '%s': extends chain passes MAX_EXTENDS_CHAIN (%i).", state->name().c_str(), MAX_EXTENDS_CHAIN);
    chain[n++] = s;
  }
  for (int i = 0; i < n / 2; ++i) std::swap(chain[i], chain[n - 1 - i]);
  return n;
}

// Calls f for each gadget of the actor that the state itself declares.
template <typename F>
void forEachDeclaredGadget(State* state, Actor* actor, F f) {
  // Declarations whose slot is out of range or still empty are passed over.
  for (const GadgetDecl& decl : state->gadgetDecls())
    if (decl.slot >= 0 && decl.slot < actor->gadgets.count())
      if (Gadget* g = actor->gadgets[decl.slot].get()) f(g);
}

void runBlock(State* state, int kind, Actor* actor) {
  if (Fnct* code = state->routine(kind)) state->runCode(code, actor, false);
}
}  // namespace

void NotifyComponentsAction::beginState(State* state) {
  // Deeper states are still processed, but they get no entry on the path.
  if (state->level() < Actor::MAX_STATE_LEVELS) m_actor->activePath[state->level()] = state;
  if (m_mode == BEGIN) {
    State* chain[MAX_EXTENDS_CHAIN];
    int n = extendsChain(state, chain);
    for (int i = 0; i < n; ++i)
      forEachDeclaredGadget(chain[i], m_actor, [&](Gadget* g) {
        PropBeginCompleteAndInstallListenersEnumMsg msg(g, m_actor);
        // The message lives on the stack, so it holds a reference of its own that a handler's ref
        // and unref pair cannot use up.
        msg.ref();
        g->sendMsg(g, &msg);
      });
  }
  state->applyProperties(m_actor);
}

void NotifyComponentsAction::visitState(State* state) {
  // The end block runs first, while the gadgets are still registered and the nodes still set; the
  // begin block runs last, once both are ready. RESTART runs no block.
  if (m_mode == END) runBlock(state, State::BLOCK_END_SESSION, m_actor);
  notifyGadgets(state);
  if (m_mode == BEGIN) runBlock(state, State::BLOCK_BEGIN_SESSION, m_actor);
  if (m_mode == LAUNCH) runBlock(state, State::BLOCK_RESTART_SESSION, m_actor);
}

void NotifyComponentsAction::notifyGadgets(State* state) {
  Script* script = m_actor->script();
  State* chain[MAX_EXTENDS_CHAIN];
  int n = extendsChain(state, chain);
  for (int i = 0; i < n; ++i) {
    forEachDeclaredGadget(chain[i], m_actor, [&](Gadget* g) {
      switch (m_mode) {
        case BEGIN:
          theObjects::registerObject(g);
          g->begin(m_actor, state);
          break;
        case END:
          theObjects::unregisterObject(g);
          g->end();
          break;
        case RESTART:
          g->restart();
          break;
        case LAUNCH:
          g->launch();
          break;
      }
    });
    // The nodes follow the same state's gadgets, so a gadget's begin cannot count on nodes
    // declared beside it.
    for (const eRefPtr<NodeDesc>& desc : chain[i]->nodeDecls()) {
      int slot = desc->slot();
      if (slot < 0 || slot >= m_actor->nodes.count()) continue;
      // A slot that already holds a node keeps it. The path comes from the actor's own script,
      // even when a base state declared the node.
      if (m_mode == BEGIN && !m_actor->nodes[slot])
        m_actor->nodes[slot] = desc->resolve(eScene::current(), m_actor, script->nodePath(slot));
      else if (m_mode == END)
        m_actor->nodes[slot] = nullptr;
    }
  }
}

void NotifyComponentsAction::endState(State* state) {
  state->applyBoundProperties(m_actor);
  if (state->level() < Actor::MAX_STATE_LEVELS) m_actor->activePath[state->level()] = nullptr;
}
