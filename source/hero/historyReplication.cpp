// The history's replicated record, its dump and the class-wide numbering of the scene's edges.
#include <cstring>

#include "engine/geometry/GeoEdge.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Scene.h"
#include "hero/History.h"

// Packs the hero's motion, contact types, current edge and the registered items' bytes into one
// record, and restores or prints such a record. The edge travels as its position in s_edges, so
// sender and receiver must have collected the same edges in the same order. read and dump first
// let parseRecord walk the whole record, then take the fields in the order write put them. Items
// are matched by registration order alone, so both sides must also add the same items in the same
// sequence.
eArray<eGeoEdge*> eHistory::s_edges;
int eHistory::s_aliveCount = 0;

namespace {
constexpr const char* DUMP_RULE = "// ----------------------------------------------------------------------------";

class CollectAndNumerizeEdges : public eTraverseAction {
 public:
  explicit CollectAndNumerizeEdges(eArray<eGeoEdge*>& edges) : m_edges(edges) {}
  int visit(eNode* node) override {
    if (node->isKindOf<eGeoEdge>()) {
      eGeoEdge* edge = static_cast<eGeoEdge*>(node);
      // The count before the append is the edge's own position: the first edge gets 0, the second
      // 1. userIndex and the table index therefore agree.
      edge->userIndex = m_edges.count();
      m_edges.append(edge);
    }
    return CONTINUE;
  }

 private:
  eArray<eGeoEdge*>& m_edges;
};

// Little-endian fields at a moving offset.
struct RecordWriter {
  uint8_t* out;
  int at = 0;
  template <typename T>
  void put(const T& v) {
    memcpy(out + at, &v, sizeof v);
    at += int(sizeof v);
  }
  // An ePoint3 argument prefers this overload to the template, so exactly three floats go out
  // whatever the struct's own layout.
  void put(const ePoint3& p) {
    put(p.x), put(p.y), put(p.z);
  }
};

// Knows no end of its buffer, so parseRecord must have accepted the record before anything is
// taken.
struct RecordReader {
  const uint8_t* in;
  int at = 0;
  template <typename T>
  T take() {
    T v;
    // Copied rather than read through a cast, since fields need not be aligned: the edge block
    // starts right after a two-byte index.
    memcpy(&v, in + at, sizeof v);
    at += int(sizeof v);
    return v;
  }
  ePoint3 point() {
    ePoint3 p;
    p.x = take<float>(), p.y = take<float>(), p.z = take<float>();
    return p;
  }
};

void printPoint3(FILE* stream, const ePoint3& p) { fprintf(stream, "(%g, %g, %g)", p.x, p.y, p.z); }

void printVectorLine(FILE* stream, const char* label, const ePoint3& p) {
  fputs(label, stream);
  printPoint3(stream, p);
  fputc('\n', stream);
}
}  // namespace

// The table holds raw pointers and keeps no edge alive, so it must be rebuilt when the scene
// changes. Without a current scene it ends up empty.
void eHistory::collectAndNumerizeEdges() {
  s_edges.clear();
  eScene* scene = eScene::current();
  if (!scene) return;
  CollectAndNumerizeEdges action(s_edges);
  scene->accept(action);
}

// With the table empty edgeNumber answers -1, so write sends no edge and parseRecord refuses a
// record that names one.
void eHistory::freeEdgeTable() { s_edges = eArray<eGeoEdge*>(); }

int eHistory::edgeNumber(const eGeoEdge* edge) {
  for (int i = 0; i < s_edges.count(); ++i)
    if (s_edges[i] == edge) return i;
  return -1;
}

bool eHistory::addReplicationItem(eReplicationClient* client) {
  if (m_replicationItemCount == MAX_REPLICATION_ITEMS) {
    warning("no room for a replication item beyond %d", MAX_REPLICATION_ITEMS);
    return false;
  }
  m_replicationItems[m_replicationItemCount++] = client;
  return true;
}

// Needs room for MAX_RECORD_BYTES at out and returns the bytes used. The fixed fields take 30
// bytes (12 + 4 + 4 + 4 + 4 + 2), an edge adds 48 for its four points, and each item follows as a
// length byte and its data.
int eHistory::write(uint8_t* out) {
  RecordWriter w{out};
  w.put(motionV);
  w.put(yawRate);
  w.put(m_ceilType);
  w.put(m_groundType);
  w.put(m_envState);
  const int number = edgeOwner ? edgeNumber(edgeOwner) : -1;
  // NO_EDGE is reserved as a mark, so a table position that reaches it is sent as no edge instead
  // of being cut down to a wrong 16-bit index.
  const uint16_t index = number < 0 || number >= NO_EDGE ? NO_EDGE : uint16_t(number);
  w.put(index);
  if (index != NO_EDGE) {
    w.put(edgeNormal);
    w.put(edgeNavyPoint);
    w.put(edgeLocalBegin);
    w.put(edgeLocalEnd);
  }
  // An item that does not fit the record travels as an empty one, so the record stays readable.
  uint8_t item[MAX_RECORD_BYTES];
  for (int i = 0; i < m_replicationItemCount; ++i) {
    int n = m_replicationItems[i]->write(item);
    if (n < 0 || n > MAX_RECORD_BYTES || w.at + 1 + n > MAX_RECORD_BYTES) n = 0;
    w.put(uint8_t(n));
    memcpy(out + w.at, item, size_t(n));
    w.at += n;
  }
  return w.at;
}

