/*
 * Keeps loaded objects in a list searched from the front, keyed by normalised name and loader
 * together, so one file read by two loaders has two entries. Callers get the stored object itself
 * or, from getObject, a clone once it is in use.
 */
#include "engine/material/ResourceStorage.h"

#include "core/io/Paths.h"
#include "core/lang/Cloner.h"
#include "engine/material/Bitmap.h"

eResourceStorage& eResourceStorage::instance() {
  static eResourceStorage storage;
  return storage;
}

eString eResourceStorage::normalise(const eString& name) { return normalizePath(name, PATH_LOWER); }

eResourceStorage::Entry* eResourceStorage::find(const eString& normalisedName, Loader loader) {
  for (Entry& e : m_entries)
    if (e.loader == loader && e.name == normalisedName) return &e;
  return nullptr;
}

void eResourceStorage::add(const eString& normalisedName, Loader loader, eRefCounter* object) {
  // No check for duplicates: find returns the first match, so a later entry with the same key
  // stays hidden.
  m_entries.append(Entry{normalisedName, loader, eRefPtr<eRefCounter>(object), 1});
}

void eResourceStorage::addNamed(const eString& name, Loader loader, eRefCounter* object) {
  add(normalise(name), loader, object);
}

eRefPtr<eRefCounter> eResourceStorage::getShared(const eString& name, Loader loader) {
  const eString key = normalise(name);
  if (Entry* e = find(key, loader)) return e->object;
  // The loader gets the name as passed, not the key. A null result is stored too, so a failed load
  // is not tried again.
  eRefPtr<eRefCounter> object = loader(name);
  add(key, loader, object.get());
  return object;
}

eRefPtr<eRefCounter> eResourceStorage::getObject(const eString& name, Loader loader) {
  const eString key = normalise(name);
  if (Entry* e = find(key, loader)) {
    // A count of 1 means that only the storage holds the object, so it can be handed out without a
    // copy.
    if (!e->object || e->object->refCount() == 1) return e->object;
    Cloner cloner;
    eRefPtr<eRefCounter> copy(static_cast<eRefCounter*>(cloner.clone(e->object.get())));
    ++e->useCount;
    return copy;
  }
  eRefPtr<eRefCounter> object = loader(name);
  add(key, loader, object.get());
  return object;
}

void eResourceStorage::clearAll() { m_entries.freeStorage(); }

eRefPtr<eRefCounter> loadBitmapResource(const eString& name) { return eBitmap::load(name); }
