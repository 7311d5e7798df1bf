#pragma once
// The native methods that compiled code calls by index, as the classes' script interfaces declare them.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/EnumMsg.h"

// Bit 31 of a signature code: the method takes its arguments from the stack.
constexpr uint32_t STACK_PROC_BIT = 0x80000000u;
// The largest signature of a method with at most one argument.
constexpr uint32_t MAX_SIMPLE_SIGNATURE = SIGNATURE_DIGITS * SIGNATURE_DIGITS - 1;

using eNativeProc = void (*)();

struct NativeSymbol {
  eNativeProc function;
  const char* name;
  uint32_t signature;

  bool isStackProc() const { return (signature & STACK_PROC_BIT) != 0; }
  int returnType() const { return int((signature & ~STACK_PROC_BIT) % SIGNATURE_DIGITS); }
  // The argument type of a simple method.
  int argumentType() const { return int((signature & ~STACK_PROC_BIT) / SIGNATURE_DIGITS); }
  eSimpleProc simpleProc() const { return reinterpret_cast<eSimpleProc>(function); }
  eStackProc stackProc() const { return reinterpret_cast<eStackProc>(function); }
};

extern eArray<NativeSymbol> nativeSymbolTable;

// The index of the entry with the same function, signature and name, appended when there is none.
int internScriptSymbol(const char* name, eNativeProc function, uint32_t signature);
// Fatal for a signature of more than one argument.
int internSimpleProc(const char* name, eSimpleProc proc, uint32_t signature);
int internStackProc(const char* name, eStackProc proc, uint32_t signature);
int nativeArgCount(const NativeSymbol& entry);
void clearScriptSymbolTable();