// Changes nothing in the history. The offsets point past each length byte, and both arrays are
// complete only when the result is true. With a 30-byte fixed part, no edge and one item of 3
// bytes, the record must be 34 bytes long and the item gets offset 31, length 3.
bool eHistory::parseRecord(const uint8_t* bytes, int count, int itemOffsets[], int itemLengths[],
                           const char*& fault) const {
  if (count < FIXED_RECORD_BYTES) {
    fault = "shorter than its fixed part";
    return false;
  }
  uint16_t index;
  memcpy(&index, bytes + FIXED_RECORD_BYTES - 2, 2);
  int at = FIXED_RECORD_BYTES;
  if (index != NO_EDGE) {
    if (index >= s_edges.count()) {
      fault = "edge index beyond the edge table";
      return false;
    }
    at += EDGE_BLOCK_BYTES;
    if (at > count) {
      fault = "edge block beyond the record";
      return false;
    }
  }
  for (int i = 0; i < m_replicationItemCount; ++i) {
    // The length byte must itself lie inside the record before it is read; even an empty item has
    // one.
    if (at >= count) {
      fault = "item beyond the record";
      return false;
    }
    const int n = bytes[at++];
    if (at + n > count) {
      fault = "item length beyond the record";
      return false;
    }
    itemOffsets[i] = at;
    itemLengths[i] = n;
    at += n;
  }
  // Bytes left over show that the sender's layout differs, for example because it registered more
  // items.
  if (at != count) {
    fault = "bytes after the last item";
    return false;
  }
  return true;
}

// The whole record is checked before the first assignment, so a malformed one leaves every field
// as it was.
void eHistory::read(const uint8_t* bytes, int count) {
  int offsets[MAX_REPLICATION_ITEMS], lengths[MAX_REPLICATION_ITEMS];
  const char* fault = "";
  if (!bytes || !parseRecord(bytes, count, offsets, lengths, fault)) {
    warning("history record of %d bytes dropped: %s", count, fault);
    return;
  }
  RecordReader r{bytes};
  motionV = r.point();
  yawRate = r.take<float>();
  // Current and latched values are set together, so no difference from before the record survives
  // between them.
  m_ceilType = m_latchedCeilType = r.take<int32_t>();
  m_groundType = m_latchedGroundType = r.take<int32_t>();
  m_envState = m_latchedEnvState = r.take<uint32_t>();
  const uint16_t index = r.take<uint16_t>();
  if (index == NO_EDGE) {
    // edgeNormal and the edge points keep their earlier values here, so edgeOwner has to be
    // checked before they are used.
    edgeOwner = nullptr;
  } else {
    edgeOwner = s_edges[index];
    edgeNormal = r.point();
    edgeNavyPoint = r.point();
    edgeLocalBegin = r.point();
    edgeLocalEnd = r.point();
  }
  for (int i = 0; i < m_replicationItemCount; ++i) m_replicationItems[i]->read(bytes + offsets[i], lengths[i]);
  if (isKeyToggled(REPLICATION_DUMP_KEY)) {
    printf("%s\n", DUMP_RULE);
    dump(stdout, bytes, count);
    printf("%s\n", DUMP_RULE);
    setKeyPressCount(REPLICATION_DUMP_KEY, getKeyPressCount(REPLICATION_DUMP_KEY) + 1);
  }
}

// Prints from the bytes, not from the history's fields. Each take stands in a statement of its own
// because it advances the reader, and C++ does not fix the order in which a call's arguments are
// evaluated.
void eHistory::dump(FILE* stream, const uint8_t* bytes, int count) {
  int offsets[MAX_REPLICATION_ITEMS], lengths[MAX_REPLICATION_ITEMS];
  const char* fault = "";
  if (!bytes || !parseRecord(bytes, count, offsets, lengths, fault)) {
    fprintf(stream, "history: malformed record of %d bytes: %s\n", count, fault);
    return;
  }
  RecordReader r{bytes};
  printVectorLine(stream, "history.motionV    = ", r.point());
  fprintf(stream, "history.yawRate    = %g\n", r.take<float>());
  fprintf(stream, "history.ceilType   = %x\n", r.take<uint32_t>());
  fprintf(stream, "history.groundType = %x\n", r.take<uint32_t>());
  fprintf(stream, "history.envState   = %x\n", r.take<uint32_t>());
  const uint16_t index = r.take<uint16_t>();
  if (index == NO_EDGE) {
    fprintf(stream, "history.edgeOwner = <null>\n");
  } else {
    fprintf(stream, "history.edgeOwner      = %s\n", s_edges[index]->getFullName().c_str());
    printVectorLine(stream, "history.edgeNormal     = ", r.point());
    printVectorLine(stream, "history.edgeNavyPoint  = ", r.point());
    printVectorLine(stream, "history.edgeLocalBegin = ", r.point());
    printVectorLine(stream, "history.edgeLocalEnd   = ", r.point());
  }
  for (int i = 0; i < m_replicationItemCount; ++i) m_replicationItems[i]->dump(stream, bytes + offsets[i], lengths[i]);
}
