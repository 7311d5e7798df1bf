#pragma once
// Actor: the scene node that a compiled script class drives; it holds the class's gadgets, node slots, field
// cells and active state path, and the registers of the script machine.
#include <cstdint>

#include "core/lang/ScriptCell.h"
#include "engine/scene/Pivot.h"
#include "engine/script/runtime/Signal.h"
#include "engine/script/vm/Machine.h"

class eCollision;
class Fnct;
class Gadget;
class Script;
class State;
struct eSoundWindowMemory;

// A native message listener that a gadget installed on its actor.
struct ActorMsgHandler {
  using Callback = int (*)(eObject* receiver, eMsg* msg);
  const char* name;  // null: any message
  eObject* receiver;
  Callback callback;
  const eTypeInfo* paramType;  // the payload class of a reference message; null: a message of another class
};
// Whether the record answers the message: a record without a name answers every message; one with a name answers
// that name, a reference message only when it names the payload's class (or the payload is null).
bool matchesMessageHandler(const ActorMsgHandler& handler, const eMsg* msg);

// What an actor asks of its model link: the model by number ("setModel") and, every step, the sound emitter of the
// current model.
class eActorModelLink {
 public:
  virtual void selectModel(int index) = 0;
  virtual void updateSoundEmitter(float step) = 0;
  // The actor ends its life before its link.
  virtual void forgetActor() = 0;
  // The actor's own memory of the sound windows its animation played (null: none), for the current model's emitter;
  // a link without sounds ignores it.
  virtual void setSoundWindowMemory(eSoundWindowMemory*) {}
  // The sound emitter of the current model, null without one.
  virtual eNode* soundEmitterNode() const { return nullptr; }

 protected:
  ~eActorModelLink() = default;
};

// The gadget that carries an actor's movement from one movement gadget to the next; the network copies its state
// bits to the actor's remote copies.
class eActorMovementController {
 public:
  virtual uint16_t movementStateBits() const = 0;
  virtual void setMovementStateBits(uint16_t bits) = 0;

 protected:
  ~eActorMovementController() = default;
};

class Actor : public ePivot {
  E_DECLARE_CLASS(Actor)
 public:
  static constexpr int STACK_CELLS = MACHINE_STACK_CELLS;
  static constexpr int MAX_FRAMES = MACHINE_MAX_FRAMES;
  static constexpr int MAX_STATE_LEVELS = 12;

  // Node flag bits of actors.
  static constexpr uint32_t BEGUN = 0x00000200;
  static constexpr uint32_t KILLER_ACTIVE = 0x01000000;
  // A hero that another machine of a network game steers.
  static constexpr uint32_t OTHER_MACHINE_HERO = 0x02000000;
  static constexpr uint32_t EVENTS_IGNORED = 0x08000000;

  // throwerIndex values.
  static constexpr int16_t NO_THROWER = -1;
  static constexpr int16_t RETURNED_TO_FACTORY = -2;

  // Fade-out band beyond the degradation distance.
  static constexpr float DEGRADATION_BAND = 512;
  static constexpr float TWO_SIDED_ALPHA = -1;

  Actor();
  Actor(const eString& name, eGroup* parent);
  Actor(const Actor* source, Cloner& cloner);
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;
  ~Actor() override;
  // Actors of this class come from blocks of actors kept for the thread, freed ones first, so that a level's
  // actors lie together and going costs no heap work; larger subclasses come from the heap.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new Actor(this, cloner); }
  bool queryFlag() override;
  void print(std::ostream& os, int indent) override;
  void outerDraw(eDrawContext& ctx) override;
  // Outside the opaque and blended passes an actor with a degradation distance draws a mirrored pass first.
  void innerDraw(eDrawContext& ctx) override;
  void begin() override;
  void end() override;
  void restart(eAnimate* anim) override;
  void updateDrawPassFlags() override;
  uint8_t computeCollisionMask() override;
  void onAnimTime(float dt) override;
  void updateKeepFlag() override;
  int acceptIsect(eIsectAction& action) override;

