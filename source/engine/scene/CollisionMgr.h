#pragma once
// eCollisionMgr: a scene's broad phase: the box table, the free ids, the x and y lists, the z axis and the static
// requests.
#include <cstdint>
#include <vector>

#include "engine/scene/ALBox.h"
#include "engine/scene/AxisList.h"
#include "engine/scene/KeyedAxis.h"

// A request for a box made after the scene began: a request box for a node and static boxes for others.
class AxisListEntryRequest : public eRefCounter {
  E_DECLARE_CLASS(AxisListEntryRequest)
 public:
  eRefPtr<eRefCounter> requester;
  eNode* node = nullptr;  // not counted
  eALBoxCoords box{};
  eArray<eNode*> nodes;   // not counted
};

// Sorts keys whose low 16 bits ascend in their order by their bits 16 to 47 (the order bits of end values), keeping
// that order among equal bits: as sorting the whole keys does.
void sortByValueBits(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch);

class eCollisionMgr : public eObject {
  E_DECLARE_CLASS(eCollisionMgr)
 public:
  // Box ids are stored in 16 bits.
  static constexpr int32_t MAX_BOXES = 0x7FFF;

  eCollisionMgr();
  ~eCollisionMgr() override;

  void serialize(Archive& ar) override;

  int32_t allocateId(bool isStatic);
  // Registers a dynamic box's ends. Boxes registered one after another go into the lists together when the lists
  // are next read or changed (settle), with the lists, overlaps and callbacks that inserting them one by one in
  // that order gives.
  void queueInsert(eALBox* box);
  void settle() const {
    if (!m_pending.empty()) const_cast<eCollisionMgr*>(this)->insertPending();
  }
  void releaseId(int32_t id);
  void insertBox(eALBox* box);
  // Lists a box's ends just around those of another box.
  void insertAround(eALBox* box, const eALBox* around);
  // Takes a box's ends out of the lists.
  void unlinkBox(int32_t id);
  void reset();
  void queueAxisListRequest(AxisListEntryRequest* request) { m_requests.append(request); }
  void setTemplateBox(eALBox* box) { m_templateBox = box; }
  eALBox* templateBox() const { return m_templateBox; }
  void flushRequests();
  // Lists the loaded boxes in the order of their archived links; a broken link or list is fatal naming the source.
  void rebuildLists(const char* source);
  // Enters a loaded box at its id; a bad or taken id is fatal naming the source.
  void enterLoadedBox(eALBox* box, const eALBoxLinks& links, const char* source);
  // Tells every registered box that the node left the scene.
  void forgetNode(eNode* node);

  int32_t boxCount() const { return m_boxes.count(); }
  eALBox* boxAt(int32_t id) const { return id >= 0 && id < m_boxes.count() ? m_boxes[id] : nullptr; }
  void setBoxSlot(int32_t id, eALBox* box) { m_boxes[id] = box; }
  // The x (0) and y (1) lists.
  AxisList& axis(int i) {
    settle();
    return m_axes[i];
  }
  const AxisList& axis(int i) const {
    settle();
    return m_axes[i];
  }
  KeyedAxis& zAxis() {
    settle();
    return m_z;
  }
  const KeyedAxis& zAxis() const {
    settle();
    return m_z;
  }
  // The lists of a settled manager.
  AxisList& listedAxis(int i) { return m_axes[i]; }
  KeyedAxis& listedZ() { return m_z; }
  bool isListed(const eALBox* box) const {
    settle();
    return m_axes[0].isLinked(box->id()) && m_axes[1].isLinked(box->id()) && m_z.isLinked(box->id());
  }
  // The axis bits of two listed boxes.
  uint8_t overlapBits(int32_t a, int32_t b) const;
  // The listed boxes that a listed box overlaps on x and y, in no order.
  const std::vector<int32_t>& planeOverlaps(int32_t id) const {
    settle();
    return m_planeOverlaps[size_t(id)];
  }
  // Two listed boxes began (true) or ended to overlap on x and y.
  void setPlaneOverlap(int32_t a, int32_t b, bool overlap);

 private:
  void makeStaticBox(eNode* node, const eALBoxCoords& box);
  // Inserts the queued boxes: in one merge and one sweep when no listed box and no queued box has its maximum
  // before its minimum on an axis, otherwise one by one.
  void insertPending();
  bool canInsertTogether(const std::vector<int32_t>& boxes) const;
  // The plane overlaps of the queued boxes, from a sweep along x of the merged lists.
  void listPlaneOverlapsTogether(const std::vector<int32_t>& boxes);
  // Extends the box table with empty slots to count ids; the lists get positions for ids in batches, doubling.
  void growTable(int32_t count);
  // The loaded boxes' ends on one axis in the order of their archived links; false when the links do not
  // make one list from head to tail in order of value.
  bool followLinks(int axis, const std::vector<int32_t>& prev, const std::vector<int32_t>& next, int32_t count,
                   std::vector<AxisEnd>& order) const;

  // Finds the boxes that a box on the x and y lists overlaps there.
  void listPlaneOverlaps(int32_t id);
  void dropPlaneOverlaps(int32_t id);
  // The plane overlaps of all listed boxes, from the lists' order.
  void rebuildPlaneOverlaps();

  // The fewest ids the lists get positions for at once.
  static constexpr int32_t MIN_COVERED_IDS = 64;

  eArray<int32_t> m_freeIds;
  int32_t m_highestId = 0;
  int32_t m_covered = 0;  // ids the lists have positions for
  AxisList m_axes[2] = {AxisList(0, &m_axes[1]), AxisList(1, &m_axes[0])};
  PlaneOverlaps m_planeOverlaps;  // by id, for the ids of the table
  KeyedAxis m_z{m_planeOverlaps};
  eArray<eALBox*> m_boxes;  // not counted
  eArray<eRefPtr<AxisListEntryRequest>> m_requests;
  eALBox* m_templateBox = nullptr;
  bool m_loading = false;  // between reading this record and rebuilding the lists
  std::vector<eALBoxLinks> m_loadedLinks;  // by id, while loading
  std::vector<int32_t> m_pending;  // the ids of the boxes queued for insertion, in order
};
