#pragma once
// eModelProxy: the scene node under a model actor that makes the scene graph draw the actor's model cache.
#include "engine/model/ModelCache.h"
#include "engine/scene/Node.h"

class eModelProxy : public eNode {
  E_DECLARE_CLASS(eModelProxy)
 public:
  // The bound every proxy gets in its actor's space.
  static constexpr float BOUND_CENTRE_Z = 50;
  static constexpr float BOUND_RADIUS = 150;
  static constexpr uint32_t PROXY_DRAW_PASSES = DRAW_PASS_D1 | DRAW_PASS_D2 | DRAW_PASS_DA;
  // Debug key that stops model drawing.
  static constexpr int NO_MODELS_KEY = 'i';

  eModelProxy() = default;
  explicit eModelProxy(eModelCache* cache);
  eModelProxy(const eModelProxy* source, Cloner& cloner);
  ~eModelProxy() override;

  int receiveMsg(eMsg* msg) override;
  eObject* clone(Cloner& cloner) override { return new eModelProxy(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate* anim) override;

  static int classHandler(eObject* object, eMsg* msg);

  void setModelByName(const eString& name);
  eModelCache* cache() const { return m_cache.get(); }

 private:
  eRefPtr<eModelCache> m_cache;
};
