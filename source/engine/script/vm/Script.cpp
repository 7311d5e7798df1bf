/*
 * Keeps the class-wide tables of a script and answers lookups in them by linear search. Names of
 * fields and class properties are stored as indices into the string constants, so those lookups
 * compare through that table, and an index must keep its meaning once handed out. Kinship follows
 * the extends chain from the script towards its ancestors. Per actor, the script decides whether
 * state code runs and sends the begin and end notifications around the linking of signals.
 */
#include "engine/script/vm/Script.h"

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/math/Crc32.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NotifyComponentsAction.h"

E_IMPLEMENT_TABLE_CLASS(Script, Script, &defaultClassHandler)

Script::Script() {
  // The order matters: these must land at STRING_DISABLE (0) and STRING_ENABLE (1).
  m_stringConsts.append("disable");
  m_stringConsts.append("enable");
}

// The tables are copied, but the functions are counted references, so both scripts share the same
// Fnct objects.
Script::Script(const Script* source, Cloner& cloner)
    : State(source, cloner),
      m_gadgetCount(source->m_gadgetCount),
      m_nodeCount(source->m_nodeCount),
      m_stringConsts(source->m_stringConsts),
      m_fields(source->m_fields),
      m_cellDefaults(source->m_cellDefaults),
      m_cellCount(source->m_cellCount),
      m_modelNodes(source->m_modelNodes),
      m_signalReceivers(source->m_signalReceivers),
      m_signalNames(source->m_signalNames),
      m_fileName(source->m_fileName),
      m_nodePaths(source->m_nodePaths),
      m_functions(source->m_functions) {
  // The clone extends its source, so isKindOf holds for the source and all its ancestors.
  m_extends = const_cast<Script*>(source);
  // Same order as in the source, so state indices stay valid. The source's own entry becomes this
  // script, the others their clones as known to the cloner.
  for (State* s : source->m_stateTable)
    m_stateTable.append(s == source ? this : static_cast<State*>(cloner.findClone(s)));
}

// True for a simulated class, without an installed hook, or when the hook says the actor is no
// remote copy.
bool Script::runsStateCode(const Actor* actor) const {
  return (flags() & FLAG_SIMULATED) || !isRemoteCopyHook || !isRemoteCopyHook(actor);
}

bool Script::update(Actor* actor) {
  if (runsStateCode(actor)) return State::update(actor);
  updateGadgetsOfChain(actor, true);
  return false;
}

bool Script::isKindOf(const char* className) const {
  for (const Script* s = this; s; s = s->m_extends.get())
    if (s->name().equals(className)) return true;
  return false;
}

// Compares identity, not names: another script of the same name does not match.
bool Script::isKindOf(const Script* script) const {
  for (const Script* s = this; s; s = s->m_extends.get())
    if (s == script) return true;
  return false;
}

// For a script B that extends A: "B extends A".
eString Script::describeExtends() const {
  eString text;
  for (const Script* s = this; s; s = s->m_extends.get()) {
    if (s != this) text += " extends ";
    text += s->name().isEmpty() ? eString("<none>") : s->name();
  }
  return text;
}

int Script::findStringConst(const char* text) const {
  for (int i = 0; i < m_stringConsts.count(); ++i)
    if (m_stringConsts[i].equals(text)) return i;
  return -1;
}

int Script::addStringConst(const char* text) {
  int i = findStringConst(text);
  if (i >= 0) return i;
  m_stringConsts.append(text);
  return m_stringConsts.count() - 1;
}

// Finds only fields declared in state 0, the root; a field of another state is passed over even if
// its name matches.
int Script::findField(const char* name) const {
  for (int i = 0; i < m_fields.count(); ++i) {
    const Field& f = m_fields[i];
    if (f.declaringState() == 0 && f.nameIndex() < m_stringConsts.count() && m_stringConsts[f.nameIndex()].equals(name))
      return i;
  }
  return -1;
}

// Cell defaults and cell count grow by the same number, zero filled. With 5 cells in use and name
// constant 3, a two-cell field gets the word 0x00050003 and the next field starts at cell 7. A
// null type takes no cells.
int Script::addField(const char* name, const ScriptType* type, int declaringState, uint16_t modifiers) {
  const int nameIndex = addStringConst(name);
  const int cell = m_cellCount;
  const int cells = type ? type->cells() : 0;
  for (int i = 0; i < cells; ++i) m_cellDefaults.append(0);
  m_cellCount += cells;
  // The mask on the state keeps bit 31 clear, which is FIELD_INITIALIZED.
  m_fields.append(Field{uint32_t(cell) << 16 | uint32_t(nameIndex & 0xFFFF),
                        uint32_t(modifiers) | uint32_t(declaringState & 0x7FFF) << 16, type});
  return m_fields.count() - 1;
}

