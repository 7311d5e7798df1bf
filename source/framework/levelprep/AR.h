#pragma once
// eAR: the viewer and test options of the level preparation, and the passes that apply them: the test scene
// of the compile phase (backgrounds, checkered plane and slab, benchmark, scene print) and the pre-compile of the
// verify phase (global ambient, eyespace light, the A3D scope set-up, materials stripped).
#include <cstdint>

#include "core/lang/String.h"

class eApplication;

class eAR {
 public:
  eAR() = default;

  void setApplication(eApplication* app) { m_app = app; }
  // True when the option was one of the block's ("-savetex" is taken and changes nothing).
  bool parseOption(const eString& option);
  void setupTestScene(const char* levelName);
  void preCompileScene();

  int32_t benchmarkCount() const { return m_benchmarkCount; }

 protected:
  void configureScope();

 private:
  eApplication* m_app = nullptr;
  int32_t m_benchmarkCount = 0;  // "-benchmark", "-benchmark=n"
  bool m_testPlane = false;      // "-plane"
  bool m_testSlab = false;       // "-tri"
  bool m_greyBackground = false;   // "-bgg"
  bool m_blackBackground = false;  // "-bgb"
  bool m_printScene = false;       // "-d"
  bool m_sendKey = false;          // "-dn": the key 'U' as if pressed
  bool m_a3dTest = false;          // "-a3dtest"
  bool m_eyespaceLight = false;    // "-esl"
  bool m_ambientBlack = false;     // "-ga0"
  bool m_ambientGrey = false;      // "-ga1"
  bool m_removeMaterials = false;  // "-rmtl"
};

// The benchmark scene of a level: one of its objects cloned count times on a grid in the group "paprotki".
void buildBenchmarkScene(eApplication* app, const char* levelName, int count);
