#pragma once
// eCollisionMgr: a scene's broad phase: the box table, the free ids, the three axis lists and the static requests.
#include <cstdint>

#include "engine/scene/ALBox.h"

// A request for a box made after the scene began: a request box for a node and static boxes for others.
class AxisListEntryRequest : public eRefCounter {
  E_DECLARE_CLASS(AxisListEntryRequest)
 public:
  eRefPtr<eRefCounter> requester;
  eNode* node = nullptr;  // not counted
  eALBoxCoords box{};
  eArray<eNode*> nodes;   // not counted
};

class eCollisionMgr : public eObject {
  E_DECLARE_CLASS(eCollisionMgr)
 public:
  // Box ids are stored in 16 bits.
  static constexpr int32_t MAX_BOXES = 0x7FFF;

  eCollisionMgr();
  ~eCollisionMgr() override;

  void serialize(Archive& ar) override;

  int32_t allocateId(bool isStatic);
  void releaseId(int32_t id);
  void insertBox(eALBox* box);
  void reset();
  void queueAxisListRequest(AxisListEntryRequest* request) { m_requests.append(request); }
  void setTemplateBox(eALBox* box) { m_templateBox = box; }
  eALBox* templateBox() const { return m_templateBox; }
  void flushRequests();
  // Turns the archived links of the loaded boxes into pointers; a broken link or list is fatal naming the source.
  void rebuildLists(const char* source);
  // Enters a loaded box at its id; a bad or taken id is fatal naming the source.
  void enterLoadedBox(eALBox* box, const char* source);
  // Tells every registered box that the node left the scene.
  void forgetNode(eNode* node);

  int32_t boxCount() const { return m_boxes.count(); }
  eALBox* boxAt(int32_t id) const { return id >= 0 && id < m_boxes.count() ? m_boxes[id] : nullptr; }
  void setBoxSlot(int32_t id, eALBox* box) { m_boxes[id] = box; }
  AxisList& axis(int i) { return m_axes[i]; }

 private:
  void makeStaticBox(eNode* node, const eALBoxCoords& box);

  eArray<int32_t> m_freeIds;
  int32_t m_highestId = 0;
  AxisList m_axes[3];
  eArray<eALBox*> m_boxes;  // not counted
  eArray<eRefPtr<AxisListEntryRequest>> m_requests;
  eALBox* m_templateBox = nullptr;
  bool m_loading = false;  // between reading this record and rebuilding the lists
};
