/*
 * Shows quantities as HUD bars in two ways. The plain and the extended bar build meshes under the
 * item's root in begin(), and each count change then sets their fill through mesh modifiers. The
 * third bar has no mesh: it hangs a draw proxy under the root and draws its quads from a fraction
 * that setMax() and setValue() keep up to date. Scripts reach the properties through class
 * handlers, each of which passes the message on to its base.
 */
#include "ui/BarItems.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Transform.h"
#include "port/gl/GL.h"
#include "ui/enumPointProps.h"

E_IMPLEMENT_TABLE_CLASS(eUIBarItem, eUIBarItem, &eUIBarItem::classHandler)
E_IMPLEMENT_TABLE_CLASS(eUIExtendedBarItem, eUIExtendedBarItem, &eUIExtendedBarItem::classHandler)
E_IMPLEMENT_TABLE_CLASS(eUIBarItem2, eUIBarItem2, &eUIBarItem2::classHandler)

namespace {
constexpr float EXTENSION_WIDTH = 128;
constexpr float EXTENSION_HEIGHT = 48;

eRefPtr<eMaterial> untexturedBlendMaterial() {
  eRefPtr<eMaterial> material = new eMaterial;
  material->setBlend(true);
  return material;
}

// A bar mesh on the modifier's own vertex set, prepared for the HUD.
eRefPtr<eTriMesh> createBarMesh(eBarMeshModyfier* modifier, const char* name) {
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  eRefPtr<eMaterial> material = untexturedBlendMaterial();
  mesh->setGeoSet(modifier->createGeoSet().get());
  eUIItemBase::initUIMesh(mesh.get(), material.get(), false, modifier, name);
  return mesh;
}

// A null node is allowed, since the extension's frame exists only when its picture was named and
// loaded.
void setShown(eNode* node, bool on) {
  if (!node) return;
  if (on)
    node->setFlags(eNode::SHOWN);
  else
    node->clearFlags(eNode::SHOWN);
}

// An empty name yields an empty reference without trying to load a file.
eRefPtr<eMaterial> materialFromFile(const eString& name) {
  if (name.isEmpty()) return eRefPtr<eMaterial>();
  return createMaterialFromFile(name, eMaterial::TM_BLEND, true, false);
}

ScriptCell nativeSetMax(eObject* object, ScriptCell m) {
  static_cast<eUIBarItem2*>(object)->setMax(cellToFloat(m));
  return 0;
}
ScriptCell nativeSetValue(eObject* object, ScriptCell v) {
  static_cast<eUIBarItem2*>(object)->setValue(cellToFloat(v));
  return 0;
}
}  // namespace

// ---- eUIBarItem ----

eUIBarItem::eUIBarItem() = default;
// Defined here because the header only forward-declares the mesh and material types that the
// members refer to.
eUIBarItem::~eUIBarItem() = default;

// The base has to run first, as m_root is used right after it. The bar is attached before the
// foreground so that the picture lies over it.
void eUIBarItem::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUIBarItem");
  m_barModifier = new eBarMeshModyfier;
  m_barModifier->setSize(m_width, m_height);
  m_barMesh = createBarMesh(m_barModifier.get(), "eUIBarItem mesh");
  m_root->attachChild(m_barMesh.get(), -1);
  // Cleared first, so a repeated begin() without a foreground name does not keep the earlier
  // picture.
  m_foreground = nullptr;
  if (m_foregroundName.isEmpty()) return;
  m_foreground = createCenteredIconFromFile(eString(PANE_FOLDER) + m_foregroundName, m_foregroundWidth,
                                            m_foregroundHeight);
  if (m_foreground) m_root->attachChild(m_foreground.get(), -1);
}

void eUIBarItem::onCountChanged(float count, float maxCount, int powerupType) {
  eUIItemBase::onCountChanged(count, maxCount, powerupType);
  // A counter without a maximum has no share to show: the bar keeps its last fill.
  if (!m_barModifier || maxCount == 0) return;
  // The fill is cut to a whole number, so the bar moves in steps of one unit out of FULL.
  m_barModifier->update(float(int32_t(count / maxCount * eBarMeshModyfier::FULL)));
}

// The defaults repeat the header's initial values. begin() copies width and height into the
// modifier, so changing these properties later does not by itself resize the bar mesh.
int eUIBarItem::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("width", offsetof(eUIBarItem, m_width), 128);
    e->enumFloatProp("height", offsetof(eUIBarItem, m_height), 48);
    e->enumStringProp("foregroundName", offsetof(eUIBarItem, m_foregroundName), "");
    e->enumFloatProp("foregroundWidth", offsetof(eUIBarItem, m_foregroundWidth), 128);
    e->enumFloatProp("foregroundHeight", offsetof(eUIBarItem, m_foregroundHeight), 64);
