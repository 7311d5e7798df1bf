#pragma once
// eGLInfo: a debug node that reports the OpenGL state (pass, lighting, material, lights) each time it is drawn.
#include <cstdint>

#include "engine/scene/Node.h"

class eGLInfo : public eNode {
  E_DECLARE_CLASS(eGLInfo)
 public:
  static constexpr float BOUND_RADIUS = 1000000;
  static constexpr int LIGHT_COUNT = 8;

  // Drawn in both passes.
  eGLInfo() : eGLInfo(true, true) {}
  eGLInfo(bool pass1, bool pass2);

  int cullTest(eDrawContext& ctx) override;
  void innerDraw(eDrawContext& ctx) override;

  int32_t lastCullFrame() const { return m_lastCullFrame; }

  // Where the report goes, one formatted line at a time; the default prints nothing, like every trace.
  static inline void (*traceHook)(const char* line) = [](const char*) {};

 private:
  int32_t m_lastCullFrame = -1;
};
