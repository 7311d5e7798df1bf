/*
 * Stores integers for scripts, with reads that tolerate any index and writes that grow the
 * storage. The two native functions unpack script cells and pass them to get() and set().
 */
#include "engine/gadgets/IntArray.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"

E_IMPLEMENT_TABLE_CLASS(eIntArray, eIntArray, &eIntArray::classHandler)

namespace {
ScriptCell nativeGet(eObject* object, ScriptCell index) {
  return cellFromInt(static_cast<eIntArray*>(object)->get(cellToInt(index)));
}

// top points just past the last argument, so the index is at -2 and the value at -1; returning top
// - 2 drops both.
ScriptCell* nativeSet(eObject* object, ScriptCell* top) {
  static_cast<eIntArray*>(object)->set(cellToInt(top[-2]), cellToInt(top[-1]));
  return top - 2;
}
}  // namespace

int32_t eIntArray::get(int32_t index) const {
  return index >= 0 && index < m_items.count() ? m_items[index] : 0;
}

void eIntArray::set(int32_t index, int32_t value) {
  if (index < 0 || index >= MAX_INT_ARRAY_COUNT)
    error("eIntArray::set(): index %i out of range [0..%i>", index, MAX_INT_ARRAY_COUNT);
  while (m_items.count() <= index) m_items.append(0);
  // Setting index 3 of an empty array first appends four zeros, then overwrites the last.
  m_items[index] = value;
}

int eIntArray::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("get", &nativeGet, staticTypeInfo(), nativeSignature(TYPE_INT, TYPE_INT));
    e->enumStackProc("set", &nativeSet, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT, TYPE_INT));
  }
  return defaultClassHandler(object, msg);
}
