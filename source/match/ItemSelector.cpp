/*
 * Builds and drives the weapon row in the level's 2D overlay and turns pad buttons into weapon
 * changes. The begin method creates the node tree and slot map and hands the panel to the power-up
 * manager, whose ammo and gauge sizes feed the icons and the count text. While the owner is the
 * local player, update installs the panel as pad override, and filter passes the pad's buttons to
 * the methods that cycle weapons. Changes mark the row stale, layout sets new targets and animate
 * moves the nodes there. The end method takes the panel out of the pad override and the manager.
 */
#include "match/ItemSelector.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/text/MiscIni.h"
#include "engine/app/TextField.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/ActionBinding.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "match/PowerUpMP.h"
#include "net/InputHistory.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(eItemSelector, eItemSelector, &eItemSelector::handleClassMsg)

namespace {
using S = eItemSelector;
struct ItemEntry {
  int weapon, slot, direction;
};
struct GroupEntry {
  int direction, buttonIcon;
  ItemEntry items[4];
  int itemCount;
};
constexpr GroupEntry CHARIOT_LAYOUT[] = {
    {3, S::ICON_CROSS, {{9, 0, 0}, {10, 1, 1}, {8, 2, 3}, {7, 3, 4}}, 4}};
// Slots give the order in the row and in cycling, directions the index among a group's children.
// Weapons 9, 11 and 14 take slots 0, 1 and 2, slot 3 stays unassigned and weapon 6 follows in slot
// 4. Weapon 5, with slot -1, gets an item but no place in the slot map.
constexpr GroupEntry NORMAL_LAYOUT[] = {
    {3, S::ICON_CROSS, {{16, 5, 0}, {11, 1, 1}, {9, 0, 3}, {14, 2, 4}}, 4},
    {4, S::ICON_CIRCLE, {{17, 7, 4}, {10, 8, 3}, {12, 9, 0}, {13, 6, 1}}, 4},
    {0, S::ICON_SQUARE, {{4, 10, 0}, {3, 11, 3}, {6, 4, 1}, {15, 12, 4}}, 4},
    {1, S::ICON_TRIANGLE, {{5, -1, 1}}, 1}};
// Indexed by icon number minus ICON_SQUARE, so the order here must follow those constants.
constexpr const char* BUTTON_ICON_FILES[] = {"square.tga", "triangle.tga", "cross.tga", "circle.tga"};
// The button tracked while select is held, with its bit.
struct TrackedButton {
  int action;
  uint32_t bit;
};
constexpr TrackedButton HELD_BUTTONS[] = {
    {KF_L1, S::L1_BIT}, {KF_SELECT, S::SELECT_ACTION_BIT}, {KF_START, S::START_BIT}, {KF_R1, S::R1_BIT}};
constexpr char16_t INFINITY_SIGN = u'\u221E';
constexpr float PERCENT = 100;

eScene* currentScene() { return eScene::current(); }
}  // namespace

// ---- the gauge ----

void eWeaponIconModifier::reshape(eGeoSet* set) {
  if (!set || !set->positions() || !set->texCoords(0)) return;
  e3fXArray& p = *set->positions();
  eTexCoordArray& t = *set->texCoords(0);
  if (p.count() < 4 || t.count() < 4) return;
  // The clamp is written back and makes an overfull gauge, such as 5 of 4, draw as full. Positions
  // and texture coordinates are cut by the same share, so the picture is cropped, not squeezed:
  // fill 0.25 at height 48 puts top at 36 and its texture coordinate at 0.75.
  fill = fill < 0 ? 0 : fill > 1 ? 1 : fill;
  const float top = (1 - fill) * height;
  p.data()[0] = {0, top, 0, 1};
  p.data()[1] = {width, top, 0, 1};
  p.data()[2] = {0, height, 0, 1};
  p.data()[3] = {width, height, 0, 1};
  t.data()[0] = {0, 1 - fill};
  t.data()[1] = {1, 1 - fill};
  t.data()[2] = {0, 1};
  t.data()[3] = {1, 1};
}

