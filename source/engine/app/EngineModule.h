#pragma once
// The engine's module link: each function runs once, pulls its module's classes in and enters its static gadgets;
// the start-up runs the engine module, which runs the script module.
#include <cstddef>
#include <cstdint>

#include "core/lang/ClassTable.h"

class Gadget;

uint32_t linkEngineModule();
uint32_t linkScriptModule();
// The game's static gadget that the engine module enters ahead of its own (the split-screen game); the program's
// module link sets it before main.
inline Gadget* (*firstStaticGadgetHook)() = nullptr;

// The sum of the rows' class-table slots: reading them pulls the classes into the program.
template <size_t N>
uint32_t readClassSlots(const eClassRow (&rows)[N]) {
  uint32_t sum = 0;
  for (eClassRow row : rows) sum += eClassTable::slot(row);
  return sum;
}

// True on the first call for this flag, which it clears.
inline bool firstModuleCall(bool& pending) {
  if (!pending) return false;
  pending = false;
  return true;
}
