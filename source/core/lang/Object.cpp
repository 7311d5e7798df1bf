/*
 * Maintains two process-wide tables and implements the object classes that use them.
 * registerTypeInfo enters class records into a registry created on first use, and the look-ups by
 * uid, name and index read it until freeRegistry drops it. Questions of kind and inherited
 * handlers are answered by walking base links from record to record. The second table gives each
 * registered object a 16-bit tag that is its slot number; it stores plain pointers and takes no
 * reference.
 */
#include "core/lang/Object.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/platform/FrameCounters.h"
#include "core/platform/Log.h"

E_IMPLEMENT_TABLE_CLASS(eObject, eObject, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eRefCounter, eRefCounter, &defaultClassHandler)

void eArrayAllocFailed(uint64_t bytes) { memAllocFailed(size_t(bytes)); }

eObject::eObject(const eObject* source, Cloner& cloner) {
  ++s_liveCount;
  cloner.add(const_cast<eObject*>(source), this);
}

eString eObject::toString() const {
  // The virtual getTypeInfo gives the name of the object's own class; an address of 0x1234 prints
  // as 0x00001234, and longer ones print in full.
  return eString::format("[%s @ 0x%08lX]", getTypeInfo()->name, (unsigned long)(uintptr_t)this);
}

int eObject::sendMsg(eObject* target, eMsg* msg) {
  ++frameCounters.messagesSent;
  msg->setSender(this);
  return target->receiveMsg(msg);
}

void eRefCounter::ref() {
  // Tested before the increment: 65535 + 1 would wrap to 0 in 16 bits, and a later unref could
  // then delete an object still in use.
  if (m_refCount == MAX_REF_COUNT)
    eFatal("%s: reference count passes its limit MAX_REF_COUNT (%u).", getTypeInfo()->name,
           unsigned(MAX_REF_COUNT));
  ++m_refCount;
}

// ---- registry ----

namespace {
// The registry in registration order, with look-up indices that keep the first record per key.
struct Registry {
  eArray<eTypeInfo*> records;
  std::unordered_map<uint32_t, eTypeInfo*> byUid;
  // The keys view record->name without copying it, so a name must outlive the registry.
  std::unordered_map<std::string_view, eTypeInfo*> byName;
};
Registry* s_registry = nullptr;
}

int defaultClassHandler(eObject*, eMsg*) { return -1; }

uint32_t eObject::registerTypeInfo(eTypeInfo* record) {
  eClassTable::registerAll();
  if (!s_registry) s_registry = new Registry;
  // The name comes before the uid, so a record registered twice is reported and returned instead
  // of being taken for a uid clash.
  auto sameName = s_registry->byName.find(record->name);
  if (sameName != s_registry->byName.end()) {
    if (sameName->second == record) {
      printf("Object::registerTypeInfo(): class/interface %s registered more than once.\n", record->name);
      return record->uid;
    }
    eFatal("Object::registerTypeInfo(): class/interface %s is duplicated.", record->name);
  }
  auto sameUid = s_registry->byUid.find(record->uid);
  // Several records may carry NO_UID; emplace below keeps the first, so a look-up of NO_UID finds
  // only that one.
  if (record->uid != eTypeInfo::NO_UID && sameUid != s_registry->byUid.end())
    eFatal("Object::registerTypeInfo(): class/interface %s has duplicated uid 0x%04X (see class/interface %s).",
           record->name, record->uid, sameUid->second->name);
  s_registry->records.append(record);
  s_registry->byName.emplace(record->name, record);
  s_registry->byUid.emplace(record->uid, record);
  return record->uid;
}

void eObject::freeRegistry() {
  delete s_registry;
  // Look-ups now behave as if nothing was registered. Classes using E_DECLARE_LOCAL_CLASS register
  // through a function-local static, so they do not enter a later registry by themselves.
  s_registry = nullptr;
}

eTypeInfo* eTypeInfo::getTypeInfo(uint32_t uid) {
  if (s_registry) {
    auto found = s_registry->byUid.find(uid);
    if (found != s_registry->byUid.end()) return found->second;
  }
  eFatal("TypeInfo::getTypeInfo(): TypeInfo for Index 0x%08X not found.", uid);
}

eTypeInfo* eTypeInfo::findByName(const char* name) {
  if (!s_registry) return nullptr;
  auto found = s_registry->byName.find(name);
  return found != s_registry->byName.end() ? found->second : nullptr;
}

int eTypeInfo::registryCount() { return s_registry ? s_registry->records.count() : 0; }
eTypeInfo* eTypeInfo::registryAt(int i) { return s_registry->records[i]; }

bool eTypeInfo::isKindOf(const eTypeInfo* other) const {
  for (const eTypeInfo* r = this; r; r = r->base)
    if (r == other) return true;
  return false;
}

eClassHandler eTypeInfo::classHandler() const {
  const eTypeInfo* r = this;
  while (r && r->inheritsHandler) r = r->base;
  return r ? r->handler : nullptr;
}

void eTypeInfo::bind(eCreateFunction createFunction, eClassHandler classHandler) {
  // Interfaces and abstract classes keep the create they have, and a null classHandler leaves the
  // handler and its inheritance as they are.
  if (flags == CLASS) create = createFunction;
  if (classHandler) {
    handler = classHandler;
    inheritsHandler = false;
  }
}

// ---- theObjects ----

namespace {
eArray<eRefCounter*> s_objects;
}

namespace {
// A tag that a cleared table no longer backs is stale.
bool holdsTag(const eRefCounter* object) {
  uint16_t tag = object->tag();
  // The slot must point back at the object: after a clear, an old tag 5 may name a slot that now
  // belongs to another object.
  return tag != eRefCounter::NO_TAG && tag < s_objects.count() && s_objects[tag] == object;
}
}  // namespace

void theObjects::registerObject(eRefCounter* object) {
  if (holdsTag(object)) return;
  if (s_objects.count() >= MAX_OBJECTS)
    eFatal("theObjects: object table passes its limit MAX_OBJECTS (%i).", MAX_OBJECTS);
  object->setTag(uint16_t(s_objects.count()));
  s_objects.append(object);
}

void theObjects::unregisterObject(eRefCounter* object) {
  if (object->tag() == eRefCounter::NO_TAG) return;
  // A stale tag must not wipe another object's slot. The slot becomes null and is not removed, so
  // the other objects' tags stay right.
  if (holdsTag(object)) s_objects[object->tag()] = nullptr;
  object->setTag(eRefCounter::NO_TAG);
}

// Only trailing nulls go: [A, null, B, null] becomes [A, null, B], and the next object registered
// gets tag 3.
void theObjects::trimObjectTable() {
  while (s_objects.count() > 0 && s_objects.last() == nullptr) s_objects.pop();
  if (s_objects.count() == 0) s_objects.freeStorage();
}

void theObjects::clearObjectTable() {
  if (s_objects.count() > 0) s_objects.freeStorage();
}

eRefCounter* theObjects::at(int index) {
  return index >= 0 && index < s_objects.count() ? s_objects[index] : nullptr;
}

// Counts null slots too, so it is the bound for at() and not the number of live objects.
int theObjects::count() { return s_objects.count(); }
