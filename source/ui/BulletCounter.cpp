/*
 * Lays out a grid of pictures when the counter begins and afterwards only switches them on and
 * off. createBullets makes a transform and a mesh for each place; setValue, show, hide and restart
 * end in updateBullets, which turns the value and m_state into SHOWN flags. The class handlers
 * publish the layout fields and script functions, and the fields must be filled before begin
 * builds from them. The life counter puts a background and an icon around the same grid.
 */
#include "ui/BulletCounter.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/Transform.h"

E_IMPLEMENT_TABLE_CLASS(eUIBulletCounter, eUIBulletCounter, &eUIBulletCounter::classHandler)
E_IMPLEMENT_TABLE_CLASS(eUILifeCounter, eUILifeCounter, &eUILifeCounter::classHandler)

#define bulletFatal(...) (eLogf_SetLocation("uiBulletCounter", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
// The most pictures one counter's grid may hold.
constexpr int32_t MAX_BULLETS = 256;
constexpr float BACKGROUND_DROP = 4;
constexpr float ICON_INSET = 8;

// The cast is unchecked: the natives below are registered for this class's type and must be called
// on such an object.
eUIBulletCounter* self(eObject* object) { return static_cast<eUIBulletCounter*>(object); }

ScriptCell nativeSetValue(eObject* object, ScriptCell n) {
  self(object)->setValue(cellToInt(n));
  return 0;
}
ScriptCell nativeSetMaxRows(eObject* object, ScriptCell n) {
  self(object)->setMaxRows(cellToInt(n));
  return 0;
}
ScriptCell nativeUpdateBullets(eObject* object, ScriptCell) {
  self(object)->updateBullets();
  return 0;
}

eRefPtr<eNode> iconFromPane(const eString& fileName, float w, float h, const char* name) {
  eRefPtr<eTriMesh> icon = createCenteredIconFromFile(eString(eUIItemBase::PANE_FOLDER) + fileName, w, h);
  if (icon) icon->setName(name);
  return eRefPtr<eNode>(icon.get());
}
}  // namespace

// ---- eUIBulletCounter ----

eUIBulletCounter::eUIBulletCounter() = default;
eUIBulletCounter::~eUIBulletCounter() = default;

void eUIBulletCounter::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  createBullets();
}

void eUIBulletCounter::end() { eUIItemBase::end(); }

void eUIBulletCounter::dropBullets() {
  // Dropping the references alone would leave the cells as children of m_root, so they are
  // detached first.
  for (const eRefPtr<eTransform>& cell : m_cells) cell->detach();
  m_cells.clear();
  m_bullets.clear();
}

void eUIBulletCounter::createBullets() {
  m_timeOnScreen = -1;
  if (m_textureName.isEmpty()) bulletFatal("eUIBulletCounter: texture filename not set!");
  int32_t rows = std::max(m_maxRows, 0), columns = std::max(m_maxBulletsInRow, 0);
  // The product is taken in 64 bits: 65536 by 65536 does not fit in 32 and could slip past the
  // limit.
  if (int64_t(rows) * columns > MAX_BULLETS)
    bulletFatal("eUIBulletCounter: %d x %d pictures exceed MAX_BULLETS (%d).", rows, columns, MAX_BULLETS);
  // Clearing the old grid first lets createBullets run again without doubling the pictures.
  dropBullets();
  m_material = createMaterialFromFile(eString(PANE_FOLDER) + m_textureName, eMaterial::TM_BLEND, false, false);
  // One geometry set and one material serve the whole grid; the cell transforms make the
  // difference.
  eRefPtr<eTriMesh> prototype = createCenteredIconFromMaterial(m_material.get(), m_bulletWidth, m_bulletHeight);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      // Pictures are made row by row, so index k is r * columns + c. Orientation only swaps the
      // axes: with size 64 and spacing 4, row 1 and column 2 lie (136, 68) from the offset when
      // horizontal and (68, 136) when not.
      int32_t along = m_horizontalOrientation ? c : r, across = m_horizontalOrientation ? r : c;
      eRefPtr<eTransform> cell = new eTransform;
      cell->setPosition({m_bulletsOffsetX + (m_bulletSpacingX + m_bulletWidth) * float(along),
                         m_bulletsOffsetY + (m_bulletSpacingY + m_bulletHeight) * float(across), 0});
      cell->invalidateBound();
      if (m_root) m_root->attachChild(cell.get(), -1);
      m_cells.append(cell);
      eRefPtr<eTriMesh> bullet = new eTriMesh;
      bullet->setGeoSet(prototype->geoSet());
      initUIMesh(bullet.get(), m_material.get(), false, nullptr, eString::format("Bullet%d/%d", c + 1, r + 1));
      cell->attachChild(bullet.get(), -1);
      m_bullets.append(bullet);
    }
}

void eUIBulletCounter::updateBullets() {
  bool visible = m_state != HIDDEN;
  // The loop runs over the meshes, so a value beyond the grid shows all of them. This matters
  // after restart, which stores m_defaultValue without a clamp.
  for (int32_t k = 0; k < m_bullets.count(); ++k) {
    if (visible && k < m_value)
      m_bullets[k]->setFlags(eNode::SHOWN);
    else
      m_bullets[k]->clearFlags(eNode::SHOWN);
  }
}

void eUIBulletCounter::setValue(int32_t n) {
  // With 2 rows of 6, a value of 20 becomes 12 and -3 becomes 0. Negative grid sizes count as 0,
  // as in createBullets.
  int32_t cells = std::max(m_maxRows, 0) * std::max(m_maxBulletsInRow, 0);
  m_value = n < 0 ? 0 : std::min(n, cells);
  updateBullets();
}

