#pragma once
// A temporary game directory with the root class, and the compile of one class file for the compiler's tests.
#include <string>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Script.h"

// The root class as the demo data holds it.
constexpr const char* ROOT_CLASS_SOURCE = "actor Actor {\n}\n";

class CompilerFiles : public TestFiles {
 public:
  CompilerFiles() { writeRemote("scripts/Actor.def", ROOT_CLASS_SOURCE); }
  ~CompilerFiles() {
    discardDiagnostics();
    eResourceStorage::instance().clearAll();
    releaseScriptClasses();
  }
};

// The fatal report of compiling the key, or "<no error>".
inline std::string compileError(const char* key) {
  try {
    findScriptClass(key);
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}
