#pragma once
// eCollisionMgr: a scene's broad phase: the box table, the free ids, the x and y lists, the z axis and the static
// requests.
#include <cstdint>
#include <memory>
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
// The same for n keys with room for n more in scratch; answers where the sorted keys lie, keys or scratch.
uint64_t* sortByValueBits(uint64_t* keys, uint64_t* scratch, size_t n);

// Storage of trivial values kept between uses, left uninitialised as it grows.
template <typename T>
class ScratchBuffer {
 public:
  T* get(size_t n) {
    if (n > m_capacity) {
      m_data.reset(new T[n]);
      m_capacity = n;
    }
    return m_data.get();
  }

 private:
  std::unique_ptr<T[]> m_data;
  size_t m_capacity = 0;
};

class eCollisionMgr : public eObject {
  E_DECLARE_CLASS(eCollisionMgr)
 public:
  // Box ids are stored in 16 bits.
  static constexpr int32_t MAX_BOXES = 0x7FFF;
  static_assert(2 * MAX_BOXES <= UINT16_MAX, "the x and y positions of the ends fit in EndPositions");

  eCollisionMgr();
  ~eCollisionMgr() override;

  void serialize(Archive& ar) override;

  int32_t allocateId(bool isStatic);
  // Registers a dynamic box's ends. Boxes registered one after another go into the lists together when the lists
  // are next read or changed (settle), with the lists, overlaps and callbacks that inserting them one by one in
  // that order gives.
  void queueInsert(eALBox* box);
  void settle() const {
    const_cast<eCollisionMgr*>(this)->testWaitingZ();
    if (!m_calls.empty()) const_cast<eCollisionMgr*>(this)->makeCalls();
    if (!m_pending.empty()) const_cast<eCollisionMgr*>(this)->insertPending();
  }
  // The overlap callbacks of two listed boxes of the table that began (+1) or ended (-1) to overlap on all axes,
  // by id. Those of two plain boxes (eALBox's own callbacks, which only keep the colliders) that send no message
  // wait, in order, and are made together with their boxes fetched first; the callbacks of other boxes and every
  // read of colliders make them first. True when callbacks other than those of plain boxes ran now.
  bool overlapChanged(int32_t high, int32_t low, int change);
  // overlapChanged for two listed boxes that a walk along x or y found to begin or end to overlap on both, when
  // they overlap on z. In large tables, where the calls of the two wait, the z test waits too, until testWaitingZ:
  // the z ends of the boxes that a move passes are then fetched together.
  bool planeOverlapChanged(int32_t high, int32_t low, int change) {
    if (m_boxes.count() < Z_TESTS_WAIT_FROM) return m_z.overlaps(high, low) && overlapChanged(high, low, change);
    return planeOverlapChangedWaiting(high, low, change);
  }
  // The waiting z tests, before the z ends move: those that pass go to the waiting calls, in order.
  void testWaitingZ() {
    if (!m_zTests.empty()) testZ();
  }
  // The waiting callbacks, before callbacks made at once.
  void makeWaitingCalls() {
    testWaitingZ();
    if (!m_calls.empty()) makeCalls();
  }
  // A box of the table took an id or changed its kind.
  void noteCallbacks(const eALBox* box);
  // A pair of two ids got its touch bit.
  void noteTouch(int32_t lowId, int32_t highId) {
    m_callFlags[size_t(lowId)] |= TOUCHED;
    m_callFlags[size_t(highId)] |= TOUCHED;
  }
  // Before a box's ends walk: the queued insertions, the holes that boxes which left made in the x and y lists, and
  // the pair bits of those boxes that the boxes above them have yet to take (see Departure).
  void prepareMove() {
    if (m_deferred) [[unlikely]]
      catchUp();
  }
  // The z keys of listed ends are about to change.
  void keysChanging() { flushDepartures(); }
  // The overlap callbacks of walks and insertions run between these; a box that leaves in them leaves at once, as
  // the lists are in the middle of a change.
  void enterCallbacks() { ++m_callbackDepth; }
  void leaveCallbacks() { --m_callbackDepth; }
  // A box leaves: its overlaps end in the order of the other boxes' ids, and the boxes above it are to keep the
  // pair's axis bits as they are now. Answers the id from which the caller goes on through the table box by box
  // (when callbacks changed the lists, or the departure cannot be kept for later), boxCount() when all is done.
  int32_t endOverlapsOfLeaving(eALBox* box);
  // Gives a box the pair bits of the boxes below it that left since it registered.
  void catchUpPairs(eALBox* box);
  // The box's table may hold a pair nibble other than 0 for the lower id.
  void noteNibble(int32_t lowId, int32_t highId);
  // Keeps the sequence number of the box's registration, for the departures after it.
  void stampRegistration(eALBox* box);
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
  // For a scene that is being destroyed while nothing can look at its boxes: when every box of the table is a
  // plain dynamic eALBox and none forgets nodes, the overlap callbacks of its queued insertions and of its leaving
  // only add to and take from colliders lists that all end empty. Every box is then left unregistered with no
  // colliders and no pairs, as unregistering them one by one leaves it, and the manager is reset; answers true.
  // Otherwise nothing changes and it answers false.
  bool releaseAllBoxes();

