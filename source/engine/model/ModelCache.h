#pragma once
// eModelCache: one actor's state of the shared model it wears: the variant, the world-to-view matrix and alpha of
// each xform evaluated once per frame and view, the level-of-detail masks, xform operations and emitter values.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/model/Model.h"
#include "engine/script/runtime/Actor.h"

class Actor;
class eDrawContext;
class eXformOp;

class eModelCache : public eRefCounter, public eActorModelLink {
  E_DECLARE_CLASS(eModelCache)
 public:
  static constexpr int XFORM_OP_SLOTS = 4;
  static constexpr uint16_t DEFAULT_NODE_REF_MASK = eModel::LOD_DEFAULT;
  static constexpr uint16_t QUALITY_LOW = eModel::LOD_LOW;
  static constexpr uint16_t QUALITY_HIGH = eModel::LOD_HIGH;
  // Split-screen views per frame in the frame stamp.
  static constexpr int32_t STAMP_VIEWS = 8;

  eModelCache();
  eModelCache(const eModelCache* source, Cloner& cloner);
  ~eModelCache() override;

  eObject* clone(Cloner& cloner) override { return new eModelCache(this, cloner); }

  void init(Actor* actor, eModel* model, int capacity);
  void reset();
  void setModel(eModel* model) { m_model = model; }
  // The cache becomes the actor's model link.
  void bindActor(Actor* actor);
  void selectModel(int i) override;
  void forgetActor() override { m_actor = nullptr; }
  void setHighQualityLodBit(int n);

  static int32_t frameStamp(const eDrawContext& ctx);
  bool isCurrent(const eDrawContext& ctx) const { return m_stamp == frameStamp(ctx); }
  void update(eDrawContext& ctx);
  void updateWithActor(eDrawContext& ctx);
  void evaluateXforms(eDrawContext& ctx);
  void draw(eDrawContext& ctx);
  void drawMesh(const eModel::Mesh& mesh, eDrawContext& ctx, Actor* actor);

  // Adds the op once to the list of the xform's slot; a slot serves one xform name across the set's models.
  eXformOp* registerXformOp(eXformOp* op, const eString& xformName);
  // Takes the op out of its list; nothing when it is in none.
  void unregisterXformOp(eXformOp* op, const eString& xformName, Actor* actor);
  int registerVirtualXform(const eString& xformName);
  eXformOp* xformOps(int slot) const { return m_xformOps[slot]; }

  void updateSoundEmitter(float step) override;
  // The models' emitters are shared: each update hands the emitter this actor's memory.
  void setSoundWindowMemory(eSoundWindowMemory* memory) override { m_soundWindowMemory = memory; }
  eNode* soundEmitterNode() const override;
  eSoundWindowMemory* soundWindowMemory() const { return m_soundWindowMemory; }
  void setSndEmiterAttenuation(float attenuation) { m_emitterAttenuation = attenuation; }
  void setEmitterValue(int32_t value) { m_emitterValue = value; }

  Actor* actor() const { return m_actor; }
  eModel* model() const { return m_model; }
  int capacity() const { return m_capacity; }
  const eMatrix4& matrix(int i) const { return m_matrices[i]; }
  float alpha(int i) const { return m_alphas[i]; }
  int32_t stamp() const { return m_stamp; }
  uint16_t lodMask() const { return uint16_t(m_nodeRefMask | m_qualityMask); }
  uint16_t nodeRefMask() const { return m_nodeRefMask; }
  void setNodeRefMask(uint16_t mask) { m_nodeRefMask = mask; }
  uint16_t qualityMask() const { return m_qualityMask; }
  int32_t emitterValue() const { return m_emitterValue; }
  float emitterAttenuation() const { return m_emitterAttenuation; }

  // The cache being drawn; skinned meshes read its matrices.
  static eModelCache* current() { return s_current; }
  static void setCurrent(eModelCache* cache) { s_current = cache; }

 private:
  int allocXformOpSlot(const eString& xformName);

  Actor* m_actor = nullptr;
  eModel* m_model = nullptr;
  eMatrix4* m_matrices = nullptr;
  float* m_alphas = nullptr;
  int32_t m_stamp = -1;
  uint16_t m_nodeRefMask = DEFAULT_NODE_REF_MASK;
  uint16_t m_qualityMask = QUALITY_HIGH;
  int32_t m_capacity = 0;
  eXformOp* m_xformOps[XFORM_OP_SLOTS] = {};
  int32_t m_emitterValue = 0;
  float m_emitterAttenuation = 1.0f;
  eSoundWindowMemory* m_soundWindowMemory = nullptr;  // owned by whoever hands it

  static inline eModelCache* s_current = nullptr;
};

// The cache of an actor made from a model set (through its model proxy), or null.
eModelCache* getModelCache(const Actor* actor);
