#pragma once
// Block index controllers: animation time to a pair of target indices and a blend fraction. eBlockIndexCtrl holds
// the time blocks of one track; eMultiBlockIndexCtrl holds one per track of an animated node.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"

class ePivot;

class eBlockIndexCtrl : public eRefCounter {
  E_DECLARE_CLASS(eBlockIndexCtrl)
 public:
  // One time block; 20 bytes, also the archive layout.
  struct Block {
    int32_t targetID = 0;
    int32_t reserved0 = 0;
    float start = 0;
    float end = 1;
    int32_t reserved1 = 0;
  };
  struct Result {
    int32_t from;
    float fraction;
    int32_t to;
  };

  eBlockIndexCtrl() = default;

  void serialize(Archive& ar) override;
  void dump(std::ostream& os) const;

  // Blocks are kept in time order and do not overlap.
  void addBlock(int32_t targetID, float start, float end);
  int blockCount() const { return m_blocks.count(); }
  const Block& block(int i) const { return m_blocks[i]; }

  Result evaluate(float t) const;
  bool lookup(float t, int& a, int& b, float& fraction) const;

 private:
  eArray<Block> m_blocks;
};

class eMultiBlockIndexCtrl : public eRefCounter {
  E_DECLARE_CLASS(eMultiBlockIndexCtrl)
 public:
  eMultiBlockIndexCtrl() = default;
  eMultiBlockIndexCtrl(const eMultiBlockIndexCtrl* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eMultiBlockIndexCtrl(this, cloner); }

  void serialize(Archive& ar) override;
  void dump(std::ostream& os) const;

  // The newest active slot of the node's animation, looked up in that track's controller; false without one.
  bool evaluate(int& first, int& second, float& fraction) const;

  // The animated node is not counted: the node owns the mesh whose morpher owns this controller.
  void setNode(ePivot* node) { m_node = node; }
  ePivot* node() const { return m_node; }
  // Grows the track list as needed; null clears the track.
  void setTrackCtrl(int track, eBlockIndexCtrl* ctrl);
  int trackCount() const { return m_trackCtrls.count(); }
  eBlockIndexCtrl* trackCtrl(int track) const {
    return track >= 0 && track < m_trackCtrls.count() ? m_trackCtrls[track].get() : nullptr;
  }

 private:
  ePivot* m_node = nullptr;
  eArray<eRefPtr<eBlockIndexCtrl>> m_trackCtrls;
};
