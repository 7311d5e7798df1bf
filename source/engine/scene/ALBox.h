#pragma once
// eALBox: the axis-aligned collision box of a node in its scene's sweep-and-prune lists.
#include <algorithm>
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Float4.h"
#include "core/math/Maths.h"
#include "engine/scene/AxisList.h"

class eCollisionMgr;
class eDrawContext;
class eNode;
class eScene;

// Minimum x, y, z, then maximum x, y, z.
struct eALBoxCoords {
  float v[6];
};

// The archived links of a box's end points, by axis, then minimum and maximum, then previous and next entry.
struct eALBoxLinks {
  int32_t link[3][2][2];
};

// The pair nibbles of a box with the boxes of lower id, two a byte: a count of bytes that read 0 until one is set,
// when they are stored.
class ePairTable {
 public:
  int32_t count() const { return m_count; }
  // count bytes of 0.
  void reset(int32_t count) {
    m_count = count;
    m_bytes.freeStorage();
  }
  uint8_t byte(int32_t i) const { return m_bytes.isEmpty() ? 0 : m_bytes[i]; }
  void setByte(int32_t i, uint8_t value) {
    if (m_bytes.isEmpty()) {
      if (value == 0) return;
      store();
    }
    m_bytes[i] = value;
  }
  // The bytes, stored.
  uint8_t* data() {
    store();
    return m_bytes.data();
  }

 private:
  void store() {
    if (!m_bytes.isEmpty() || m_count == 0) return;
    m_bytes.setCapacity(m_count);
    m_bytes.appendCopies(m_count, 0);
  }

  int32_t m_count = 0;
  eArray<uint8_t> m_bytes;  // empty while every byte is 0
};

// True for the nodes whose boxes collect the boxes they overlap: observers, actors and rain.
bool isActiveNode(const eNode* node);

class eALBox : public eRefCounter {
  E_DECLARE_CLASS(eALBox)
 public:
  enum Kind : uint8_t { PASSIVE = 0, ACTIVE = 1, STATIC = 2, REQUEST = 3 };
  // The pair bits in a nibble aligned to bit 0. While both boxes of a pair are in their scene's lists, the
  // axis bits follow from the lists' order and the table keeps the touch bit; a higher box's table keeps the
  // axis bits of a lower box that left, as they are archived, until its id is handed out again.
  static constexpr uint8_t TOUCH = 0x01;
  static constexpr uint8_t OVERLAP_X = 0x04;
  static constexpr uint8_t OVERLAP_Y = 0x10;
  static constexpr uint8_t OVERLAP_Z = 0x40;
  static constexpr uint8_t OVERLAP_ALL = 0x54;
  static constexpr uint8_t PAIR_BITS = 0x55;
  // Archives from this version on store the colliders.
  static constexpr int32_t VERSION_COLLIDERS = 135;
  // Links of the archive form.
  static constexpr int32_t LINK_HEAD = -1;
  static constexpr int32_t LINK_TAIL = 1;
  static constexpr size_t CACHE_LINE = 64;

