#pragma once
// eScene: the root of a loaded tree: its broad phase, event system, colours, listeners and visibility data.
#include <cstdint>

#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/VisRecords.h"
#include "engine/script/events/EventSys.h"

class ePostUpdateCallback;
class eCommitable;

class eScene : public ePivot {
  E_DECLARE_CLASS(eScene)
 public:
  static constexpr int MAX_VIS_NODES = 512;
  static constexpr int VIS_NODE_FLAG_BYTES = MAX_VIS_NODES / 8;
  static constexpr int PRINT_RULE_WIDTH = 66;
  // Archives after these versions hold the visibility node list, the legacy words and the visibility records.
  static constexpr int32_t VERSION_VIS_NODE_LIST = 139;
  static constexpr int32_t VERSION_VIS_LEGACY = 140;
  static constexpr int32_t VERSION_VIS_RECORDS = 148;

  eScene();
  // A copy of the tree and the scene's own data, with an empty broad phase and event system, no listeners, and
  // the current scene left as it was.
  eScene(const eScene* source, Cloner& cloner);
  ~eScene() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eScene(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void commit() override;
  void restart(eAnimate* anim) override;

  static eScene* current() { return s_current; }
  static void setCurrent(eScene* scene);

  void update(float step, float time);
  // The step of the last update, in ticks.
  float lastStep() const { return m_lastStep; }
  void clear();
  void addUpdateListener(ePostUpdateCallback* listener) { m_updateListeners.append(listener); }
  void removeUpdateListener(ePostUpdateCallback* listener);
  void addCommitListener(eCommitable* listener) { m_commitListeners.append(listener); }
  void removeCommitListener(eCommitable* listener);
  void packNodeFlagBits(uint8_t bits[VIS_NODE_FLAG_BYTES]) const;
  // Loads an archive and takes out its "xref-pivot" child or else its first actor.
  static eRefPtr<eNode> loadXref(const char* fileName);

  eCollisionMgr& collisionMgr() { return m_collisionMgr; }
  eEventSys& eventSys() { return m_eventSys; }
  const float* backgroundColor() const { return m_background; }
  void setBackgroundColor(float r, float g, float b) { m_background[0] = r, m_background[1] = g, m_background[2] = b; }
  const float* ambientColor() const { return m_ambient; }
  void setAmbientColor(float r, float g, float b, float a) {
    m_ambient[0] = r, m_ambient[1] = g, m_ambient[2] = b, m_ambient[3] = a;
  }
  eString getBuildHistory() const { return m_buildHistory; }
  void setBuildHistory(const eString& text) { m_buildHistory = text; }
  const eString& source() const { return m_source; }
  void setSource(const eString& source) { m_source = source; }

  // Records the enabled flag (mode 0) or the shown flag (mode 1) of up to MAX_VIS_NODES nodes.
  void addVisNode(eNode* node);
  void setVisNodeMode(uint8_t mode) { m_visNodeMode = mode; }
  int visNodeCount() const { return m_visNodes.count(); }
  eArray<eVisNode>& visNodeRecords() { return m_visNodeRecords; }
  eArray<eVisGroup>& visGroupRecords() { return m_visGroupRecords; }
  // The occluder outline (two points a line) and triangles (three points each) of the visibility build.
  eArray<eVisTriple>& occluderLines() { return m_triplesA; }
  eArray<eVisTriple>& occluderTriangles() { return m_triplesB; }
  // The first non-convex cell's centre and size; radius -1 when every cell is convex.
  eSphere& nonConvexMarker() { return m_visSphere; }

 private:
  void checkVisNodeCount(int n) const;

  eCollisionMgr m_collisionMgr;
  eEventSys m_eventSys;
  float m_lastStep = 0;
  float m_background[3] = {0.5f, 0.5f, 0.5f};
  float m_ambient[4] = {0, 0, 0, 0};
  eString m_buildHistory;
  eString m_source;
  eArray<ePostUpdateCallback*> m_updateListeners;  // not counted
  eArray<eCommitable*> m_commitListeners;          // not counted
  eArray<eRefPtr<eNode>> m_visNodes;
  uint8_t m_visNodeMode = 0;
  eArray<eVisNode> m_visNodeRecords;
  eArray<eVisGroup> m_visGroupRecords;
  eArray<eVisTriple> m_triplesA;
  eArray<eVisTriple> m_triplesB;
  eSphere m_visSphere{{0, 0, 0}, -1};

  static inline eScene* s_current = nullptr;
};

// Whole-tree walks, parent before children.
void beginScene(eNode* node);
void endScene(eNode* node);
void launchScene(eNode* node);
void postRestartScene(eNode* node);