  int32_t boxCount() const { return m_boxes.count(); }
  eALBox* boxAt(int32_t id) const { return id >= 0 && id < m_boxes.count() ? m_boxes[id] : nullptr; }
  void setBoxSlot(int32_t id, eALBox* box) { m_boxes[id] = box; }
  // The x (0) and y (1) lists.
  AxisList& axis(int i) {
    settle();
    m_axes[i].compact();
    return m_axes[i];
  }
  const AxisList& axis(int i) const { return const_cast<eCollisionMgr*>(this)->axis(i); }
  KeyedAxis& zAxis() {
    settle();
    return m_z;
  }
  const KeyedAxis& zAxis() const {
    settle();
    return m_z;
  }
  // The lists of a manager prepared for a move.
  AxisList& listedAxis(int i) { return m_axes[i]; }
  KeyedAxis& listedZ() { return m_z; }
  bool isListed(const eALBox* box) const {
    settle();
    return m_axes[0].isLinked(box->id()) && m_axes[1].isLinked(box->id()) && m_z.isLinked(box->id());
  }
  // The axis bits of two listed boxes.
  uint8_t overlapBits(int32_t a, int32_t b) const;
  // The listed boxes that a listed box overlaps on x and y, in no order.
  const PlaneList& planeOverlaps(int32_t id) const {
    settle();
    return m_planeOverlaps[size_t(id)];
  }
  // Two listed boxes began (true) or ended to overlap on x and y, found by a walk: the lists change before they
  // are next read.
  void notePlaneOverlap(int32_t a, int32_t b, bool overlap) { m_planeOverlaps.note(a, b, overlap); }
  // Registered boxes that forget the nodes leaving the scene (eALBox::forgetsNodes), by id.
  void addForgetter(int32_t id);
  void removeForgetter(int32_t id);

 private:
  // A box that left, kept for the pair nibbles of the boxes above it, which are to hold the axis bits that the
  // pair had as it left: its ends as they were, against which those boxes' ends are compared until one of them
  // walks (a move, or new z keys), when all departures are settled into the tables. On x and y an end lies before
  // a departed end when its value is lower, or equal and among the ends of that value that lay before it (ties);
  // on z positions compare.
  struct Departure {
    int32_t id;
    int32_t limit;  // the highest id whose box takes the bits
    uint64_t seq;   // boxes registered from this number on take nothing
    float value[2][2];         // by axis, minimum and maximum
    int32_t ties[2][2][2];     // by axis and end: the range in m_ties of the ends of equal value before it
    uint64_t z[2];
  };
  void catchUp();
  void compactLists();
  void addDeparture(int32_t id);
  void setDepartureLimit(int32_t id, int32_t limit);
  void dropDeparture(int32_t id);
  void flushDepartures();
  bool takesDeparture(const Departure& d, const eALBox* box) const;
  void applyDeparture(const Departure& d, eALBox* box);
  // True when an end of value v lies before the departed end of value departed with the ties.
  bool liesBefore(float v, int32_t end, float departed, const int32_t ties[2]) const;
  // Clears the pair nibbles of an id that is handed out again.
  void clearNibbles(int32_t id);

  void makeStaticBox(eNode* node, const eALBoxCoords& box);
  // Inserts the queued boxes: in one merge and one sweep when no listed box and no queued box has its maximum
  // before its minimum on an axis, otherwise one by one.
  void insertPending();
  void keepPendingStorage(std::vector<int32_t>& boxes);
  bool canInsertTogether(const std::vector<int32_t>& boxes) const;
  // The plane overlaps of the queued boxes, from a sweep along x of the merged lists.
  void listPlaneOverlapsTogether(const std::vector<int32_t>& boxes);
  // Extends the box table with empty slots to count ids; the lists get positions for ids in batches, doubling.
  void growTable(int32_t count);
  void coverIds();
  // The loaded boxes' ends on one axis in the order of their archived links; false when the links do not
  // make one list from head to tail in order of value.
  bool followLinks(int axis, const std::vector<int32_t>& prev, const std::vector<int32_t>& next, int32_t count,
                   std::vector<AxisEnd>& order) const;

