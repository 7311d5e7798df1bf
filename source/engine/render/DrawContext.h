#pragma once
// eDrawContext: what the scene graph's draw walk asks of the renderer's one draw context.
// The state and the sphere test are here; the GL work is left to the operations a renderer overrides.
#include <cmath>
#include <cstdint>

#include "core/math/MatrixStack.h"
#include "engine/scene/Observer.h"

class eEnvironment;
class eFogEnv;
class eScene;
class eTransform;

// Render features a developer tool toggles: 0x01 actors, 0x02 multi-transforms, 0x04 proxies, 0x40 external references.
inline uint32_t renderFeatureMask = 0x7F;
constexpr uint32_t RENDER_FEATURE_ACTORS = 0x01;

class eDrawContext {
 public:
  struct Statistics {
    int32_t environments = 0;
    int32_t lights = 0;
    int32_t fogs = 0;
  };

  virtual ~eDrawContext() = default;

  // Multiplies the global draw alpha; answers the previous one.
  virtual float multiplyAlpha(float factor) {
    float previous = globalAlpha;
    globalAlpha = previous * factor;
    return previous;
  }
  virtual void restoreAlpha(float alpha) { globalAlpha = alpha; }
  // The bounding-sphere test of the current observer under the matrix stack's top.
  virtual int testSphere(const ePoint3& centre, float radius) {
    if (std::signbit(radius)) return eObserver::VF_OUTSIDE;
    if (!observer) return eObserver::VF_ISECT;
    const eMatrixStackEntry& top = matrixStack.top();
    return observer->classifySphere(top.matrix.transformPointCopy(centre), radius * std::fabs(top.scale));
  }
  virtual void setFog(eFogEnv* fog) { currentFog = fog; }
  eEnvironment* getEnvironment() const { return environment; }
  void setEnvironment(eEnvironment* env) { environment = env; }

  virtual void loadTransform() {}
  virtual void unbindMaterial() {}
  virtual void flushMultiXforms(eEnvironment*) {}
  virtual void setLighting(bool) {}
  virtual void enableLight(int, bool) {}
  virtual void setPerspective(float, float, float, float) {}
  virtual void setOrtho(float, float, float, float, float, float) {}
  virtual void setColor(float, float, float) {}
  virtual void setLineWidth(float) {}
  // Debug shapes, under the matrix stack's top.
  virtual void drawDebugBox(const eBox3&, bool) {}
  virtual void drawDebugSphere(const ePoint3&, float, bool) {}
  virtual void drawDebugAxes(float) {}
  virtual void drawDebugLine(const ePoint3&, const ePoint3&) {}
  virtual void drawBitmapText(const ePoint3&, const char*) {}

  uint32_t passFilter = 0;  // the node flags the current pass requires
  uint32_t cullState = 0;   // the view test of the nearest tested ancestor
  eObserver* observer = nullptr;
  eTransform* currentTransform = nullptr;
  eScene* scene = nullptr;
  eEnvironment* environment = nullptr;
  eFogEnv* currentFog = nullptr;
  int32_t frameNumber = 0;
  float currentTime = 0;
  float globalAlpha = 1;
  bool lightingOn = true;
  eMatrixStack matrixStack;
  Statistics stats;
};
