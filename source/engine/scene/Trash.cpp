/*
 * Files debug shapes into a one-frame or a kept list and draws from both those whose category is
 * enabled at that moment; draw() empties neither list, so endFrame() comes after it.
 */
#include "engine/scene/Trash.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"

E_IMPLEMENT_TABLE_ABSTRACT(eTrashShape, eTrashShape, &defaultClassHandler)

eTrash theTrash;

void eTrashLine::draw(eDrawContext& ctx) {
  ctx.setColor(color[0], color[1], color[2]);
  ctx.setLineWidth(LINE_WIDTH);
  ctx.drawDebugLine(from, to);
  // Back to width 1, not to whatever was set before.
  ctx.setLineWidth(1);
}

void eTrash::enableCategory(int i) {
  m_enableMask |= categoryBit(i);
  m_maskSet = true;
}

void eTrash::add(eTrashShape* shape) {
  // The route mask is 0 or all ones, so the choice is the same for every category.
  if (uint32_t(m_routeMask) & categoryBit(shape->category))
    m_keptShapes.append(shape);
  else
    m_frameShapes.append(shape);
}

void eTrash::endFrame() {
  m_maskSet = m_enableMask != 0;
  m_frameShapes.freeStorage();
}

void eTrash::clear() {
  m_frameShapes.freeStorage();
  m_keptShapes.freeStorage();
}

void eTrash::statusCharacters(char out[11]) const {
  // With categories 0, 1 and 3 enabled the text is 1, blank, 3, six blanks, 0.
  for (int i = 0; i < 9; ++i) out[i] = (m_enableMask & categoryBit(i + 1)) ? char('1' + i) : ' ';
  out[9] = (m_enableMask & 1) ? '0' : ' ';
  out[10] = 0;
}

void eTrash::draw(eDrawContext& ctx) {
  m_maskSet = m_enableMask != 0;
  ctx.setLighting(false);
  ctx.unbindMaterial();
  for (eArray<eRefPtr<eTrashShape>>* list : {&m_frameShapes, &m_keptShapes})
    for (eRefPtr<eTrashShape>& shape : *list)
      if (m_enableMask & categoryBit(shape->category)) shape->draw(ctx);
  if (isKeyToggled(STATUS_KEY)) {
    char status[11];
    statusCharacters(status);
    printfAt(0, 0, "theTrash: [%s]", status);
  }
}
