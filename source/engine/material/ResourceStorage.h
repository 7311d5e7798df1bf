#pragma once
// eResourceStorage: the global cache of loaded objects by normalised name and loader, shared or cloned.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eResourceStorage {
 public:
  // Loads an object from a name; null when there is none.
  using Loader = eRefPtr<eRefCounter> (*)(const eString& name);

  struct Entry {
    eString name;
    Loader loader;
    eRefPtr<eRefCounter> object;
    int32_t useCount;
  };

  static eResourceStorage& instance();

  eResourceStorage() = default;
  ~eResourceStorage() { clearAll(); }
  eResourceStorage(const eResourceStorage&) = delete;
  eResourceStorage& operator=(const eResourceStorage&) = delete;

  // The stored object, loaded and added when missing.
  eRefPtr<eRefCounter> getShared(const eString& name, Loader loader);
  // The stored object while nobody else holds it, else a clone of it.
  eRefPtr<eRefCounter> getObject(const eString& name, Loader loader);
  template <typename T>
  eRefPtr<T> getShared(const eString& name, Loader loader) {
    return eRefPtr<T>(static_cast<T*>(getShared(name, loader).get()));
  }
  template <typename T>
  eRefPtr<T> getObject(const eString& name, Loader loader) {
    return eRefPtr<T>(static_cast<T*>(getObject(name, loader).get()));
  }

  // Appends without looking for the key; addNamed normalises the name first.
  void add(const eString& normalisedName, Loader loader, eRefCounter* object);
  void addNamed(const eString& name, Loader loader, eRefCounter* object);
  Entry* find(const eString& normalisedName, Loader loader);
  void clear() { clearAll(); }
  void clearAll();

  int count() const { return m_entries.count(); }
  const Entry& entry(int i) const { return m_entries[i]; }

  static eString normalise(const eString& name);

 private:
  eArray<Entry> m_entries;
};

// The image loader of the storage: the bitmap of the file, by extension.
eRefPtr<eRefCounter> loadBitmapResource(const eString& name);