// ---- items ----

ePanelItem::~ePanelItem() {
  // An item owns its children and icons, so destroying one takes its whole subtree along.
  for (ePanelItem*& child : children) delete child, child = nullptr;
  delete icons;
}

// Moves the node from start to target while phase runs from 0 to 1, then pins it there. Once phase
// has passed 1, time stops growing, which keeps fmod from wrapping round and replaying the move. A
// fresh move needs start taken from the present position and time set to 0, as layout does for the
// weapon items.
void ePanelItem::animate(float step) {
  if (node) {
    const float phase = std::fmod(time / eItemSelector::MOVE_PERIOD, 2.0f);
    if (phase > 1) {
      node->setPosition(target);
      node->setAlpha(targetAlpha);
    } else {
      time += step;
      const float g = easeInOut(phase, 0.5f, 0.5f);
      node->setPosition(start + (target - start) * g);
      // Alpha has no start value: a frame covers the share g of what is left, so it does not run
      // in step with the position.
      node->setAlpha(node->alpha() + (targetAlpha - node->alpha()) * g);
    }
  }
  for (ePanelItem* child : children)
    if (child) child->animate(step);
}

// ---- the panel ----

eItemSelector::eItemSelector() {
  for (int32_t& s : m_slotMap) s = -1;
}

eItemSelector::~eItemSelector() {
  // The override points at this panel, so it has to be taken out before the object goes.
  if (m_active) setPadOverride(nullptr);
}

int eItemSelector::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The strings are the property names and need not match the fields: currentItemTFPosX, for
    // one, fills countTextPosX.
    e->enumFloatProp("iconSize", offsetof(S, iconSize), 48);
    e->enumFloatProp("rootPosX", offsetof(S, rootPosX), 300);
    e->enumFloatProp("rootPosY", offsetof(S, rootPosY), 380);
    e->enumFloatProp("currentItemPosX", offsetof(S, currentItemPosX), 290);
    e->enumFloatProp("currentItemPosY", offsetof(S, currentItemPosY), 365);
    e->enumFloatProp("currentItemSize", offsetof(S, currentItemSize), 60);
    e->enumFloatProp("currentItemTFPosX", offsetof(S, countTextPosX), 17);
    e->enumFloatProp("currentItemTFPosY", offsetof(S, countTextPosY), 64);
    e->enumGadgetProp("powerUpMP", offsetof(S, manager), ePowerUpManagerMP::staticTypeInfo());
    e->enumBoolProp("useChariotSettings", offsetof(S, useChariotSettings), false);
#pragma GCC diagnostic pop
    e->enumMessage("handlePadUseDown", nullptr);
    e->enumMessage("handlePadUseUp", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eItemSelector>() && (msg->is("handlePadUseDown") || msg->is("handlePadUseUp"))) {
    auto* panel = static_cast<eItemSelector*>(object);
    // On a network client, or without a manager, the message still answers 1 but uses no weapon.
    if (!isNetworkClient() && panel->manager) panel->manager->useWeapon(msg->is("handlePadUseDown"));
    return 1;
  }
  return defaultClassHandler(object, msg);
}

eString eItemSelector::iconFile(int weapon) const {
  eString name = manager->getWeaponName(weapon);
  if (name.equals("mpgoal")) name = eMiscIni::getString("mpGoalIconName", "mpGoal");
  return eString(ICON_FOLDER) + name + ".tga";
}

