/*
 * Loads a run of numbered pictures and shows one of them at a time on a single shared quad. begin
 * builds the materials, the quad and its transform, but leaves the transform outside the item's
 * tree; showIcon swaps the material and hangs the transform under the root, and hideIcon takes it
 * out again. Scripts reach both through the native wrappers registered in classHandler. The base's
 * begin has to run first, because the root is used straight after it.
 */
#include "ui/IconList.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eUIIconList, eUIIconList, &eUIIconList::classHandler)

namespace {
eUIIconList* self(eObject* object) { return static_cast<eUIIconList*>(object); }

ScriptCell nativeShowIcon(eObject* object, ScriptCell n) {
  self(object)->showIcon(cellToInt(n));
  return 0;
}
ScriptCell nativeHideIcon(eObject* object, ScriptCell) {
  self(object)->hideIcon();
  return 0;
}
}  // namespace

eUIIconList::eUIIconList() = default;
eUIIconList::~eUIIconList() = default;

void eUIIconList::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUIIconList");
  // A repeated begin starts from an empty list; otherwise the old pictures would stay in front and
  // the numbers would still select them.
  m_materials.clear();
  // File numbers start at 1 and array slots at 0: with three icons, pictures 1 to 3 land in slots
  // 0 to 2.
  for (int32_t i = 1; i <= m_numIcons; ++i)
    m_materials.append(createMaterialFromFile(eString(ICON_FOLDER) + m_iconFilePrefix + eString::format("%d.tga", i),
                                              eMaterial::TM_BLEND, false, false));
  if (m_transform) m_transform->detach();
  m_transform = new eTransform("IconList xform", nullptr);
  m_transform->setPosition({m_iconPos.x, m_iconPos.y, 0});
  m_quad = createCenteredIconFromMaterial(nullptr, m_iconSize.x, m_iconSize.y);
  m_transform->attachChild(m_quad.get(), -1);
  prepareSceneForDrawing(m_transform.get());
  m_selected = -1;
}

void eUIIconList::showIcon(int32_t number) {
  if (number < 1 || number > m_materials.count()) {
    hideIcon();
    return;
  }
  m_selected = number - 1;
  if (m_quad) m_quad->setMaterial(m_materials[m_selected].get());
  // The parent test keeps a second showIcon from attaching the transform again: going from picture
  // 2 to 3 just changes the material, from slot 1 to slot 2.
  if (m_root && m_transform && m_transform->parent() != m_root.get()) m_root->attachChild(m_transform.get(), -1);
}

// Also works before begin, since a null quad or transform is skipped. m_transform keeps the
// detached node alive for the next showIcon.
void eUIIconList::hideIcon() {
  m_selected = -1;
  if (m_quad) m_quad->setMaterial(nullptr);
  if (m_transform) m_transform->detach();
}

void eUIIconList::restart() {
  eUIItemBase::restart();
  hideIcon();
  show();
}

int eUIIconList::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("iconFilePrefix", offsetof(eUIIconList, m_iconFilePrefix), "");
    e->enumIntProp("numIcons", offsetof(eUIIconList, m_numIcons), 0);
    e->enumFloatProp("iconPos.x", offsetof(eUIIconList, m_iconPos) + offsetof(ePoint2, x), 0);
    e->enumFloatProp("iconPos.y", offsetof(eUIIconList, m_iconPos) + offsetof(ePoint2, y), 0);
    e->enumFloatProp("iconSize.x", offsetof(eUIIconList, m_iconSize) + offsetof(ePoint2, x), 64);
    e->enumFloatProp("iconSize.y", offsetof(eUIIconList, m_iconSize) + offsetof(ePoint2, y), 64);
    e->enumFloatProp("iconAlpha", offsetof(eUIIconList, m_iconAlpha), 1);
    e->enumBoolProp("centerHorizontally", offsetof(eUIIconList, m_centerHorizontally), true);
    e->enumBoolProp("centerVertically", offsetof(eUIIconList, m_centerVertically), true);
#pragma GCC diagnostic pop
    e->enumSimpleProc("showIcon", &nativeShowIcon, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("hideIcon", &nativeHideIcon, type, nativeSignature(TYPE_VOID));
  }
  return eUIItemBase::classHandler(object, msg);
}
