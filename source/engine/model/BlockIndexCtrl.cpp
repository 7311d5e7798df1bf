/*
 * Turns an animation time into two target indices and the fraction to blend between them. Inside a
 * block both indices are the same and the fraction is 0; in the gap between two blocks the
 * fraction rises from the earlier target to the later one. The multi-track class picks the
 * controller by the track of the newest blend slot and passes it that slot's time. Both searches
 * walk the blocks front to back and rely on their time order.
 */
#include "engine/model/BlockIndexCtrl.h"

#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/scene/Pivot.h"

E_IMPLEMENT_TABLE_CLASS(eBlockIndexCtrl, eBlockIndexCtrl, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eMultiBlockIndexCtrl, eMultiBlockIndexCtrl, &defaultClassHandler)

static_assert(sizeof(eBlockIndexCtrl::Block) == 20);

void eBlockIndexCtrl::serialize(Archive& ar) {
  int32_t count = m_blocks.count();
  ar.serializeCount(count, int32_t(sizeof(Block)));
  if (ar.isLoading()) {
    m_blocks.clear();
    m_blocks.setCapacity(count);
    // Default blocks are added first so that the loop below can address them by index, for loading
    // and saving alike.
    for (int i = 0; i < count; ++i) m_blocks.append(Block{});
  }
  for (int i = 0; i < count; ++i) {
    Block& b = m_blocks[i];
    ar.serializeInt(b.targetID);
    ar.serializeInt(b.reserved0);
    ar.serializeFloat(b.start);
    ar.serializeFloat(b.end);
    ar.serializeInt(b.reserved1);
  }
}

void eBlockIndexCtrl::dump(std::ostream& os) const {
  for (int i = 0; i < m_blocks.count(); ++i) {
    const Block& b = m_blocks[i];
    os << "     #" << i << ": " << "tragetID: " << b.targetID << ", interval: " << "(" << b.start << ", " << b.end
       << ")" << '\n';
  }
}

void eBlockIndexCtrl::addBlock(int32_t targetID, float start, float end) {
  Block b;
  b.targetID = targetID;
  b.start = start;
  b.end = end;
  m_blocks.append(b);
}

// Without blocks the result is all zero; before the first or after the last block it holds that
// block's target.
eBlockIndexCtrl::Result eBlockIndexCtrl::evaluate(float t) const {
  const int n = m_blocks.count();
  if (n == 0) return {0, 0, 0};
  const Block& first = m_blocks[0];
  if (n == 1 || t <= first.start) return {first.targetID, 0, first.targetID};
  for (int i = 1; i < n; ++i) {
    const Block& p = m_blocks[i - 1];
    const Block& nx = m_blocks[i];
    if (p.start <= t && t <= p.end) return {p.targetID, 0, p.targetID};
    // With blocks 0 to 1 and 3 to 4, time 2.5 gives (2.5 - 1) / (3 - 1) = 0.75. Blocks that touch
    // leave no gap, so the divisor is never zero here.
    if (p.end < t && t < nx.start) return {p.targetID, (t - p.end) / (nx.start - p.end), nx.targetID};
  }
  const Block& last = m_blocks[n - 1];
  return {last.targetID, 0, last.targetID};
}

// Unlike evaluate, this gives the pair 0, 0 before the first block. It returns false without
// blocks and then leaves the outputs unwritten.
bool eBlockIndexCtrl::lookup(float t, int& a, int& b, float& fraction) const {
  const int n = m_blocks.count();
  if (n == 0) return false;
  fraction = 0;
  if (t < m_blocks[0].start) {
    a = b = 0;
    return true;
  }
  // From the start of the last block on its target holds, so the loop only needs to handle times
  // before that.
  if (t >= m_blocks[n - 1].start) {
    a = b = m_blocks[n - 1].targetID;
    return true;
  }
  for (int i = 1; i < n; ++i) {
    const Block& p = m_blocks[i - 1];
    const Block& nx = m_blocks[i];
    if (t < p.end) {
      a = b = p.targetID;
      return true;
    }
    if (t < nx.start) {
      a = p.targetID;
      b = nx.targetID;
      // The tests above leave p.end <= t < nx.start, so the divisor is positive and the fraction
      // stays below 1.
      fraction = (t - p.end) / (nx.start - p.end);
      return true;
    }
  }
  return false;
}

// Track controllers are shared with the source. The node follows its own clone if the cloner has
// one, otherwise the copy keeps pointing at the source's node.
eMultiBlockIndexCtrl::eMultiBlockIndexCtrl(const eMultiBlockIndexCtrl* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_trackCtrls(source->m_trackCtrls) {
  eObject* node = cloner.findClone(source->m_node);
  m_node = node ? static_cast<ePivot*>(node) : source->m_node;
}

void eMultiBlockIndexCtrl::serialize(Archive& ar) {
  int32_t count = m_trackCtrls.count();
  ar.serializeCount(count, 4);
  if (ar.isLoading()) {
    m_trackCtrls.clear();
    m_trackCtrls.setCapacity(count);
    // Null references make room for serializeRef to fill in place.
    for (int i = 0; i < count; ++i) m_trackCtrls.append(eRefPtr<eBlockIndexCtrl>());
  }
  for (int i = 0; i < count; ++i) ar.serializeRef(m_trackCtrls[i]);
  ar.serializePtr(m_node);
}

void eMultiBlockIndexCtrl::dump(std::ostream& os) const {
  for (int i = 0; i < m_trackCtrls.count(); ++i) {
    if (const eBlockIndexCtrl* c = m_trackCtrls[i].get()) {
      os << "dumping track #" << i << '\n';
      c->dump(os);
    } else {
      os << "empty   track #" << i << '\n';
    }
  }
}

// A node must be set before this is called. False also covers a slot whose track has no
// controller.
bool eMultiBlockIndexCtrl::evaluate(int& first, int& second, float& fraction) const {
  if (!m_node) eFatal("eMultiBlockIndexCtrl: no animated node.");
  const eAnimate& anim = m_node->anim();
  if (anim.activeSlotCount() == 0) return false;
  const eBlendSlot& slot = anim.newestSlot();
  const eBlockIndexCtrl* ctrl = trackCtrl(slot.trackIndex);
  return ctrl && ctrl->lookup(slot.inTime, first, second, fraction);
}

// Skipped tracks become null entries: setting track 3 on an empty list leaves four entries, the
// first three null.
void eMultiBlockIndexCtrl::setTrackCtrl(int track, eBlockIndexCtrl* ctrl) {
  while (m_trackCtrls.count() <= track) m_trackCtrls.append(eRefPtr<eBlockIndexCtrl>());
  m_trackCtrls[track] = ctrl;
}
