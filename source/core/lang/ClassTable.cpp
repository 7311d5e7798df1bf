#include "core/lang/ClassTable.h"

#include "core/lang/Object.h"

namespace {
enum HandlerKind { OWN, INHERITED, DEFAULT, NONE };
constexpr int32_t CLASS = eTypeInfo::CLASS;
constexpr int32_t ABSTRACT = eTypeInfo::ABSTRACT;
constexpr int32_t INTERFACE = eTypeInfo::INTERFACE;

// Own handlers answer like the default one until the class's implementation binds its own.
constexpr eClassHandler handlerFor(HandlerKind kind) {
  return kind == DEFAULT || kind == OWN ? &defaultClassHandler : nullptr;
}

#define ROW_BASE(base) (int(eClassRow::base) < 0 ? nullptr : &eClassTable::records[int(eClassRow::base)])

uint32_t s_slots[eClassTable::CLASS_COUNT];
bool s_registered = false;

}  // namespace

// Constant-initialised, so class implementations may bind to them during dynamic initialisation.
constinit eTypeInfo eClassTable::records[eClassTable::CLASS_COUNT] = {
#define E_CLASS_ROW(id, name, uid, base, kind, handler) \
  eTypeInfo(name, uid, ROW_BASE(base), nullptr, handlerFor(handler), kind, handler == INHERITED),
#include "core/lang/ClassTable.inc"
#undef E_CLASS_ROW
};

uint32_t eClassTable::slot(eClassRow row) { return s_slots[int(row)]; }

void eClassTable::registerAll() {
  if (s_registered) return;
  s_registered = true;
  for (int i = 0; i < CLASS_COUNT; ++i) s_slots[i] = eObject::registerTypeInfo(&records[i]);
}

namespace {
struct RegisterTableAtStartUp {
  RegisterTableAtStartUp() { eClassTable::registerAll(); }
} s_registerTableAtStartUp;
}  // namespace
