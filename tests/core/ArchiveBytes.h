#pragma once
// Archives in memory for the tests: an object graph saved to bytes and loaded back.
#include <cstdint>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Object.h"

inline std::vector<uint8_t> saveToBytes(eObject* root, int32_t version = Archive::SCENE_VERSION) {
  Archive ar;
  ar.SaveOpen(version);
  ar.SerializeObject(&root);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

// The loaded root of an archive of any version up to the given one, checked to be a T and held by a counted
// reference.
template <typename T>
eRefPtr<T> loadFromBytes(const std::vector<uint8_t>& bytes, int32_t version = Archive::SCENE_VERSION) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, version);
  eObject* root = nullptr;
  ar.SerializeObject(&root, T::staticTypeInfo());
  ar.LoadClose();
  return eRefPtr<T>(static_cast<T*>(root));
}
