#pragma once
// Helpers of the game shell's tests: fatal texts, captured output, a memory card in memory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/platform/Log.h"
#include "session/SaveGame.h"
#include "session/SaveStore.h"

// The message of the fatal error the call raises, or "<no error>".
inline std::string fatalText(const std::function<void()>& f) {
  try {
    f();
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}

// What the call prints; the capture ends also when a fatal error leaves the call.
inline std::string capturedStdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

// A memory card that keeps its files in memory and answers a chosen commit code; installed for its lifetime.
class MemoryCard : public eSaveStore {
 public:
  MemoryCard() { setSaveStore(this); }
  ~MemoryCard() override { setSaveStore(nullptr); }
  bool saveFile(const char* name, const eWString&, const eSaveGame& stream) override {
    ++saves;
    if (failWrites) return false;
    files[name] = std::string(reinterpret_cast<const char*>(stream.image()), size_t(stream.totalSize()));
    return true;
  }
  int commitSave(const eSaveGame&) override { return commitAnswer; }
  int32_t fileSize(const char* name) override {
    auto it = files.find(name);
    return it == files.end() ? -1 : int32_t(it->second.size());
  }
  bool readFile(const char* name, void* buffer, int32_t n) override {
    auto it = files.find(name);
    if (it == files.end() || int32_t(it->second.size()) != n) return false;
    memcpy(buffer, it->second.data(), size_t(n));
    return true;
  }

  std::map<std::string, std::string> files;
  int commitAnswer = COMMIT_DONE;
  bool failWrites = false;
  int saves = 0;
};