// The order of steps matters: buildTree fills the slot map that createCountText searches, and
// layout and refreshCounts work on the items buildTree has made.
void eItemSelector::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!manager) error("eItemSelector - powerUpMP==null");
  eScene* scene = currentScene();
  eNode* ortho = scene ? scene->findByName("OrthoNode") : nullptr;
  if (!ortho) error("Cannot find ortho node!");
  eNode* found = findNodeOfType(ortho, &eClassTable::record(eClassRow::eStaticSwitch));
  if (!found) found = findNodeByNameAndType(ortho, "eUISwitchNode", eGroup::staticTypeInfo());
  auto* uiSwitch = static_cast<eGroup*>(found);
  // The early return below leaves the panel without nodes, so later methods have to test them for
  // null.
  if (!uiSwitch || uiSwitch->childCount() == 0) {
    // A single-player level has no players' switch: a hero that also duels keeps its panel off there.
    if (!theGame().isMPMode()) return;
    error("Cannot find eStaticSwitch!");
  }
  auto* host = static_cast<eGroup*>(uiSwitch->child(uiSwitch->childCount() - 1));
  for (int32_t& s : m_slotMap) s = -1;
  eRefPtr<eEnvironment> environment(new eEnvironment("UntitledEnvironment"));
  host->attachChild(environment.get(), -1);
  buildTree(environment.get());
  createCountText(host);
  updateCountText();
  // Level -1 against a laid-out level of 0 makes the next layout call do its work; equal values
  // would make it return at once.
  m_heldButtons = 0, m_menuLevel = -1, m_laidOutLevel = 0, m_holdTimer = 0;
  layout();
  updateCountText();
  manager->setPanel(this);
  refreshCounts();
  setVisible(true);
  // Stays off until update has matched the owner with the local player.
  m_active = 0;
}

void eItemSelector::buildTree(eEnvironment* environment) {
  // The root is a member and outlives a build, so items left from an earlier one are deleted
  // first.
  for (ePanelItem*& child : m_root.children) delete child, child = nullptr;
  m_root.owner = this;
  m_root.node = new eTransform("panelRoot", nullptr);
  m_root.node->setPosition(ePoint3{rootPosX, rootPosY, 0});
  m_root.start = ePoint3{rootPosX, rootPosY, 0};
  environment->attachChild(m_root.node.get(), -1);
  m_indicator = createIconFromFile(eString(ICON_FOLDER) + "indicator.tga", INDICATOR_SIZE, false);
  m_indicatorGroup = new eTransform("panelIndicator", nullptr);
  if (m_indicator) m_indicatorGroup->attachChild(m_indicator.get(), -1);
  environment->attachChild(m_indicatorGroup.get(), -1);
  const GroupEntry* groups = useChariotSettings ? CHARIOT_LAYOUT : NORMAL_LAYOUT;
  const int count = useChariotSettings ? 1 : int(sizeof NORMAL_LAYOUT / sizeof NORMAL_LAYOUT[0]);
  for (int g = 0; g < count; ++g) {
    ePanelItem* group = addGroup(groups[g].direction, groups[g].buttonIcon);
    for (int k = 0; k < groups[g].itemCount; ++k)
      addItem(group, groups[g].items[k].weapon, groups[g].items[k].slot, groups[g].items[k].direction);
    // The button picture has slot -1 and a number not below MAX_WEAPONS, so it enters neither the
    // slot map nor m_weaponItems.
    addItem(group, groups[g].buttonIcon, -1, ePanelItem::CENTRE);
    spreadRow(group);
  }
  ePanelItem* first = m_root.children[groups[0].direction];
  // Child 3 of the first group is weapon 9 in the normal layout and weapon 8 in the chariot one.
  // This is a starting value, which layout replaces from currentWeapon().
  m_currentItem = first ? first->children[3] : nullptr;
}

ePanelItem* eItemSelector::addGroup(int direction, int) {
  auto* group = new ePanelItem;
  group->owner = this;
  group->node = new eTransform("panelGroup", nullptr);
  m_root.node->attachChild(group->node.get(), -1);
  // The root owns the group from here on. The place is free because buildTree has emptied the
  // array.
  m_root.children[direction] = group;
  return group;
}