int Script::findModelNode(const char* name) const {
  for (int i = 0; i < m_modelNodes.count(); ++i)
    if (m_modelNodes[i].name.equals(name)) return i;
  return -1;
}

int Script::findSignal(const char* name) const {
  for (int i = 0; i < m_signalNames.count(); ++i)
    if (m_signalNames[i].equals(name)) return i;
  return -1;
}

int Script::addSignal(const char* name) {
  int i = findSignal(name);
  if (i >= 0) return i;
  m_signalNames.append(name);
  return m_signalNames.count() - 1;
}

// The index is the count before the append, so stateAt with the state's index returns it.
void Script::addState(State* state) {
  state->setIndex(int16_t(m_stateTable.count()));
  m_stateTable.append(state);
}

void Script::trimTables() {
  m_modelNodes.setCapacity(m_modelNodes.count());
  m_signalReceivers.setCapacity(m_signalReceivers.count());
  m_stateTable.setCapacity(m_stateTable.count());
  m_stringConsts.setCapacity(m_stringConsts.count());
}

// The static empty string gives the returned reference something lasting to refer to when the slot
// is out of range.
const eString& Script::nodePath(int slot) const {
  static const eString s_none;
  return slot >= 0 && slot < m_nodePaths.count() ? m_nodePaths[slot] : s_none;
}

// Looks at this script's own properties only, not at those of the scripts it extends.
const Property* Script::findClassProperty(const char* name) const {
  for (const eRefPtr<Property>& p : properties())
    if (p->target() == CLASS_PROPERTY && p->nameIndex() < m_stringConsts.count() &&
        m_stringConsts[p->nameIndex()].equals(name))
      return p.get();
  return nullptr;
}

// Only the low byte counts: a raw value of 0x100 reads as false.
bool Script::getBoolConst(const char* name, bool defaultValue) const {
  const Property* p = findClassProperty(name);
  return p ? (p->rawValue() & 0xFF) != 0 : defaultValue;
}

eString Script::getStringProp(const char* name, const eString& defaultValue) const {
  const eString* s = getStringPropRef(name);
  return s ? *s : defaultValue;
}

// Null when the property is absent, of another kind or has an index out of range. The pointer
// leads into the string table, so do not keep it while constants are added.
const eString* Script::getStringPropRef(const char* name) const {
  const Property* p = findClassProperty(name);
  if (!p || p->kind() != Property::KIND_STRING) return nullptr;
  int i = int(p->rawValue());
  return i >= 0 && i < m_stringConsts.count() ? &m_stringConsts[i] : nullptr;
}

float Script::getFloatConst(const char* name, float defaultValue) const {
  const Property* p = findClassProperty(name);
  return p ? cellToFloat(ScriptCell(int32_t(p->rawValue()))) : defaultValue;
}

int32_t Script::getIntConst(const char* name, int32_t defaultValue) const {
  const Property* p = findClassProperty(name);
  return p ? int32_t(p->rawValue()) : defaultValue;
}

// The sum depends on field order as well as on types and names, so reordering persistent fields
// changes it. A field without a type counts as TYPE_ERROR.
bool Script::addPersistentChecksum(uint32_t& crc) const {
  bool any = false;
  for (const Field& f : m_fields) {
    if (!(f.modifiers() & FLAG_PERSISTENT)) continue;
    any = true;
    eCrc32::addInt(crc, uint32_t(f.type ? f.type->code : TYPE_ERROR));
    if (f.nameIndex() < m_stringConsts.count()) eCrc32::addString(crc, m_stringConsts[f.nameIndex()]);
  }
  return any;
}

// Components hear of the beginning before the actor's signal receivers are linked.
void Script::beginActor(Actor* actor) {
  NotifyComponentsAction action(actor, NotifyComponentsAction::BEGIN);
  traverse(action);
  actor->linkSignalReceivers();
}

// Components hear of the end while the signals are still linked.
void Script::endActor(Actor* actor) {
  NotifyComponentsAction action(actor, NotifyComponentsAction::END);
  traverse(action);
  actor->unlinkSignals();
}