#pragma GCC diagnostic pop
  }
  return eUIItemBase::classHandler(object, msg);
}

// ---- eUIExtendedBarItem ----

eUIExtendedBarItem::eUIExtendedBarItem() = default;
eUIExtendedBarItem::~eUIExtendedBarItem() = default;

// The plain bar is built by the parent class; this adds the extension beside it and renames the
// root.
void eUIExtendedBarItem::begin(Actor* actor, State* state) {
  eUIBarItem::begin(actor, state);
  m_root->setName("eUIExtendedBarItem");
  m_extModifier = new eBarMeshModyfier;
  m_frameModifier = new eTrivialMeshModifier;
  m_extMesh = createBarMesh(m_extModifier.get(), "eUIExtendedBarItem bar mesh");
  m_extFrame = nullptr;
  m_extTransform = nullptr;
  // Without a frame name the extension hangs directly under the root and has no transform, so
  // onCountChanged() does not move it.
  if (m_extName.isEmpty()) {
    m_root->attachChild(m_extMesh.get(), -1);
  } else {
    // One transform carries both the bar and its frame, so they move together. If the frame's
    // picture does not load, the bar is still attached.
    m_extTransform = new eTransform;
    m_extTransform->attachChild(m_extMesh.get(), -1);
    eRefPtr<eTriMesh> frame =
        createCenteredIconFromFile(eString(PANE_FOLDER) + m_extName, EXTENSION_WIDTH, EXTENSION_HEIGHT);
    if (frame) {
      frame->setName("extended frame");
      frame->setModifier(m_frameModifier.get());
      m_extTransform->attachChild(frame.get(), -1);
      m_extFrame = frame.get();
    }
    m_root->attachChild(m_extTransform.get(), -1);
  }
  // Bar and frame get the same anchoring because onCountChanged() also gives them the same size.
  m_extModifier->setAnchored(1);
  m_frameModifier->setAnchored(1);
}

void eUIExtendedBarItem::onCountChanged(float count, float maxCount, int powerupType) {
  // Calls the item base rather than eUIBarItem, whose version would fill the plain bar by the
  // share of the whole maximum.
  eUIItemBase::onCountChanged(count, maxCount, powerupType);
  // The maximum is cut to a whole number for this test, so 0.5 counts as none. The bars then keep
  // their last state, as they do before begin() has made the modifiers.
  if (int32_t(maxCount) == 0 || !m_barModifier || !m_extModifier) return;
  const float full = eBarMeshModyfier::FULL;
  // Up to and including the threshold the plain bar alone shows the share, and the extension is
  // hidden.
  if (maxCount <= m_maxUnextendedCount) {
    m_barModifier->update(count / maxCount * full);
    setShown(m_extMesh.get(), false);
    setShown(m_extFrame.get(), false);
    return;
  }
  // The extension is as wide as the excess in proportion to the plain bar: a maximum of 150 over a
  // threshold of 100 with a width of 128 gives 0.5 * 128 = 64.
  float extension = (maxCount / m_maxUnextendedCount - 1) * m_width;
  m_extModifier->setSize(extension, m_height);
  m_frameModifier->setSize(extension, m_height);
  if (m_extTransform) {
    // With the default sizes the extension is placed at (64, -24). The bound is invalidated
    // because the move makes the old one out of date.
    m_extTransform->setPosition({m_foregroundWidth / 2, -m_height / 2, 0});
    m_extTransform->invalidateBound();
  }
  // The plain bar fills first and the extension takes the rest. With a threshold of 100 and a
  // maximum of 150, a count of 120 gives a full plain bar and 20 / 50 = 0.4 of the extension; a
  // count of 80 gives 0.8 and, after the cut at zero, an empty extension.
  m_barModifier->update(std::min(count / m_maxUnextendedCount * full, full));
  m_extModifier->update(std::max((count - m_maxUnextendedCount) / (maxCount - m_maxUnextendedCount) * full, 0.0f));
  setShown(m_extMesh.get(), true);
  setShown(m_extFrame.get(), true);
}

int eUIExtendedBarItem::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("maxUnextendedCount", offsetof(eUIExtendedBarItem, m_maxUnextendedCount), 100);
    e->enumStringProp("extName", offsetof(eUIExtendedBarItem, m_extName), "");