  // The message handler; with no actor only class messages are answered.
  static int handleMsg(Actor* actor, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  // Binding a class: creates the class's gadgets and sizes the node slots.
  void setScript(Script* script);
  Script* script() const { return m_script.get(); }
  void loadScriptByName();
  void registerMsgHandler(eObject* receiver, ActorMsgHandler::Callback callback, const char* name,
                          const eTypeInfo* paramType);
  Gadget* findGadget(const eTypeInfo* type) const;
  void startScript();
  void runRestartFunction();
  void runScriptFunction(int index);
  void invokeScriptFunction(int index, ScriptCell value);
  void resetMachine();
  // Gives the actor its machine stacks, empty, unless it has them.
  void ensureMachineStacks() {
    if (!stack) makeMachineStacks();
  }

  // "A::B": the active path from level 1 on, name by name; the path may go deeper than the name.
  bool isInState(const char* qualifiedName) const;
  bool isInTerminalState() const;
  bool hasScriptClass(const eString& name) const;
  bool hasScriptClass(const Script* script) const;
  bool hasNonSimulatedScript() const;
  // The class name; an inline class's first line only; with cut, up to the first '?' after the first character.
  eString getScriptName(bool cut) const;

  void addCollisionGadget(eCollision* gadget) { m_collisionGadgets.append(gadget); }
  // Lets the action test each enabled collision gadget that has "heroResponse" (every one when the action
  // tests all gadgets); answers the first result of 1 or 2, else 0.
  int testCollisionGadgets(eIsectAction& action);

  void setDegradationDist(float d);
  void setNoDegradation() { setDegradationDist(0); }
  void enableTwoSidedAlphaDrawing() { setDegradationDist(TWO_SIDED_ALPHA); }
  float degradationDist() const { return m_degradationDist; }
  void setEventsIgnored(bool on) { on ? setFlags(EVENTS_IGNORED) : clearFlags(EVENTS_IGNORED); }
  void markOtherMachineHero() { setFlags(OTHER_MACHINE_HERO); }
  void clearOtherMachineHero() { clearFlags(OTHER_MACHINE_HERO); }
  void setKillerActive(bool on) { on ? setFlags(KILLER_ACTIVE) : clearFlags(KILLER_ACTIVE); }
  bool isBegun() const { return hasFlags(BEGUN); }

  // Signals: the script's signal statement, and one arrival at received signal j.
  void emitSignal(int index);
  void handleSignal(int j);
  // Wires the class's received signals to the emitting actors of their masks; undone by unlinkSignals.
  void linkSignalReceivers();
  void unlinkSignals();

  // Field cells, editable values and save games.
  void initFieldCells(bool atBegin);
  void parseEditables(bool atBegin);
  int copyFieldsToSaveGame(int32_t* buffer, int position, int capacity) const;
  int copySaveGameToFields(const int32_t* buffer, int position, int capacity);
  uint32_t addToSaveGameCrc(uint32_t crc) const;

  // The model switcher: the actor's model cache, which selects the model shown and moves its sound emitter.
  eActorModelLink* modelLink() const { return m_modelLink; }
  void setModelLink(eActorModelLink* link) { m_modelLink = link; }
  eActorMovementController* movementController() const { return m_movementController; }
  void setMovementController(eActorMovementController* controller) { m_movementController = controller; }
  Actor* owner() const { return m_owner; }
  void setOwner(Actor* owner) { m_owner = owner; }
  // The extent record: width, depth and height of the actor's box.
  const ePoint3& extent() const { return m_extent; }
  void setExtent(const ePoint3& extent) { m_extent = extent; }
  int16_t throwerIndex() const { return m_throwerIndex; }
  void setThrowerIndex(int16_t index) { m_throwerIndex = index; }
  float powerUpScale() const { return m_powerUpScale; }
  // Scales the hits the actor deals (multiplayer power-ups); 1 unless a script sets it.
  float getAttackMultiplier() const { return m_attackMultiplier; }
  void setAttackMultiplier(float m) { m_attackMultiplier = m; }
  void setPowerUpScale(float s) { m_powerUpScale = s; }

  eArray<SignalReceiver>& signalCounters() { return m_signalCounters; }
  eArray<SignalSource>& signalSources() { return m_signalSources; }
  const eArray<ActorMsgHandler>& msgHandlers() const { return m_msgHandlers; }

  static int liveCount() { return s_liveCount; }
  // The class of a class key, compiled on first use; the script compiler installs it.
  static inline eRefPtr<Script> (*scriptClassFinder)(const eString& key) = nullptr;
  // Switches of the dump: the pivot part of each actor ("-eds"/"-dds"), its script ("-edn"/"-ddn").
  static inline bool dumpSubtree = true;
  static inline bool dumpScript = false;
  // "-noxrefs": classes marked xref are built from their mesh.
  static inline bool noXrefs = false;

  // The class name: a .def path or an inline class beginning with '?'; editable values follow a further '?'.
  eString className;

  // The members that going touches come first, in three cache lines; then the rest of the machine's state.
  // The script machine's stacks, STACK_CELLS cells and MAX_FRAMES frames in one block that the actor gets when it
  // is bound to a class or first runs code (null until then, with their tops), and the active state path.
  ScriptCell* stack = nullptr;
  int activeDepth = 0;
  uint32_t runFlags = 0;
  eArray<eRefPtr<Gadget>> gadgets;
  eArray<eNode*> nodes;        // not counted
  eArray<ScriptCell> cells;

 private:
  eRefPtr<Script> m_script;
  eArray<ActorMsgHandler> m_msgHandlers;
  eActorModelLink* m_modelLink = nullptr;  // not counted: the link unbinds itself when it goes
  eArray<eCollision*> m_collisionGadgets;  // not counted
  Actor* m_owner = nullptr;               // not counted
  eArray<SignalReceiver> m_signalCounters;
  eArray<SignalSource> m_signalSources;
  eArray<Actor*> m_signalEmitters;     // the actors whose sources hold this one
  eArray<Actor*> m_signalReceiversOf;  // the actors this one's sources hold

 public:
  ScriptCell* stackTop = nullptr;
  CallFrame* frames = nullptr;
  CallFrame* frameTop = nullptr;
  State* activePath[MAX_STATE_LEVELS] = {};

 private:
  // Begun in this run: the flag alone may come from an archive, where nothing of the class part began.
  bool isRunning() const;
  void buildCollisionBox();
  void makeMachineStacks();
  void drawFaded(eDrawContext& ctx, float alpha);

  eActorMovementController* m_movementController = nullptr;  // not counted: the gadget unbinds itself at its end
  int16_t m_throwerIndex = NO_THROWER;
  float m_attackMultiplier = 1;
  float m_powerUpScale = 1;
  ePoint3 m_extent{0, 0, 0};
  float m_degradationDist = 0;

  static inline int s_liveCount = 0;
};

// Begun actors in begin order.
extern eArray<Actor*> theActors;
