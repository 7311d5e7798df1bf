#pragma once
// Archive round trips in memory and the text of fatal errors, for the bone tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/io/Archive.h"
#include "core/platform/Log.h"

inline eObject* loadFromBytes(const std::vector<uint8_t>& bytes) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eObject* root = nullptr;
  ar.SerializeObject(&root);
  ar.LoadClose();
  return root;
}

// The report is printed too: it is captured and dropped.
inline std::string fatalMessageOf(const std::function<void()>& f) {
  std::string message = "<no error>";
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const eErrorfException& e) {
    message = e.getMessage().c_str();
  }
  testing::internal::GetCapturedStdout();
  return message;
}

#include <cstring>
#include <map>

#include "core/lang/EnumMsg.h"
#include "engine/script/runtime/Gadget.h"
#include "core/ArchiveBytes.h"

// The properties a class handler declares: offset and default by name.
struct DeclaredProperties : eEnumMsg {
  struct Entry {
    int offset;
    std::string defaultValue;
  };
  std::map<std::string, Entry> props;
  std::vector<std::string> procs;

  void enumBoolProp(const char* n, int p, bool v) override { props[n] = {p, v ? "true" : "false"}; }
  void enumFloatProp(const char* n, int p, float v) override { props[n] = {p, std::to_string(v)}; }
  void enumIntProp(const char* n, int p, int32_t v) override { props[n] = {p, std::to_string(v)}; }
  void enumStringProp(const char* n, int p, const char* v) override { props[n] = {p, v}; }
  void enumSimpleProc(const char* n, eSimpleProc, const eTypeInfo*, uint32_t) override { procs.push_back(n); }

  explicit DeclaredProperties(int (*handler)(eObject*, eMsg*)) {
    ref();
    handler(nullptr, this);
  }
};

// Writes a declared property's member the way a state's assignment does.
template <typename T>
void setProperty(Gadget* gadget, int (*handler)(eObject*, eMsg*), const char* name, const T& value) {
  DeclaredProperties d(handler);
  ASSERT_TRUE(d.props.count(name)) << name;
  *reinterpret_cast<T*>(reinterpret_cast<char*>(gadget) + d.props[name].offset) = value;
}
