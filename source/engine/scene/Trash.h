/*
 * Declares reference-counted debug shapes, each with a colour and a category, and the collector
 * that stores and draws them. Callers bracket add() with beginPersistentShapes() and
 * endPersistentShapes() to keep shapes past the frame; outside the brackets they go with the next
 * endFrame(). Enabling a category affects drawing, not storing, so shapes added while it was off
 * appear once it is on, if still held.
 */
#pragma once
// theTrash: the collector of debug shapes, in 32 categories, kept for a frame or until cleared.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eDrawContext;

class eTrashShape : public eRefCounter {
  E_DECLARE_CLASS(eTrashShape)
 public:
  eTrashShape(float r, float g, float b, int category) : color{r, g, b}, category(category) {}
  virtual void draw(eDrawContext& ctx) = 0;

  float color[3];
  int category;
};

class eTrashLine : public eTrashShape {
 public:
  static constexpr float LINE_WIDTH = 0.5f;

  eTrashLine(const ePoint3& from, const ePoint3& to, float r, float g, float b, int category)
      : eTrashShape(r, g, b, category), from(from), to(to) {}
  void draw(eDrawContext& ctx) override;

  ePoint3 from;
  ePoint3 to;
};

class eTrash {
 public:
  static constexpr int CATEGORY_COUNT = 32;
  static constexpr int STATUS_KEY = 90;

  void enableCategory(int i);
  void disableCategory(int i) { m_enableMask &= ~categoryBit(i); }
  void toggleCategory(int i) { m_enableMask ^= categoryBit(i); }
  void disableAllCategories() { m_enableMask = 0; }
  void beginPersistentShapes() { m_routeMask = -1; }
  void endPersistentShapes() { m_routeMask = 0; }
  void add(eTrashShape* shape);
  void endFrame();
  void clear();
  void draw(eDrawContext& ctx);
  // The ten characters of the status text: categories 1 to 9, then 0.
  void statusCharacters(char out[11]) const;

  uint32_t enableMask() const { return m_enableMask; }
  bool isMaskSet() const { return m_maskSet; }
  int frameShapeCount() const { return m_frameShapes.count(); }
  int keptShapeCount() const { return m_keptShapes.count(); }

 private:
  // Only the low five bits of the number count, which keeps the shift in range: 32 gives the bit
  // of 0, and -1 that of 31.
  static uint32_t categoryBit(int i) { return 1u << (i & (CATEGORY_COUNT - 1)); }

  eArray<eRefPtr<eTrashShape>> m_frameShapes;
  eArray<eRefPtr<eTrashShape>> m_keptShapes;
  uint32_t m_enableMask = 0;
  int32_t m_routeMask = 0;
  // Set at once by enableCategory(); disabling leaves it until endFrame() or draw() recomputes it.
  bool m_maskSet = false;
};
extern eTrash theTrash;
