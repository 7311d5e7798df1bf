#pragma once
// The event system: actions that send a named message to a target, tables of them, and the clock and queue of
// delayed calls that actions and script "after" bodies share.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

// Something the event system can run: sender is on whose behalf, activator what caused it.
class eExecable {
 public:
  virtual void exec(eObject* sender, eObject* activator) = 0;
  // The counted object that keeps this executable alive while a delayed call to it waits; null when none.
  virtual eRefCounter* execHolder() { return nullptr; }

 protected:
  ~eExecable() = default;
};

// The players whose heroes and observers "$hero" and "$observer" targets name; the game shell fills it in.
struct ePlayerTable {
  static constexpr int MAX_PLAYERS = 4;
  struct Entry {
    eObject* hero = nullptr;
    eObject* observer = nullptr;
  };
  Entry entries[MAX_PLAYERS];
  int count = 0;
};
extern ePlayerTable playerTable;

class eAction : public eExecable {
 public:
  enum TargetKind : uint8_t { TARGET_NODE = 0, TARGET_OBSERVER = 1, TARGET_HERO = 2 };
  // Archives after this version store the target name.
  static constexpr int32_t VERSION_TARGET_NAME = 104;

  eAction() = default;
  eAction(eRefCounter* target, const eString& message, eRefCounter* parameter, float delay, bool once);
  eAction(const eAction& other) = default;
  eAction& operator=(const eAction& other) = default;
  eAction(const eAction& other, Cloner& cloner);
  virtual ~eAction() = default;

  void setTargetNode(eRefCounter* node);
  void setTargetName(const eString& name);
  void exec(eObject* sender, eObject* activator) override;
  void fire(eObject* sender, eObject* activator);
  void serialize(Archive& ar);

  eRefCounter* target() const { return m_target.get(); }
  const eString& message() const { return m_message; }
  eRefCounter* parameter() const { return m_parameter.get(); }
  void setParameter(eRefCounter* parameter) { m_parameter = parameter; }
  float delay() const { return m_delay; }
  bool isOnce() const { return m_once != 0; }
  bool isEnabled() const { return m_enabled != 0; }
  void setEnabled(bool on) { m_enabled = on ? 1 : 0; }
  uint8_t targetKind() const { return m_targetKind; }
  const eString& targetName() const { return m_targetName; }

  // What actions ask of the layers above, which install the answers: whether an activator's touches trigger
  // only "$hero" actions, and a target's node name (null when it is not a node).
  static inline bool (*ignoresEvents)(const eObject* activator) = nullptr;
  // "$hero" finds no hero that another machine steers.
  static inline bool (*isOtherMachineHero)(const eObject* hero) = nullptr;
  static inline const char* (*nodeName)(const eObject* target) = nullptr;

 private:
  void resolveTargetKind();

  eRefPtr<eRefCounter> m_target;
  eString m_message;
  eRefPtr<eRefCounter> m_parameter;
  float m_delay = 0;
  uint8_t m_once = 0;
  uint8_t m_enabled = 1;
  uint8_t m_targetKind = TARGET_NODE;
  eString m_targetName;
};

class eActionTable : public eRefCounter {
  E_DECLARE_CLASS(eActionTable)
 public:
  eActionTable() = default;

  void serialize(Archive& ar) override;
  virtual void enableAll();
  // The re-arming of a restart.
  void restart() { enableAll(); }

  void append(const eAction& action) { m_actions.append(action); }
  void add(const eAction& action) { append(action); }
  void clear() { m_actions.freeStorage(); }
  void copyFrom(const eActionTable& source) { m_actions = source.m_actions; }
  void copyFrom(const eActionTable& source, Cloner& cloner);
  int fireAll(eObject* sender, eObject* activator);

  int count() const { return m_actions.count(); }
  eAction& at(int i) { return m_actions[i]; }
  const eAction& at(int i) const { return m_actions[i]; }

 private:
  eArray<eAction> m_actions;
};

class eEventSys : public eObject {
  E_DECLARE_CLASS(eEventSys)
 public:
  // A delayed call. An action is queued as a copy of itself (its action part, which holds target and parameter),
  // any other executable with counted references on its holder and on a counted sender, so that nothing it
  // runs can have been freed.
  struct LatentAction : eAction {
    float due = 0;
    eObject* sender = nullptr;
    eObject* activator = nullptr;
    eExecable* executable = nullptr;  // null: run the action part
    eRefPtr<eRefCounter> heldExecutable;
    eRefPtr<eRefCounter> heldSender;
    eRefPtr<eRefCounter> heldActivator;
  };

  eEventSys() = default;
  eEventSys(const eEventSys&) = delete;
  eEventSys& operator=(const eEventSys&) = delete;
  ~eEventSys() override;

  void update(float dt);
  void schedule(eExecable* executable, eObject* sender, eObject* activator, float delay);
  // Schedules a copy of the action.
  void scheduleAction(const eAction& action, eObject* sender, eObject* activator, float delay);
  void reset();
  float clock() const { return m_clock; }
  int pendingCount() const { return m_heap.count(); }

  // Every executed action is logged to standard output ("-eslog", off by "-noeslog"; the script runtime's
  // option handler).
  static inline bool eventSysLog = false;

  // The event system of the current scene, which the scene keeps up to date; null when there is none.
  static eEventSys* current() { return s_current; }
  static void setCurrent(eEventSys* eventSys) { s_current = eventSys; }

 private:
  struct HeapEntry {
    float due;
    LatentAction* action;
  };

  LatentAction* takeAction();
  void recycle(LatentAction* action);
  void push(LatentAction* action);
  void popRoot();

  float m_clock = 0;
  eArray<HeapEntry> m_heap;        // a binary min-heap on the due time
  eArray<LatentAction*> m_spare;   // emptied actions, reused by later calls
  uint32_t m_resets = 0;

  static inline eEventSys* s_current = nullptr;
};