ePanelItem* eItemSelector::addItem(ePanelItem* parent, int w, int s, int d) {
  auto* item = new ePanelItem;
  item->owner = this;
  // A direction holds one item, so the former holder is deleted before its place is taken.
  delete parent->children[d];
  parent->children[d] = item;
  item->node = new eTransform("panelItem", nullptr);
  parent->node->attachChild(item->node.get(), -1);
  if (eRefPtr<eTriMesh> frame = createIconFromFile(eString(ICON_FOLDER) + "frame.tga", iconSize * FRAME_SCALE, false)) {
    frame->setAlpha(0);
    item->node->attachChild(frame.get(), -1);
  }
  // Weapon 0 gives an item without icons, so users of icons must test it for null.
  if (w != 0) {
    const eString file = w >= MAX_WEAPONS ? eString(ICON_FOLDER) + BUTTON_ICON_FILES[w - ICON_SQUARE] : iconFile(w);
    auto* icons = new ePanelItemIcons;
    icons->icon = createIconFromFile(file, iconSize, false);
    // The four characters cut off are the extension: cross.tga leads to cross_grayed.tga.
    icons->grayedIcon = createIconFromFile(file.left(file.length() - 4) + "_grayed.tga", iconSize, false);
    // Made whether or not there is an icon, because refreshCounts and updateCountText write its
    // fill without testing it.
    icons->fillModifier = new eWeaponIconModifier;
    icons->fillModifier->width = icons->fillModifier->height = iconSize;
    if (icons->icon) icons->icon->setModifier(icons->fillModifier.get());
    icons->weapon = w;
    if (icons->grayedIcon) item->node->attachChild(icons->grayedIcon.get(), -1);
    if (icons->icon) item->node->attachChild(icons->icon.get(), -1);
    item->icons = icons;
  }
  if (w < MAX_WEAPONS) m_weaponItems[w] = item;
  if (s >= 0 && s < SLOTS) m_slotMap[s] = w;
  return item;
}

void eItemSelector::spreadRow(ePanelItem* group) {
  int k = 0;
  for (ePanelItem* child : group->children)
    if (child) {
      // Children stand in order of direction with gaps closed. At iconSize 48 five of them land at
      // -96, -48, 0, 48 and 96. Equal start and target mean no movement until layout sets new
      // ones.
      child->target = child->start = ePoint3{float(k - 2) * iconSize, 0, 0};
      child->node->setPosition(child->start);
      ++k;
    }
}

void eItemSelector::createCountText(eNode* parent) {
  m_countGroup = new eTransform("numItemsGroup", nullptr);
  m_countGroup->setPosition(ePoint3{currentItemPosX, currentItemPosY, 0});
  // The copy is taken after setPosition, so writing it back with the new scale keeps the position.
  eSRP srp = m_countGroup->local();
  srp.scale = COUNT_SCALE;
  m_countGroup->setSRP(srp);
  m_countGroup->clearFlags(eNode::SHOWN);
  m_countText = new eTextField(COUNT_CHARS);
  m_countText->setName("numItems");
  m_countText->scale = COUNT_CHAR_SCALE;
  m_countText->x = countTextPosX;
  m_countText->y = countTextPosY;
  m_countText->setText("");
  m_countGroup->attachChild(m_countText.get(), -1);
  if (parent && parent->isKindOf<eGroup>()) static_cast<eGroup*>(parent)->attachChild(m_countGroup.get(), -1);
  // Starts at the slot of the first factory weapon, or at -1 when no slot holds it.
  m_currentSlot = -1;
  for (int s = 0; s < SLOTS; ++s)
    if (m_slotMap[s] == ePowerUpManagerMP::FIRST_FACTORY_WEAPON) m_currentSlot = s;
}