  // Finds the boxes that a box on the x and y lists overlaps there.
  void listPlaneOverlaps(int32_t id);
  void dropPlaneOverlaps(int32_t id);
  // The plane overlaps of all listed boxes, from the lists' order.
  void rebuildPlaneOverlaps();

  // What overlapChanged reads of a box, by id: its kind, and whether its callbacks are eALBox's own and it may
  // have touched another box (never cleared while the table lasts).
  static constexpr uint8_t KIND_BITS = 0x03;
  static constexpr uint8_t PLAIN = 0x04;
  static constexpr uint8_t TOUCHED = 0x08;
  // A waiting overlap change: which of the boxes collect the other.
  struct Call {
    int16_t high, low;
    int8_t change;
    uint8_t collects;  // 1 the high box, 2 the low box
  };
  static_assert(MAX_BOXES <= INT16_MAX, "a waiting call holds its ids in 16 bits");
  static constexpr size_t CALLS_MADE_TOGETHER = 128;
  // Tables of fewer boxes make the calls of plain boxes at once.
  static constexpr int32_t CALLS_WAIT_FROM = 4096;
  // Tables of fewer boxes test z at once: their z ends stay in the core's cache.
  static constexpr int32_t Z_TESTS_WAIT_FROM = 16384;
  static_assert(Z_TESTS_WAIT_FROM >= CALLS_WAIT_FROM, "a waiting z test ends in a waiting call");
  static constexpr size_t CALLS_AHEAD = 8;  // how far ahead makeCalls fetches colliders, boxes twice as far
  void makeCalls();
  [[gnu::always_inline]] inline void makeCall(const Call& c);
  // The call of two boxes whose calls wait, or no call (collects 0); the flags decide it as overlapChanged does.
  [[gnu::always_inline]] inline bool waitingCall(int32_t high, int32_t low, int change, Call& call) const;
  void queueCall(const Call& call) {
    m_calls.push_back(call);
    if (m_calls.size() >= CALLS_MADE_TOGETHER) makeCalls();
  }
  void testZ();
  bool planeOverlapChangedWaiting(int32_t high, int32_t low, int change);

  // Departures come together, many boxes leaving at once: room for this many is made at the first.
  static constexpr size_t MIN_DEPARTURES_KEPT = 64;
  // The fewest ids the lists get positions for at once.
  static constexpr int32_t MIN_COVERED_IDS = 512;
  // A list of nibble holders this long or longer loses its repeats whenever its length reaches a power of two.
  static constexpr size_t MIN_HOLDERS_DEDUPLICATED = 64;

  eArray<int32_t> m_freeIds;
  int32_t m_highestId = 0;
  int32_t m_covered = 0;  // ids the lists have positions for
  EndPositions m_positions;  // of the x and y lists
  AxisList m_axes[2] = {AxisList(0, &m_axes[1], m_positions), AxisList(1, &m_axes[0], m_positions)};
  PlaneOverlaps m_planeOverlaps;  // by id, for the ids of the table
  KeyedAxis m_z{m_planeOverlaps, *this};
  eArray<eALBox*> m_boxes;  // not counted
  eArray<eRefPtr<AxisListEntryRequest>> m_requests;
  eALBox* m_templateBox = nullptr;
  bool m_loading = false;  // between reading this record and rebuilding the lists
  std::vector<eALBoxLinks> m_loadedLinks;  // by id, while loading
  std::vector<int32_t> m_pending;  // the ids of the boxes queued for insertion, in order
  bool m_deferred = false;         // prepareMove has work, or may have
  bool m_xyUnordered = false;      // a box inverted on x or y went in one by one: the lists may be out of order
  int m_callbackDepth = 0;
  uint64_t m_seq = 0;              // counts departures
  uint64_t m_changes = 0;          // counts changes to the lists that callbacks may make
  std::vector<Departure> m_departures;
  std::vector<int32_t> m_departureOf;  // by id, the index in m_departures or -1
  std::vector<int32_t> m_ties;
  // By id, once one is noted: the higher ids whose tables may hold its nibble.
  std::vector<std::vector<int32_t>> m_nibbleHolders;
  std::vector<int32_t> m_forgetters;
  std::vector<uint8_t> m_callFlags;  // by id, for the ids covered
  std::vector<Call> m_calls;         // in the order made
  std::vector<Call> m_zTests;        // calls that wait on their z test, in the order found
  std::vector<int32_t> m_partners;  // of endOverlapsOfLeaving, kept for their storage
  // Of listPlaneOverlapsTogether and insertPending, kept for their storage.
  ScratchBuffer<int32_t> m_sweepStore;
  ScratchBuffer<char> m_sweepQueued;
  ScratchBuffer<float> m_queuedCoords;
  ScratchBuffer<uint64_t> m_sortKeys;
  ScratchBuffer<AxisEnd> m_orderedEnds;
};
