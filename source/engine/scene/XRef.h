#pragma once
// External scene references: a scene loaded once from another archive (eXRefTarget) and shown at every place an
// eXRefProxy stands; the scene's one eXRefManager owns the targets and draws each once per recorded proxy.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "engine/scene/Node.h"

class eBillboard;
class eEnvironment;
class eMaterial;
class eScene;
class eXRefProxy;

// Draws the animated billboards of the current pass after the targets; installed by the billboards.
inline void (*drawPassBillboards)(eDrawContext& ctx) = nullptr;
// The world matrix of the proxy whose target is being drawn; null otherwise.
extern const eMatrix4* currentXRefWorldMatrix;

class eXRefTarget : public eRefCounter {
  E_DECLARE_CLASS(eXRefTarget)
 public:
  // Skinning matrices a referenced scene may use.
  static constexpr int MAX_BONES = 38;
  // Matrices recorded per proxy and draw: the stack top and the proxy's world matrix.
  static constexpr int MATRICES_PER_RECORD = 2;
  // Recordings a target holds between two resets of its slots.
  static constexpr int MAX_RECORDS = 16384;
  // Bit of renderFeatureMask that lets targets be drawn.
  static constexpr uint32_t RENDER_FEATURE_XREFS = 0x40;

  eXRefTarget() = default;
  // The root is named "$root of " + name.
  eXRefTarget(const eString& name, eScene* root);
  ~eXRefTarget() override;

  void serialize(Archive& ar) override;

  eRefPtr<eXRefProxy> createProxy();
  void addProxy() { ++m_proxyCount; }
  void removeProxy();
  void prepare();
  void resetSlots() { m_slotsUsed = 0; }
  // Adds one proxy's matrices; the buffer grows as needed, up to MAX_RECORDS.
  void record(const eMatrix4& stackTop, const eMatrix4& world);
  void draw(eDrawContext& ctx, bool allowUpdate);
  void beginTarget();
  void endTarget();
  void restartTarget();

  const eString& name() const { return m_name; }
  eScene* root() const { return m_root.get(); }
  int proxyCount() const { return m_proxyCount; }
  int slotsUsed() const { return m_slotsUsed; }
  int lastUpdateFrame() const { return m_lastUpdateFrame; }
  int skippedFrames() const { return m_skippedFrames; }
  int boneCount() const { return m_boneCount; }
  eMaterial* singleMaterial(int i) const { return m_singleMaterials[i]; }
  eBillboard* firstBillboard() const { return m_firstBillboard; }

 private:
  void detachSoundEmitters();

  int32_t m_lastUpdateFrame = -1;
  int32_t m_skippedFrames = 0;
  uint8_t m_boneCount = 0;
  uint8_t m_spare = 0;  // cleared at preparation, read by nothing here
  uint16_t m_proxyCount = 0;
  eRefPtr<eScene> m_root;
  eString m_name;
  eArray<eMatrix4> m_matrices;
  int32_t m_slotsUsed = 0;
  eMaterial* m_singleMaterials[2] = {nullptr, nullptr};
  eBillboard* m_firstBillboard = nullptr;
};

class eXRefProxy : public eNode {
  E_DECLARE_CLASS(eXRefProxy)
 public:
  eXRefProxy();
  explicit eXRefProxy(eXRefTarget* target);
  eXRefProxy(const eXRefProxy* source, Cloner& cloner);
  ~eXRefProxy() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eXRefProxy(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void begin() override { updateBound(); }

  void setTarget(eXRefTarget* target);
  eXRefTarget* target() const { return m_target.get(); }
  void updateBound();

 private:
  eRefPtr<eXRefTarget> m_target;  // the target's proxy count records the link as well
};

class eXRefManager : public eNode {
  E_DECLARE_CLASS(eXRefManager)
 public:
  static constexpr float NEVER_CULLED_RADIUS = 1.0e9f;
  // The answer of the manager's own virtual operation.
  static constexpr int KIND_CODE = 192;

  eXRefManager();
  ~eXRefManager() override;

  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void begin() override;
  void end() override;
  void restart(eAnimate* anim) override;
  virtual int kindCode() const { return KIND_CODE; }

  // The manager below the current scene's "$XRefEnv", made when missing.
  static eXRefManager* getXRefManager();
  static eXRefManager* current() { return s_current; }

  eRefPtr<eXRefProxy> createProxy(const eString& file);
  eXRefTarget* addTarget(const eString& file, eScene* scene);
  // The target of that file under any spelling: names compare normalised as the resource storage keys them.
  eXRefTarget* findTarget(const eString& file) const;
  // Loads a referenced scene, stripped of lights, sound emitters, collision and multi-controllers.
  static eRefPtr<eScene> factory(const eString& file);

  int targetCount() const { return m_targets.count(); }
  eXRefTarget* target(int i) const { return m_targets[i].get(); }

 private:
  eArray<eRefPtr<eXRefTarget>> m_targets;
  float m_lastDrawnTime = -1;

  static inline eXRefManager* s_current = nullptr;
};

eRefPtr<eXRefProxy> createXRefProxy(const eString& file);
// The current scene's "$XRefEnv", made and appended when missing.
eEnvironment* getXRefEnvironment();
eRefPtr<eEnvironment> createXRefEnvironment();
// Prepares every target of the current manager for drawing.
void prepareXRefs();