void eItemSelector::formatCount(uint8_t ammo, int gauge, char16_t (&out)[COUNT_CHARS + 1]) {
  if (ammo == ePowerUpManagerMP::UNLIMITED) {
    out[0] = INFINITY_SIGN;
    out[1] = 0;
    return;
  }
  char text[COUNT_CHARS + 1];
  // A percentage of the gauge, cut to a whole number: 3 of 4 gives 75 and 1 of 3 gives 33. A gauge
  // of 0 or less gives 0 and avoids the division.
  snprintf(text, sizeof text, "%i", gauge > 0 ? int(float(ammo) * PERCENT / float(gauge)) : 0);
  int k = 0;
  for (; text[k]; ++k) out[k] = char16_t(text[k]);
  out[k] = 0;
}

// The range test comes first, so the -1 of an empty slot answers false without indexing ammo.
bool eItemSelector::hasAmmo(int w) const { return w >= 0 && w < MAX_WEAPONS && manager->ammo[w] != 0; }

// Decides where cycling may stop; the camera weapon is left out even when it has ammo.
bool eItemSelector::isAvailable(int w) const { return weaponItem(w) && hasAmmo(w) && w != CAMERA_WEAPON; }

// The dynamite is current, has run out, and the weapon is locked. Its item then keeps its place in
// the row although hasAmmo answers false.
bool eItemSelector::dynamiteCase() const {
  return currentWeapon() == DYNAMITE_WEAPON && manager->ammo[DYNAMITE_WEAPON] == 0 && manager->canChangeWeapon == 0;
}

int eItemSelector::indicatorEnabled() const { return m_indicatorGroup && m_indicatorGroup->hasFlags(eNode::ENABLED); }

void eItemSelector::refreshCounts() {
  if (!manager) return;
  bool any = false;
  for (int i = 0; i < MAX_WEAPONS; ++i) {
    ePanelItem* item = m_weaponItems[i];
    if (!item) continue;
    const int a = manager->ammo[i];
    any |= a != 0;
    // The camera weapon and the locked dynamite count as one piece, which at gauge size 4 is a
    // fill of 0.25.
    const int shown = i == CAMERA_WEAPON || (i == DYNAMITE_WEAPON && dynamiteCase()) ? 1 : a;
    if (!item->icons || manager->gaugeSizes[i] <= 0) continue;
    if (m_currentItem && m_currentItem->icons && item->icons->icon) {
      // The coloured icon is shown for the current weapon alone; the others are left with their
      // greyed one.
      if (i == m_currentItem->icons->weapon && shown > 0)
        item->icons->icon->setFlags(eNode::SHOWN);
      else
        item->icons->icon->clearFlags(eNode::SHOWN);
    }
    item->icons->fillModifier->fill = float(shown) / float(manager->gaugeSizes[i]);
  }
  if (m_indicatorGroup) any ? m_indicatorGroup->setFlags(eNode::ENABLED) : m_indicatorGroup->clearFlags(eNode::ENABLED);
  // The menu level never takes the value -2, so the comparison in layout fails and the row is laid
  // out again.
  m_laidOutLevel = -2;
  layout();
}

void eItemSelector::updateCountText() {
  if (!manager) return;
  const int current = currentWeapon();
  if (m_countGroup) {
    // With no current item but a valid current weapon the flag stays as it was.
    if (m_currentItem)
      m_countGroup->setFlags(eNode::SHOWN);
    else if (current < 0)
      m_countGroup->clearFlags(eNode::SHOWN);
  }
  if (!m_currentItem || !m_currentItem->icons) return;
  const int i = m_currentItem->icons->weapon;
  if (i < 0 || i >= MAX_WEAPONS) return;
  const int g = manager->gaugeSizes[i];
  if (g < 1) return;
  formatCount(manager->ammo[i], g, m_countChars);
  // The unlimited value is a marker, not an amount, so the fill from refreshCounts is kept.
  if (manager->ammo[i] != ePowerUpManagerMP::UNLIMITED)
    m_currentItem->icons->fillModifier->fill = float(manager->ammo[i]) / float(g);
  if (m_countText) m_countText->setWideText(m_countChars);
  // An active panel comes here on each update, so the indicator follows the item while it slides.
  if (m_indicatorGroup && m_currentItem->node)
    m_indicatorGroup->setPosition(m_currentItem->node->world().pos + ePoint3{INDICATOR_OFFSET_X, INDICATOR_OFFSET_Y, 0});
}

