#pragma once
// Script: a compiled script class, the root state of its state tree with the class-wide tables.
#include <cstdint>

#include "engine/script/runtime/Signal.h"
#include "engine/script/vm/State.h"

// The running network session's answer whether the actor is another machine's copy here: not the local player's
// hero while this machine joins a session it does not host. Unset, no actor is.
inline bool (*isRemoteCopyHook)(const Actor* actor) = nullptr;

class Script : public State {
  E_DECLARE_CLASS(Script)
 public:
  // Entries 0 and 1 of every class's string constants.
  static constexpr int STRING_DISABLE = 0;
  static constexpr int STRING_ENABLE = 1;

  // A field: word 0 cell << 16 | name constant, word 1 modifiers | declaring state << 16 | FIELD_INITIALIZED,
  // its type.
  static constexpr uint32_t FIELD_INITIALIZED = 0x80000000u;  // given a value by this compile's <initial>
  struct Field {
    uint32_t cellAndName;
    uint32_t modifiersAndState;
    const ScriptType* type;

    int cell() const { return int(cellAndName >> 16); }
    int nameIndex() const { return int(cellAndName & 0xFFFF); }
    uint16_t modifiers() const { return uint16_t(modifiersAndState & 0xFFFF); }
    int declaringState() const { return int(modifiersAndState >> 16 & 0x7FFF); }
  };
  struct ModelNode {
    eString name;
    eString text;
  };

  Script();
  Script(const Script* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new Script(this, cloner); }

  // The full update runs the state chain; a remote copy of a class that is not simulated updates only the root's
  // gadgets that update when remote, and runs no state code.
  bool update(Actor* actor) override;
  bool runsStateCode(const Actor* actor) const;
  bool isKindOf(const char* className) const;
  bool isKindOf(const Script* script) const;
  using eObject::isKindOf;
  eString describeExtends() const;

  int findStringConst(const char* text) const;
  int addStringConst(const char* text);
  int findField(const char* name) const;
  // Reserves the type's cells after the last field's.
  int addField(const char* name, const ScriptType* type, int declaringState, uint16_t modifiers);
  int findModelNode(const char* name) const;
  int findSignal(const char* name) const;
  int addSignal(const char* name);
  void addState(State* state);
  // Shrinks the model-node, signal-receiver, state and string tables to their counts.
  void trimTables();

  bool getBoolConst(const char* name, bool defaultValue) const;
  eString getStringProp(const char* name, const eString& defaultValue) const;
  const eString* getStringPropRef(const char* name) const;
  float getFloatConst(const char* name, float defaultValue) const;
  int32_t getIntConst(const char* name, int32_t defaultValue) const;
  // Adds every persistent field's type code and name to the running CRC; true when there was one.
  bool addPersistentChecksum(uint32_t& crc) const;

  void beginActor(Actor* actor);
  void endActor(Actor* actor);

  const eString& stringConst(int i) const { return m_stringConsts[i]; }
  int stringConstCount() const { return m_stringConsts.count(); }
  State* stateAt(int i) const { return i >= 0 && i < m_stateTable.count() ? m_stateTable[i] : nullptr; }
  int stateCount() const { return m_stateTable.count(); }
  const eArray<Field>& fields() const { return m_fields; }
  eArray<Field>& fields() { return m_fields; }
  eArray<uint32_t>& cellDefaults() { return m_cellDefaults; }
  const eArray<uint32_t>& cellDefaults() const { return m_cellDefaults; }
  int32_t cellCount() const { return m_cellCount; }
  int32_t gadgetCount() const { return m_gadgetCount; }
  void setGadgetCount(int32_t n) { m_gadgetCount = n; }
  int32_t nodeCount() const { return m_nodeCount; }
  void setNodeCount(int32_t n) { m_nodeCount = n; }
  eArray<ModelNode>& modelNodes() { return m_modelNodes; }
  const eArray<ModelNode>& modelNodes() const { return m_modelNodes; }
  eArray<SignalHandler>& signalReceivers() { return m_signalReceivers; }
  const eArray<SignalHandler>& signalReceivers() const { return m_signalReceivers; }
  const eArray<eString>& signalNames() const { return m_signalNames; }
  const eString& fileName() const { return m_fileName; }
  void setFileName(const eString& name) { m_fileName = name; }
  // The path text of a node slot; empty for a slot without one.
  const eString& nodePath(int slot) const;
  eArray<eString>& nodePaths() { return m_nodePaths; }
  const eArray<eString>& nodePaths() const { return m_nodePaths; }
  Script* extendsScript() const { return m_extends.get(); }
  void setExtendsScript(Script* script) { m_extends = script; }
  eArray<eRefPtr<Fnct>>& functions() { return m_functions; }
  const eArray<eRefPtr<Fnct>>& functions() const { return m_functions; }
  Fnct* function(int slot) const { return slot >= 0 && slot < m_functions.count() ? m_functions[slot].get() : nullptr; }

 private:
  const Property* findClassProperty(const char* name) const;

  eArray<State*> m_stateTable;  // not counted: the tree owns the states
  int32_t m_gadgetCount = 0;
  int32_t m_nodeCount = 0;
  eArray<eString> m_stringConsts;
  eArray<Field> m_fields;
  eArray<uint32_t> m_cellDefaults;
  int32_t m_cellCount = 0;
  eArray<ModelNode> m_modelNodes;
  eArray<SignalHandler> m_signalReceivers;
  eArray<eString> m_signalNames;
  eString m_fileName;
  eArray<eString> m_nodePaths;
  eRefPtr<Script> m_extends;
  eArray<eRefPtr<Fnct>> m_functions;
};
