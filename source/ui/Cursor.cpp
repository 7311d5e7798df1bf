/*
 * Keeps one active cursor per player slot and draws them over the screen. activate puts a cursor
 * into its player's slot, or into every slot when it has no player, and remembers the one it
 * displaced; passivate puts that one back, so nested cursors should be left in reverse order.
 * enterState and leaveState drive this for the state given to begin. The slots, the list of live
 * cursors and the alpha are shared by all cursors.
 */
#include "ui/Cursor.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"
#include "port/gl/GL.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eCursor, eCursor, &eCursor::classHandler)

namespace {
constexpr float DIM_BRIGHTNESS = 0.7f;
constexpr float DIM_ALPHA = 0.5f;
constexpr float ALPHA_STEEPNESS = 4;

// The slots hold plain pointers and own nothing, so a cursor must leave them before it dies.
eCursor* s_active[eCursor::E_MAX_CURSORS] = {};
float s_globalAlpha = 1;
// Every live cursor, so that a destroyed one leaves no stale old-cursor link behind.
std::vector<eCursor*> s_cursors;

// The input layer's pointer mode and cursor parameters: nothing receives them in this build.
void setPointerMode(bool) {}
void setCursorParameters(float, float) {}

eCursor* self(eObject* object) { return static_cast<eCursor*>(object); }

ScriptCell nativeActivate(eObject* object, ScriptCell) {
  self(object)->activate();
  return 0;
}
ScriptCell nativePassivate(eObject* object, ScriptCell) {
  self(object)->passivate();
  return 0;
}
// The alpha is static and the object is ignored: one script call fades all cursors.
ScriptCell nativeSetGlobalAlpha(eObject*, ScriptCell a) {
  eCursor::setGlobalAlpha(cellToFloat(a));
  return 0;
}
}  // namespace

// The other constructor delegates here, so its cursors are listed too.
eCursor::eCursor() { s_cursors.push_back(this); }

eCursor::eCursor(const eString& fileName, float size) : eCursor() {
  m_cursorFileName = fileName;
  m_size = size;
  loadMaterials();
}

eCursor::~eCursor() {
  // The slots are emptied; the cursor this one displaced is not made active again.
  leaveSlots();
  s_cursors.erase(std::find(s_cursors.begin(), s_cursors.end(), this));
  // Cursors stacked on this one inherit the cursor it displaced.
  for (eCursor* other : s_cursors)
    for (int slot = 0; slot < E_MAX_CURSORS; ++slot)
      if (other->m_oldCursors[slot] == this) other->m_oldCursors[slot] = m_oldCursors[slot] == this ? nullptr : m_oldCursors[slot];
  for (int slot = 0; slot < E_MAX_CURSORS; ++slot)
    if (s_active[slot] == this) s_active[slot] = nullptr;
}

void eCursor::loadMaterials() {
  m_materials[0] = m_cursorFileName.isEmpty()
                       ? eRefPtr<eMaterial>()
                       : createMaterialFromFile(eString(CURSOR_FOLDER) + m_cursorFileName, eMaterial::TM_BLEND, false,
                                                false);
  // Without a second picture, index 1 shares the first material, so drawCursors can choose by
  // player index.
  m_materials[1] = m_cursorFileName2.isEmpty()
                       ? m_materials[0]
                       : createMaterialFromFile(eString(CURSOR_FOLDER) + m_cursorFileName2, eMaterial::TM_BLEND,
                                                false, false);
}

void eCursor::begin(Actor* actor, State* state) {
  m_state = state;
  Gadget::begin(actor, state);
  // An index of -1 marks a cursor without a player, which takes every slot. Anything above 1
  // becomes 1, the last index into m_materials.
  m_playerIndex = actor ? theMPGame().getPlayerIndexFromName(actor) : -1;
  if (m_playerIndex > 1) {
    warning("Too many players - increase E_MAX_CURSORS.");
    m_playerIndex = 1;
  }
  loadMaterials();
}

void eCursor::enterState(State* state) {
  if (state == m_state) activate();
}

void eCursor::leaveState(State* state) {
  if (state == m_state) passivate();
}

eCursor* eCursor::setActiveCursor(eCursor* cursor, int slot) {
  eCursor* previous = s_active[slot];
  s_active[slot] = cursor;
  setPointerMode(s_active[0] || s_active[1]);
  if (cursor) setCursorParameters(cursor->m_playRadius, cursor->m_sensitivity);
  return previous;
}

eCursor* eCursor::activeCursor(int slot) { return s_active[slot]; }

void eCursor::activate() {
  if (m_playerIndex != -1) {
    // The displaced cursor is kept per slot: if one cursor is active and a second activates, the
    // second stores the first, and its passivate puts the first back.
    m_oldCursors[m_playerIndex] = setActiveCursor(this, m_playerIndex);
    return;
  }
  for (int slot = 0; slot < E_MAX_CURSORS; ++slot) {
    m_oldCursors[slot] = setActiveCursor(this, slot);
    if (m_oldCursors[slot] == this) printf("WARNING: Cursor(%d)_oldCursors[i] == this\n", __LINE__);
  }
}

void eCursor::passivate() {
  if (m_playerIndex != -1) {
    setActiveCursor(m_oldCursors[m_playerIndex], m_playerIndex);
    return;
  }
  for (int slot = 0; slot < E_MAX_CURSORS; ++slot)
    setActiveCursor(m_oldCursors[slot], slot);
}

