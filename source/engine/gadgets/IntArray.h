#pragma once
// eIntArray: a script's growable array of integers, indexed from 0; a restart empties it.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class eIntArray : public Gadget {
  E_DECLARE_CLASS(eIntArray)
 public:
  // The array never holds more elements than this.
  static constexpr int32_t MAX_INT_ARRAY_COUNT = 1 << 20;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void restart() override { m_items.freeStorage(); }

  // 0 outside the array.
  int32_t get(int32_t index) const;
  // Grows the array to hold the index; the elements skipped over read 0. Fatal below 0 or at the limit.
  void set(int32_t index, int32_t value);
  int32_t count() const { return m_items.count(); }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eArray<int32_t> m_items;
};