void eItemSelector::layout() {
  // Callers that have changed a weapon or its ammo must first set m_laidOutLevel to another value,
  // or nothing happens here.
  if (m_menuLevel == m_laidOutLevel) return;
  // Each layout closes the menu levels: only the cycling on the select button's release remains.
  m_menuLevel = -1;
  const int current = currentWeapon();
  m_currentItem = current >= 0 ? weaponItem(current) : nullptr;
  const bool dynamite = dynamiteCase();
  for (int w = 0; w < MAX_WEAPONS; ++w) {
    ePanelItem* item = m_weaponItems[w];
    if (!item || (w == DYNAMITE_WEAPON && dynamite)) continue;
    // Items start fading out from where they stand now; the loop over the slots below gives the
    // available ones alpha 1 again.
    item->targetAlpha = 0;
    item->start = item->node->local().pos;
    item->time = 0;
  }
  int available = 0;
  for (int s = 0; s < SLOTS; ++s)
    if (isAvailable(m_slotMap[s]) || (m_slotMap[s] == DYNAMITE_WEAPON && dynamite)) ++available;
  // With iconSize 48 and three available weapons the targets are -72, -24 and 24, which the group
  // offset of 24 below turns into -48, 0 and 48. The dynamite case moves the row another half icon
  // to the left.
  float x = -iconSize * float(available + (dynamite ? 1 : 0)) / 2;
  for (int s = 0; s < SLOTS; ++s) {
    const int w = m_slotMap[s];
    if (!isAvailable(w) && !(w == DYNAMITE_WEAPON && dynamite)) continue;
    ePanelItem* item = m_weaponItems[w];
    item->targetAlpha = 1;
    item->target = ePoint3{x, 0, 0};
    x += iconSize;
  }
  for (ePanelItem* group : m_root.children)
    if (group) {
      // All groups get the same offset, so items of different groups join into one row in slot
      // order.
      group->target = ePoint3{iconSize / 2, 0, 0};
      group->targetAlpha = 1;
    }
  if (m_root.node) m_root.start = m_root.node->local().pos;
  m_root.targetAlpha = 1;
  m_laidOutLevel = m_menuLevel;
}

void eItemSelector::setCurrentWeapon(int w) {
  if (!manager || manager->canChangeWeapon != 1) return;
  // The layout call at the end reads currentWeapon() again, so this item lasts only if that
  // already answers w. Both callers here select the weapon in the manager first.
  m_currentItem = w >= 0 ? weaponItem(w) : nullptr;
  m_laidOutLevel = -2;
  m_currentSlot = -1;
  for (int s = 0; s < SLOTS && w >= 0; ++s)
    if (m_slotMap[s] == w) m_currentSlot = s;
  updateCountText();
  layout();
}

void eItemSelector::selectWeaponOfSlot(int slot) {
  m_currentSlot = slot;
  // Slot -1 stands for no available weapon: the manager's selection is left alone.
  if (slot < 0) {
    layout();
    return;
  }
  manager->selectWeapon(m_slotMap[slot], false);
  setCurrentWeapon(m_slotMap[slot]);
}

void eItemSelector::selectLastAvailable() {
  if (!manager || manager->canChangeWeapon != 1) return;
  // Goes by weapon number, highest first, not by slot. An available weapon without a slot is
  // passed over.
  for (int b = MAX_WEAPONS - 1; b >= 0; --b)
    if (isAvailable(b)) {
      for (int s = 0; s < SLOTS; ++s)
        if (m_slotMap[s] == b) return selectWeaponOfSlot(s);
    }
  layout();
}

