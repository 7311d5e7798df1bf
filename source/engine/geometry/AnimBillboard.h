#pragma once
// Animated billboards: camera-facing quads playing an image list. Each kind of sprite is an
// eAnimBillboardTarget; each placement an eAnimBillboardProxy, which only records its view-space position
// while drawn. The external-reference manager then draws every target's batch in one go.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/material/ImageFileList.h"
#include "engine/scene/Node.h"

class eDrawContext;

class eAnimBillboardTarget : public eRefCounter {
  E_DECLARE_CLASS(eAnimBillboardTarget)
 public:
  // The most proxies one target takes and entries one batch holds: capacity and count are 16-bit.
  static constexpr int MAX_INSTANCES = 32767;

  struct Instance {
    float x, y, z;
    float scale;
  };

  eAnimBillboardTarget() = default;
  ~eAnimBillboardTarget() override;

  void serialize(Archive& ar) override;

  // Room for capacity entries and the image list loaded.
  void build();
  // Records the view-space position of the offset under the matrix stack's top. The batch grows past the
  // capacity (a proxy drawn in several views); past MAX_INSTANCES entries are dropped with one warning.
  void addInstance(eDrawContext& ctx);
  void drawBatch(eDrawContext& ctx);
  // One more proxy; fatal past MAX_INSTANCES.
  void addCapacity();

  float halfWidth = 1;
  float halfHeight = 1;
  ePoint3 offset{0, 0, 0};
  eString name;
  uint8_t sorted = 1;
  uint8_t registered = 0;

  int capacity() const { return m_capacity; }
  int count() const { return m_count; }
  const Instance& instance(int i) const { return m_instances[i]; }
  const eIfl& images() const { return m_images; }

 private:
  int16_t m_capacity = 0;
  int16_t m_count = 0;
  eArray<Instance> m_instances;
  eIfl m_images;
  bool m_overflowWarned = false;
};

class eAnimBillboardProxy : public eNode {
  E_DECLARE_CLASS(eAnimBillboardProxy)
 public:
  // Node flag: this proxy's target was registered.
  static constexpr uint32_t TARGET_REGISTERED = 0x00000200;
  static constexpr uint32_t PROXY_DRAW_PASSES = DRAW_PASS_D1 | DRAW_PASS_DA;

  eAnimBillboardProxy();
  explicit eAnimBillboardProxy(eAnimBillboardTarget* target);
  eAnimBillboardProxy(const eAnimBillboardProxy* source, Cloner& cloner);
  ~eAnimBillboardProxy() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eAnimBillboardProxy(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  void begin() override;

  eAnimBillboardTarget* target() const { return m_target.get(); }
  void setTarget(eAnimBillboardTarget* target) { m_target = target; }

  static int liveCount() { return s_liveProxies; }

 private:
  eRefPtr<eAnimBillboardTarget> m_target;

  static inline int s_liveProxies = 0;
};

// List 0: targets drawn unsorted and opaque; list 1: sorted and blended.
extern eArray<eRefPtr<eAnimBillboardTarget>> theAnimBillboardLists[2];

void registerBillboardTarget(eAnimBillboardTarget* target);
// With at least one live proxy, the current scene gets its external-reference manager, which draws batches.
void animBillboardsEnsureManager();
void animBillboardsBuild();
void animBillboardsDraw(eDrawContext& ctx);
void animBillboardsShutdown();
