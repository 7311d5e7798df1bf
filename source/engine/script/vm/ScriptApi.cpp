/*
 * Interns native functions in one global table, where an entry's index identifies it until the
 * table is cleared.
 */
#include "engine/script/vm/ScriptApi.h"

#include <cstring>

#include "core/platform/Log.h"

eArray<NativeSymbol> nativeSymbolTable;

// Name, function and signature must all match to reuse an entry; the same function under a second
// name gets its own.
int internScriptSymbol(const char* name, eNativeProc function, uint32_t signature) {
  for (int i = 0; i < nativeSymbolTable.count(); ++i) {
    const NativeSymbol& e = nativeSymbolTable[i];
    if (e.function == function && e.signature == signature && strcmp(e.name, name) == 0) return i;
  }
  nativeSymbolTable.append(NativeSymbol{function, name, signature});
  return nativeSymbolTable.count() - 1;
}

int internSimpleProc(const char* name, eSimpleProc proc, uint32_t signature) {
  if (signature > MAX_SIMPLE_SIGNATURE)
    eFatal("'enumSimpleProc' cannot be used with more than 1 arg.\nUse 'enumStackProc'.");
  return internScriptSymbol(name, reinterpret_cast<eNativeProc>(proc), signature);
}

int internStackProc(const char* name, eStackProc proc, uint32_t signature) {
  return internScriptSymbol(name, reinterpret_cast<eNativeProc>(proc), signature | STACK_PROC_BIT);
}

// Drops the lowest base-SIGNATURE_DIGITS digit, then counts those left: a signature of three
// digits gives 2.
int nativeArgCount(const NativeSymbol& entry) {
  uint32_t q = (entry.signature & ~STACK_PROC_BIT) / SIGNATURE_DIGITS;
  int n = 0;
  for (; q; q /= SIGNATURE_DIGITS) ++n;
  return n;
}

// Indices handed out earlier are void after this.
void clearScriptSymbolTable() { nativeSymbolTable.freeStorage(); }