#pragma GCC diagnostic pop
  }
  return eUIBarItem::classHandler(object, msg);
}

// ---- eUIBarItem2 ----

eUIBarItem2::eUIBarItem2() = default;

eUIBarItem2::~eUIBarItem2() {
  // The root outlives the item in its UI group: its proxy must not draw a deleted target.
  if (m_proxy) m_proxy->detach();
}

void eUIBarItem2::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  // If begin() runs again, the earlier proxy lets go of this item, so that the item is not drawn
  // through two proxies.
  if (m_proxy) m_proxy->detach();
  m_proxy = new eDrawProxy(this);
  m_root->attachChild(m_proxy.get(), -1);
  m_root->setName("eUIBarItem2");
  m_barMaterial = materialFromFile(m_barTextureName);
  m_borderMaterial = materialFromFile(m_borderTextureName);
  m_iconMaterial = materialFromFile(m_iconTextureName);
  // Also clamps the current value to the default maximum and sets the fraction for the first draw.
  setMax(m_defaultMax);
}

void eUIBarItem2::update(eAnimate* anim) {
  eUIItemBase::update(anim);
  updateFraction();
}

// A negative maximum becomes 0, which empties the bar. The value is clamped again: lowering the
// maximum from 100 to 50 turns a value of 80 into 50, and raising it back leaves 50, a half-filled
// bar.
void eUIBarItem2::setMax(float m) {
  m_maximum = std::max(m, 0.0f);
  setValue(m_value);
}

// The clamp needs a maximum of at least 0, which setMax() ensures. The maximum starts at 0, so a
// value set before any maximum is stored as 0.
void eUIBarItem2::setValue(float v) {
  m_value = std::clamp(v, 0.0f, m_maximum);
  updateFraction();
}

// Draws the bar, then the border, then the icon, so later pictures cover earlier ones. Lighting is
// turned off for the flat quads and turned back on only if it was on before.
void eUIBarItem2::draw(eDrawContext& ctx) {
  bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  // Sizes and offsets follow the root's world scale, with the item's own scale standing in when
  // there is no root; the screen position itself is not scaled.
  float s = m_root ? m_root->world().scale : m_scale;
  float x = m_screenPos.x, y = m_screenPos.y;
  ctx.setMaterial(m_barMaterial.get(), 0);
  // The fraction shortens both the quad and its U range, so the texture is cut off rather than
  // squeezed: at 0.25, with a bar 100 wide and scale 1, the left quarter of the picture is drawn
  // 25 wide.
  drawQuad2DUV(x + s * m_barOffset.x, y + s * m_barOffset.y, s * m_barSize.x * m_fraction, s * m_barSize.y, 0, 0,
               m_fraction, 1);
  ctx.setMaterial(m_borderMaterial.get(), 0);
  glColor4f(1, 1, 1, 1);
  drawQuad2D(x, y, s * m_borderSize.x, s * m_borderSize.y);
  ctx.setMaterial(m_iconMaterial.get(), 0);
  glColor4f(1, 1, 1, 1);
  drawQuad2D(x + s * m_iconOffset.x, y + s * m_iconOffset.y, s * m_iconSize.x, s * m_iconSize.y);
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}

int eUIBarItem2::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("barTextureName", offsetof(eUIBarItem2, m_barTextureName), "");
    e->enumStringProp("borderTextureName", offsetof(eUIBarItem2, m_borderTextureName), "");
    e->enumStringProp("iconTextureName", offsetof(eUIBarItem2, m_iconTextureName), "");
    // Each row joins the two script names of a point to the offset of its field and its default x
    // and y, which have to agree with the header's initial values.
    const ePointProp sizes[] = {
        {"barSize.x", "barSize.y", int(offsetof(eUIBarItem2, m_barSize)), {100, 30}},
        {"borderSize.x", "borderSize.y", int(offsetof(eUIBarItem2, m_borderSize)), {104, 34}},
        {"iconSize.x", "iconSize.y", int(offsetof(eUIBarItem2, m_iconSize)), {32, 32}},
        {"barOffset.x", "barOffset.y", int(offsetof(eUIBarItem2, m_barOffset)), {2, 2}},
        {"iconOffset.x", "iconOffset.y", int(offsetof(eUIBarItem2, m_iconOffset)), {0, 0}},
    };
    enumPointProps(e, sizes);
    e->enumFloatProp("defaultMax", offsetof(eUIBarItem2, m_defaultMax), 100);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setMax", &nativeSetMax, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setValue", &nativeSetValue, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
  }
  return eUIItemBase::classHandler(object, msg);
}
