#pragma once
// Model links: a transform that follows one named xform of its actor's model, for hanging nodes on bones; the
// gadget that creates one when its state begins; and the registered xform message.
#include <cstdint>

#include "core/lang/Message.h"
#include "core/lang/String.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Gadget.h"

class eModelCache;

class eModelLink : public eTransform {
  E_DECLARE_CLASS(eModelLink)
 public:
  // A lazy link never updates its own SRP; this scale keeps its bound from culling children drawn elsewhere.
  static constexpr float LAZY_SCALE = 10;

  eModelLink() = default;

  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate* anim) override;

  void bind(eModelCache* cache, int virtualSlot) {
    m_cache = cache;
    m_virtualSlot = virtualSlot;
  }
  void setLazyUpdate(bool lazy);

  eModelCache* cache() const { return m_cache; }
  int virtualSlot() const { return m_virtualSlot; }
  bool isLazy() const { return m_lazy; }
  int32_t lastFrame() const { return m_lastFrame; }

 private:
  // The xform of the cache's current model that the virtual slot names; -1 when none.
  int followedXform() const;

  eModelCache* m_cache = nullptr;
  int32_t m_virtualSlot = 0;
  int32_t m_lastFrame = -1;
  bool m_lazy = false;
};

class eModelLinkCtor : public Gadget {
  E_DECLARE_CLASS(eModelLinkCtor)
 public:
  static constexpr const char* DEFAULT_TARGET = "modelLinkTarget";

  eModelLinkCtor() : target(DEFAULT_TARGET) {}

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;

  static int classHandler(eObject* object, eMsg* msg);

  eString source;
  eString target;
  bool lazyUpdate = false;
};

class eXformMsg : public eMsg {
  E_DECLARE_CLASS(eXformMsg)
 public:
  eXformMsg() = default;
  int32_t value0 = 0;
  int32_t value1 = 0;
};