  eALBox();
  eALBox(eNode* node, const eALBoxCoords& box);
  // Boxes of this class come from blocks of boxes kept for the thread, freed ones first; larger subclasses from
  // the heap.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;
  eALBox(const eALBox* source, Cloner& cloner);
  ~eALBox() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eALBox(this, cloner); }
  virtual void overlapBegin(eALBox* other);
  virtual void overlapEnd(eALBox* other);
  // A node that held a box of this scene left it; only for boxes that forget nodes.
  virtual void forgetNode(eNode*) {}
  virtual bool forgetsNodes() const { return false; }

  void bindToNode(eNode* node, const eALBoxCoords& box);
  eALBoxCoords getBox() const;
  void setBox(const eALBoxCoords& box);
  void setBoxCoords(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    setBox(eALBoxCoords{{minX, minY, minZ, maxX, maxY, maxZ}});
  }
  void setCenter(float x, float y, float z);
  void setCenter(const ePoint3& p) { setCenter(p.x, p.y, p.z); }
  // Registers with the scene that holds the owner; nothing when it is in no scene.
  void registerInScene();
  void registerIn(eScene* scene);
  void unregister();
  void draw(eDrawContext& ctx);

  static bool canCollect(const eALBox* a, const eALBox* b) { return a->m_kind != PASSIVE && a->m_kind >= b->m_kind; }
  static uint8_t pairBits(const eALBox* a, const eALBox* b);
  // The touch bit is the stored one, whether or not the lists give the axis bits.
  static bool isTouching(const eALBox* a, const eALBox* b) {
    if (a->m_id == b->m_id || a->m_id < 0 || b->m_id < 0) return false;
    return a->m_id > b->m_id ? (a->lowerPair(b->m_id) & TOUCH) != 0 : (b->lowerPair(a->m_id) & TOUCH) != 0;
  }
  // Flips the pair's bit of the axis in the higher box's table, with the overlap callbacks when that begins or
  // ends an overlap on all axes.
  static void togglePairAxis(eALBox* high, eALBox* low, int axis);
  // The overlap callbacks of a pair that began (+1) or ended (-1) to overlap on all axes.
  static void overlapChanged(eALBox* high, eALBox* low, int change);
  static void setPair(eALBox* a, eALBox* b, uint8_t nibble);

  eScene* scene() const { return m_scene; }
  bool isRegistered() const { return m_scene != nullptr; }
  eNode* owner() const { return m_owner; }
  int32_t id() const { return m_id; }
  uint8_t kind() const { return m_kind; }
  void setKind(uint8_t kind);
  // The boxes that went in together since the lists were last read have begun their overlaps first.
  const eArray<eNode*>& colliders() const;

  static int liveCount() { return s_liveCount; }

  // Fetches the box ahead of the overlap callbacks that a batch is about to make with it; then its colliders.
  void prefetch() const {
    const char* at = reinterpret_cast<const char*>(this);
    for (size_t line = 0; line < sizeof(eALBox); line += CACHE_LINE) __builtin_prefetch(at + line);
    __builtin_prefetch(at + sizeof(eALBox) - 1);
  }
  void prefetchColliders() const {
    const char* d = reinterpret_cast<const char*>(m_colliders.data());
    const char* last = d + sizeof(eNode*) * size_t(std::max(m_colliders.count() - 1, 0));
    for (; d < last; d += CACHE_LINE) __builtin_prefetch(d);
    __builtin_prefetch(last);
  }

 protected:
  friend class eCollisionMgr;

  void assignId(eCollisionMgr& mgr);
  void registerDynamic(eCollisionMgr& mgr);
  void registerStatic(eCollisionMgr& mgr);
  // The listing of a static box that registers, around the template when there is one.
  void insertStatic(eCollisionMgr& mgr);
  void unregisterStatic(eCollisionMgr& mgr);
  void endAllOverlaps(eCollisionMgr& mgr);
  void writeId() { m_endId = int16_t(m_id); }
  // Moves the end points to clamped coordinates: the minima in lanes 0 to 2 of lo, the maxima in those of hi.
  [[gnu::always_inline]] inline void moveEnds(Float4 lo, Float4 hi);
  template <int AXIS>
  [[gnu::always_inline]] inline bool moveAxisEnds(eCollisionMgr& mgr, AxisList& list, const AxisList::Look* l,
                                                  int32_t high, const float* c);
  // The moves of the ends from the one at index from on (minimum x, maximum x, minimum y, ...), after callbacks.
  void moveEndsFrom(int from, const float* c);
  void unlinkEnds(eCollisionMgr& mgr);
  // The pair nibble with a lower box, in this box's table.
  uint8_t lowerPair(int32_t lowId) const { return uint8_t((m_pairs.byte(lowId >> 1) >> (lowId & 1)) & PAIR_BITS); }
  void setLowerPair(int32_t lowId, uint8_t nibble);
  // Another box's pair table, byte for byte, as far as both reach.
  void copyPairsFrom(const eALBox* source);
  static uint8_t putNibble(uint8_t byte, int32_t lowId, uint8_t nibble);
  // The archived links of an end point to its neighbours in its list; 0 and 0 when it is in none.
  void encodeLinks(int axis, int isMax, int32_t links[2]) const;
  // The pair table as archived, with the axis bits that the lists hold.
  eArray<uint8_t> archivedPairs() const;

  // In an order that leaves no holes: a box fits in 120 bytes, the id in the base's tail.
  int32_t m_id = -1;
  eScene* m_scene = nullptr;
  eCollisionMgr* m_table = nullptr;  // the manager whose table holds this box's id
  eNode* m_owner = nullptr;  // not counted
  eALBoxCoords m_coords{};   // the end points' values, which the scene's axis lists keep sorted
  uint64_t m_since = 0;      // the departures below this box that it takes the bits of are those numbered above
  ePairTable m_pairs;
  eArray<eNode*> m_colliders;  // not counted
  int16_t m_endId = -1;      // the box id written into the archived end points: the id of the last registration
  uint8_t m_kind = PASSIVE;

 private:
  static inline int s_liveCount = 0;
};

// Sends "touch" or "untouch" between the box's owner and the node when the pair's touch bit changes.
// The surface tag of a node for the touch trace; empty for nodes without a surface. Geometry installs it.
inline eString (*nodeSurfaceTag)(eNode* node) = nullptr;
void sendTouchMessages(eALBox* box, eNode* node, bool touch);