void eCursor::leaveSlots() {
  // Unlike passivate, this restores nothing, and slots held by other cursors stay as they are.
  for (int slot = 0; slot < E_MAX_CURSORS; ++slot)
    if (s_active[slot] == this) setActiveCursor(nullptr, slot);
}

void eCursor::restart() {
  leaveSlots();
  setGlobalAlpha(1);
}

// Fades four times as fast as the input: 0.9 gives 1 - 0.1 * 4 = 0.6, and 0.75 or less gives 0.
void eCursor::setGlobalAlpha(float a) { s_globalAlpha = std::max(1 - (1 - a) * ALPHA_STEEPNESS, 0.0f); }

float eCursor::globalAlpha() { return s_globalAlpha; }

void eCursor::draw(eDrawContext&, int padRecord, bool bright) const {
  setCurrentPad(padRecord);
  float px, py;
  getPadCursorPos(px, py);
  const float a = s_globalAlpha;
  // The alpha scales the colour as well: at 0.5, a bright cursor gets 0.5 throughout, a dim one
  // 0.35 for colour and 0.25 for alpha.
  if (bright)
    glColor4f(a, a, a, a);
  else
    glColor4f(DIM_BRIGHTNESS * a, DIM_BRIGHTNESS * a, DIM_BRIGHTNESS * a, DIM_ALPHA * a);
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  // Pad position 0 maps to m_viewportScaleLo and 1 to m_viewportScaleHi, as shares of the virtual
  // screen. m_offset is a share of the size: 0.5 with size 64 moves the quad back by 32, which
  // centres it on the point.
  float x = (m_viewportScaleLo.x + (m_viewportScaleHi.x - m_viewportScaleLo.x) * px) * w - m_offset.x * m_size;
  float y = (m_viewportScaleLo.y + (m_viewportScaleHi.y - m_viewportScaleLo.y) * py) * h - m_offset.y * m_size;
  drawQuad2D(x, y, m_size, m_size);
  // Pad 0 is selected again so that later pad reads do not use this cursor's record.
  setCurrentPad(0);
}

void drawCursors(eDrawContext& ctx) {
  bool any = false;
  for (eCursor* c : s_active) any = any || (c && c->m_materials[0]);
  // Returns before any GL state is touched, so there is nothing to restore.
  if (!any || theOverlayFaders().isAnyOverlayShown()) return;
  GLint depthFunc = GL_LEQUAL;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  // GL_ALWAYS keeps the scene's depth from hiding the cursors; the function saved above is put
  // back at the end.
  glDepthFunc(GL_ALWAYS);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  // When slot 0 holds a cursor without a player, only slot 0 is drawn bright; otherwise all are.
  const bool brightAll = !(s_active[0] && s_active[0]->m_playerIndex == -1);
  // Slot 0 is drawn even when the actor count is 0.
  const int n = std::clamp(theMPGame().actorCount(), 1, int(eCursor::E_MAX_CURSORS));
  // Counts down so that slot 0 is drawn last and lies on top.
  for (int slot = n - 1; slot >= 0; --slot) {
    eCursor* c = s_active[slot];
    if (!c) continue;
    // Index -1 picks the first material. Pad records count from 1 while slots count from 0, hence
    // slot + 1 below.
    ctx.setMaterial(c->m_materials[std::max(c->m_playerIndex, 0)].get(), 0);
    c->draw(ctx, slot + 1, brightAll || slot == 0);
  }
  popOrtho2D();
  glDepthFunc(GLenum(depthFunc));
}

int eCursor::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The coordinates of a point are published as separate floats, each at the field's offset plus
    // its own.
    e->enumFloatProp("size", offsetof(eCursor, m_size), 64);
    e->enumFloatProp("offset.x", offsetof(eCursor, m_offset) + offsetof(ePoint2, x), 0.5f);
    e->enumFloatProp("offset.y", offsetof(eCursor, m_offset) + offsetof(ePoint2, y), 0.5f);
    e->enumFloatProp("viewportScaleLo.x", offsetof(eCursor, m_viewportScaleLo) + offsetof(ePoint2, x), 0);
    e->enumFloatProp("viewportScaleLo.y", offsetof(eCursor, m_viewportScaleLo) + offsetof(ePoint2, y), 0);
    e->enumFloatProp("viewportScaleHi.x", offsetof(eCursor, m_viewportScaleHi) + offsetof(ePoint2, x), 1);
    e->enumFloatProp("viewportScaleHi.y", offsetof(eCursor, m_viewportScaleHi) + offsetof(ePoint2, y), 1);
    e->enumStringProp("cursorFileName", offsetof(eCursor, m_cursorFileName), "");
    e->enumStringProp("cursorFileName2", offsetof(eCursor, m_cursorFileName2), "");
    e->enumFloatProp("playRadius", offsetof(eCursor, m_playRadius), 0.03f);
    e->enumFloatProp("sensitivity", offsetof(eCursor, m_sensitivity), 0.45f);
#pragma GCC diagnostic pop
    e->enumSimpleProc("passivate", &nativePassivate, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("activate", &nativeActivate, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("setGlobalAlpha", &nativeSetGlobalAlpha, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
  }
  return defaultClassHandler(object, msg);
}
