/*
 * Saves an object to a byte vector and loads it back, so that a test can compare a second save
 * with the first.
 */
#pragma once
// Archive round trips in memory and the text of fatal errors, for the animation tests.
#include <functional>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "core/FatalMessage.h"

inline std::vector<uint8_t> saveToBytes(eObject* root, int32_t version = Archive::SCENE_VERSION,
                                        bool stateOnly = false) {
  Archive ar;
  ar.SaveOpen(version, stateOnly);
  ar.SerializeObject(&root);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

// The result is a bare pointer that the tests put straight into an eRefPtr. A lower minVersion
// admits older archives, as 0 does for version 100.
inline eObject* loadFromBytes(const std::vector<uint8_t>& bytes, int32_t minVersion = Archive::SCENE_MIN_VERSION,
                              bool stateOnly = false) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(minVersion, Archive::SCENE_VERSION, stateOnly);
  eObject* root = nullptr;
  ar.SerializeObject(&root);
  ar.LoadClose();
  return root;
}

