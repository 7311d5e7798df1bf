#pragma once
// The table of registered classes: every record an archive or a script may name, in registry order.
#include <cstdint>

#include "core/lang/TypeInfo.h"

enum class eClassRow : int {
  ROOT = -1,  // the base of a root record
#define E_CLASS_ROW(id, name, uid, base, kind, handler) id,
#include "core/lang/ClassTable.inc"
#undef E_CLASS_ROW
  COUNT
};

namespace eClassTable {
constexpr int CLASS_COUNT = int(eClassRow::COUNT);

// The records, constant-initialised in table order.
extern eTypeInfo records[CLASS_COUNT];

inline eTypeInfo& record(eClassRow row) { return records[int(row)]; }
// The value registration returned for the row (its uid).
uint32_t slot(eClassRow row);
// Registers every row in table order; runs once, before any other registration.
void registerAll();
}  // namespace eClassTable