void eItemSelector::selectNextAvailable() {
  if (!manager || manager->canChangeWeapon != 1) return;
  // Begins after the current slot and ends on it, at k equal to SLOTS, so a sole available weapon
  // is selected again. From slot 2 of the normal layout it passes the empty slot 3 and tries 4.
  // With no current slot it begins at 0.
  for (int k = 1; k <= SLOTS; ++k) {
    const int s = ((m_currentSlot < 0 ? -1 : m_currentSlot) + k) % SLOTS;
    if (isAvailable(m_slotMap[s])) return selectWeaponOfSlot(s);
  }
  selectWeaponOfSlot(-1);
}

void eItemSelector::setVisible(bool on) {
  if (m_root.node) on ? m_root.node->setFlags(eNode::SHOWN) : m_root.node->clearFlags(eNode::SHOWN);
  if (m_countGroup) on ? m_countGroup->setFlags(eNode::SHOWN) : m_countGroup->clearFlags(eNode::SHOWN);
  if (m_indicator) on ? m_indicator->setFlags(eNode::ENABLED) : m_indicator->clearFlags(eNode::ENABLED);
}

void eItemSelector::sendToOwner(const char* message) {
  if (owner()) sendMsgByName(owner(), message);
}

void eItemSelector::chooseItem(ePanelItem* item) {
  if (!manager || manager->canChangeWeapon != 1 || !item) return;
  const int w = item->icons ? item->icons->weapon : -1;
  // A group, a button picture or an empty weapon cannot be selected itself, so the first usable
  // child is taken instead. In the first normal group that means weapon 9, then 16, 11 and 14. The
  // recursion ends there, since the child has already passed the ammo test.
  if (!item->icons || w >= MAX_WEAPONS || !hasAmmo(w)) {
    for (int d : {2, 3, 0, 1, 4}) {
      ePanelItem* child = item->children[d];
      const int cw = child && child->icons ? child->icons->weapon : -1;
      if (cw >= 0 && cw < MAX_WEAPONS && hasAmmo(cw) && cw != CAMERA_WEAPON) {
        chooseItem(child);
        break;
      }
    }
    m_laidOutLevel = -2;
    return;
  }
  if (w == CAMERA_WEAPON) {
    // The camera weapon is not selected here; the current item just follows currentWeapon().
    manager->refreshPanel();
    m_currentItem = weaponItem(currentWeapon());
    return;
  }
  for (int s = 0; s < SLOTS; ++s)
    if (m_slotMap[s] == w) m_currentSlot = s;
  manager->selectWeapon(w, false);
  setCurrentWeapon(w);
}

void eItemSelector::onButtonDown(uint32_t bits) {
  // While the weapon is locked a press of select is not recorded, so its release does not cycle
  // and filter does not track the other buttons for it.
  if (manager && manager->canChangeWeapon == 0) bits &= ~SELECT_BIT;
  m_heldButtons |= bits;
}

void eItemSelector::closeMenu() {
  m_holdTimer = 0;
  m_menuLevel = -1;
  m_laidOutLevel = 0;
  m_heldButtons = 0;
  layout();
  updateCountText();
}

void eItemSelector::onButtonUp(uint32_t bits) {
  // Cycling happens on a release, and the test has to come before the mask below clears the select
  // bit.
  if (m_menuLevel == -1 && (m_heldButtons & SELECT_BIT) && (m_heldButtons != ~0u || bits != 0)) selectNextAvailable();
  m_heldButtons &= ~bits;
  if (m_heldButtons & SELECT_BIT) return;
  closeMenu();
}