// Zero or less lifts the limit back to m_maxRows; with m_maxRows at 2, 1 gives 1 and 5 gives 2.
void eUIBulletCounter::setMaxRows(int32_t n) { m_rowLimit = n <= 0 ? m_maxRows : std::min(m_maxRows, n); }

void eUIBulletCounter::onCountChanged(float count, float, int) { setValue(int32_t(count)); }

void eUIBulletCounter::show() {
  eUIItemBase::show();
  updateBullets();
}

void eUIBulletCounter::hide() {
  eUIItemBase::hide();
  forceHide();
  // Comes last because it reads m_state, which the calls above may change.
  updateBullets();
}

void eUIBulletCounter::restart() {
  eUIItemBase::restart();
  // The value is set before show, which already reads it through updateBullets.
  m_value = m_defaultValue;
  m_rowLimit = m_maxRows;
  show();
  updateBullets();
}

int eUIBulletCounter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Each property is tied to its field by byte offset. The last argument repeats the field's
    // initialiser in the header, so change both together.
    e->enumStringProp("textureName", offsetof(eUIBulletCounter, m_textureName), "");
    e->enumFloatProp("bulletsOffsetX", offsetof(eUIBulletCounter, m_bulletsOffsetX), 0);
    e->enumFloatProp("bulletsOffsetY", offsetof(eUIBulletCounter, m_bulletsOffsetY), 0);
    e->enumFloatProp("bulletWidth", offsetof(eUIBulletCounter, m_bulletWidth), 64);
    e->enumFloatProp("bulletHeight", offsetof(eUIBulletCounter, m_bulletHeight), 64);
    e->enumFloatProp("bulletSpacingX", offsetof(eUIBulletCounter, m_bulletSpacingX), 0);
    e->enumFloatProp("bulletSpacingY", offsetof(eUIBulletCounter, m_bulletSpacingY), 0);
    e->enumBoolProp("horizontalOrientation", offsetof(eUIBulletCounter, m_horizontalOrientation), true);
    e->enumIntProp("maxBulletsInRow", offsetof(eUIBulletCounter, m_maxBulletsInRow), 6);
    e->enumIntProp("maxRows", offsetof(eUIBulletCounter, m_maxRows), 2);
    e->enumIntProp("defaultValue", offsetof(eUIBulletCounter, m_defaultValue), 6);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setValue", &nativeSetValue, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("setMaxRows", &nativeSetMaxRows, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("updateBullets", &nativeUpdateBullets, type, nativeSignature(TYPE_VOID));
  }
  return eUIItemBase::classHandler(object, msg);
}

// ---- eUILifeCounter ----

eUILifeCounter::eUILifeCounter() = default;
eUILifeCounter::~eUILifeCounter() = default;

void eUILifeCounter::begin(Actor* actor, State* state) {
  // Calls the begin of eUIItemBase directly: eUIBulletCounter::begin would build the grid before
  // the background transform exists, and createBullets below would then build it a second time.
  eUIItemBase::begin(actor, state);
  m_bgTransform = new eTransform("LifeCounter bg xform", m_root.get());
  // A height of 64 without an offset gives y = 32 + 4 = 36, so a background centred on its
  // transform starts 4 units from the origin.
  m_bgTransform->setPosition({m_bgOffset.x, m_bgHeight / 2 + BACKGROUND_DROP + m_bgOffset.y, 0});
  createBullets();
  m_iconTransform = new eTransform("LifeCounter icon xform", m_root.get());
  m_iconTransform->setPosition({ICON_INSET, ICON_INSET, 0});
  // Without a file name the empty background transform is taken out of the tree; the icon
  // transform stays even without an icon.
  if (m_bgFileName.isEmpty()) {
    m_background = nullptr;
    m_bgTransform->detach();
  } else {
    m_background = iconFromPane(m_bgFileName, m_bgWidth, m_bgHeight, "LifeCounter Background");
    if (m_background) m_bgTransform->attachChild(m_background.get(), -1);
  }
  if (m_iconFileName.isEmpty()) {
    m_icon = nullptr;
  } else {
    m_icon = iconFromPane(m_iconFileName, m_iconWidth, m_iconHeight, "LifeCounter Icon");
    if (m_icon) m_iconTransform->attachChild(m_icon.get(), -1);
  }
}

int eUILifeCounter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("iconFileName", offsetof(eUILifeCounter, m_iconFileName), "");
    e->enumFloatProp("iconWidth", offsetof(eUILifeCounter, m_iconWidth), 64);
    e->enumFloatProp("iconHeight", offsetof(eUILifeCounter, m_iconHeight), 64);
    e->enumStringProp("bgFileName", offsetof(eUILifeCounter, m_bgFileName), "");
    e->enumFloatProp("bgWidth", offsetof(eUILifeCounter, m_bgWidth), 64);
    e->enumFloatProp("bgHeight", offsetof(eUILifeCounter, m_bgHeight), 64);
    // The coordinate's offset inside the point is added to the field's own, which makes each
    // coordinate a separate float property.
    e->enumFloatProp("bgOffset.x", offsetof(eUILifeCounter, m_bgOffset) + offsetof(ePoint2, x), 0);
    e->enumFloatProp("bgOffset.y", offsetof(eUILifeCounter, m_bgOffset) + offsetof(ePoint2, y), 0);
#pragma GCC diagnostic pop
  }
  return eUIBulletCounter::classHandler(object, msg);
}