// Turns a byte that stays set over many frames into one down and one up call, with m_downMask as
// the memory between them. The byte is zeroed either way, so later readers of the pad do not see
// the button. The m_ownedMask bit tells swallowButton that the press was taken here.
void eItemSelector::trackButton(ePadValues& pad, int action, uint32_t bit) {
  uint8_t& byte = pad.actions[action];
  if (byte) {
    if (!(m_downMask & bit)) {
      onButtonDown(bit);
      m_downMask |= bit;
    }
    m_ownedMask |= bit;
  } else if (m_downMask & bit) {
    onButtonUp(bit);
    m_downMask &= ~bit;
  }
  byte = 0;
}

void eItemSelector::swallowButton(ePadValues& pad, int action, uint32_t bit) {
  // If select is let go while L1 is still down, that L1 press stays hidden until the button comes
  // up. Clearing the bit then gives L1 back to the game.
  if (!(m_ownedMask & bit)) return;
  if (pad.actions[action])
    pad.actions[action] = 0;
  else
    m_ownedMask &= ~bit;
}

void eItemSelector::filter(ePadValues& pad) {
  if (useChariotSettings) {
    trackButton(pad, KF_R1, SELECT_BIT);
    return;
  }
  trackButton(pad, KF_DIG_LEFT, SELECT_BIT);
  // Read after select has been tracked, so its press or release affects the other four buttons in
  // the same call.
  const bool selectHeld = m_heldButtons & SELECT_BIT;
  for (const TrackedButton& b : HELD_BUTTONS) selectHeld ? trackButton(pad, b.action, b.bit) : swallowButton(pad, b.action, b.bit);
}

void eItemSelector::update(eAnimate*) {
  const int local = theNetMgr().localIndex();
  m_active = local >= 0 && owner() && theNetMgr().getPlayerSlot(local) == theMPGame().findPlayerByActor(owner());
  if (m_active) setPadOverride(this);
  // Activity and override are settled before this test. Replayed input then leaves the selection,
  // the hold timer and the animation alone.
  if (!m_active || isReplayingInput || !manager) return;
  if (m_countGroup) m_countGroup->setAlpha(m_menuLevel == -1 ? 1 : 0);
  // A weapon that has run out gives way to the next available one, unless changing is locked.
  if (!hasAmmo(currentWeapon()) && manager->canChangeWeapon == 1) {
    selectNextAvailable();
    refreshCounts();
  }
  updateCountText();
  const float step = currentScene() ? currentScene()->lastStep() : 0;
  if (!useChariotSettings && manager->canChangeWeapon == 1 && m_menuLevel == -1 && (m_heldButtons & SELECT_BIT)) {
    m_holdTimer += step;
    if (m_holdTimer > HOLD_TICKS) {
      // The level goes from -1 to 0, layout puts it back to -1, and the second round does the
      // same. It therefore ends at -1, the release of select still cycles, and a longer hold comes
      // here again after another HOLD_TICKS.
      ++m_menuLevel;
      m_holdTimer = 0;
      layout();
      ++m_menuLevel;
      m_chosenDirection = ePanelItem::CENTRE;
      layout();
    }
  }
  m_root.animate(step);
}

void eItemSelector::restart() {
  // With the masks cleared, a button held across the restart counts as a new press.
  m_downMask = m_ownedMask = 0;
  if (m_root.node) m_root.node->setFlags(eNode::SHOWN);
  m_holdTimer = 0, m_laidOutLevel = 0, m_heldButtons = 0, m_menuLevel = -1;
  layout();
  updateCountText();
  if (currentWeapon() >= 0) {
    updateCountText();
    // Set at once, because layout has just begun a move that would otherwise bring the alpha up
    // gradually.
    if (m_currentItem && m_currentItem->node) m_currentItem->node->setAlpha(1);
  }
}

void eItemSelector::end() {
  // The pad override and the manager both point at this panel, so both are reset before the base
  // class ends.
  if (m_active) setPadOverride(nullptr);
  m_active = 0;
  if (manager) manager->setPanel(nullptr);
  Gadget::end();
}
