/*
 * Keeps the counters that HUD items display, owns the scene groups those items hang in, and fades
 * overlay panels. A counter change is limited, reported to registered callbacks, stored and then
 * passed to the matching items. Ids below MAX_NUM_POWERUPTYPES are shared, while the others belong
 * to a player and need an actor; scripts name that actor as the sender, and the next counter call
 * uses it up. begin has to create the groups before items ask for one, and postUpdate switches the
 * HUD between heroes and ticks the items. The overlay faders are a separate state machine, driven
 * by updateOverlays and drawOverlays.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/StaticSwitch.h"

E_IMPLEMENT_TABLE_CLASS(eUIManager, eUIManager, &eUIManager::classHandler)

namespace {
// While this pad button is held, postUpdate keeps calling show on the active items.
constexpr int HOLD_ACTION = 15;
constexpr uint32_t ENABLED_FLAGS = eNode::ENABLED | eNode::INITIALLY_ENABLED;

eUIManager* self(eObject* object) { return static_cast<eUIManager*>(object); }

// Gives null for an empty cell as well as for an object of another class, so callers need only one
// test.
Actor* actorArgument(ScriptCell cell) {
  eObject* o = cellToObject<eObject>(cell);
  return o && o->isKindOf<Actor>() ? static_cast<Actor*>(o) : nullptr;
}

ScriptCell* nativeSetSenderEx(eObject* object, ScriptCell* top) {
  // Stack natives find their arguments below the top and return the top with them popped, here one
  // cell.
  Actor* a = actorArgument(top[-1]);
  if (!a) eFatal("setSenderEx can be used only for actors !");
  self(object)->setSender(a);
  return top - 1;
}
ScriptCell* nativeSetCount(eObject* object, ScriptCell* top) {
  eUIManager* m = self(object);
  // setCountFor clears the sender itself, as do the other two setters, so these natives need not.
  m->setCountFor(cellToInt(top[-2]), cellToFloat(top[-1]), m->sender());
  return top - 2;
}
ScriptCell* nativeSetMaxCount(eObject* object, ScriptCell* top) {
  eUIManager* m = self(object);
  m->setMaxCountFor(cellToInt(top[-2]), cellToFloat(top[-1]), m->sender());
  return top - 2;
}
ScriptCell* nativeModifyCount(eObject* object, ScriptCell* top) {
  eUIManager* m = self(object);
  m->modifyCountFor(cellToInt(top[-2]), cellToFloat(top[-1]), m->sender());
  return top - 2;
}
ScriptCell* nativeRegisterCallback(eObject* object, ScriptCell* top) {
  // Four arguments in call order: counter id, callback kind, message name and receiving actor.
  self(object)->registerCallback(cellToInt(top[-4]), cellToInt(top[-3]), cellToString(top[-2]),
                                 cellToObject<eObject>(top[-1]));
  return top - 4;
}
ScriptCell nativeGetCount(eObject* object, ScriptCell id) {
  eUIManager* m = self(object);
  const float v = m->getCountFor(cellToInt(id), m->sender());
  // The getters are const and leave the sender in place, so it is dropped here; otherwise it would
  // carry over to the next call.
  m->setSender(nullptr);
  return cellFromFloat(v);
}
ScriptCell nativeGetMaxCount(eObject* object, ScriptCell id) {
  eUIManager* m = self(object);
  const float v = m->getMaxCountFor(cellToInt(id), m->sender());
  m->setSender(nullptr);
  return cellFromFloat(v);
}
ScriptCell nativeGetIntCount(eObject* object, ScriptCell id) {
  eUIManager* m = self(object);
  const float v = m->getCountFor(cellToInt(id), m->sender());
  m->setSender(nullptr);
  // The fraction is cut off, not rounded: 2.9 is returned as 2.
  return cellFromInt(int32_t(v));
}
ScriptCell nativeDoNotShowTutorial(eObject* object, ScriptCell) { return cellFromInt(self(object)->tutorialsOff()); }
}  // namespace

// Compares the whole parts before (a) and after (b) a change with the maximum m. EMPTIED and
// FILLED fire on the transition only, so a counter that stays empty or full is silent. A change
// from 1.5 to 1.2 fires nothing, because both count as 1.
bool eUIManagerMessageCallback::fires(int a, int b, int m) const {
  switch (kind) {
    case EMPTIED: return a >= 1 && b == 0;
    case FILLED: return a < m && b == m;
    case DECREASED: return b < a;
    case INCREASED: return b > a;
    default: return b != a;
  }
}

eUIManager::eUIManager() {
  setName(GADGET_NAME);
  for (float& m : m_maxima) m = DEFAULT_MAXIMUM;
  for (auto& player : m_playerMaxima)
    for (float& m : player) m = DEFAULT_MAXIMUM;
}

eUIManager::~eUIManager() = default;

// The one place that maps an id to storage. Shared ids ignore the actor; higher ids are offset by
// MAX_NUM_POWERUPTYPES into the row of the actor's player. An id out of range gives a warning and
// null, but a per-player id without a known player is fatal.
float* eUIManager::countSlot(int id, Actor* actor, bool maximum) const {
  // The cast lets the const getters and the setters use the same lookup; the getters only read
  // through the pointer.
  auto* me = const_cast<eUIManager*>(this);
  if (id < 0 || id > MAX_COUNTER_ID) {
    eWarning("eUIManager: counter id %i out of range [0..%i]", id, MAX_COUNTER_ID);
    return nullptr;
  }
  if (id < MAX_NUM_POWERUPTYPES) return maximum ? &me->m_maxima[id] : &me->m_counts[id];
  const int player = actor ? theMPGame().findPlayerByActor(actor) : -1;
  if (player < 0 || player >= MAX_PLAYERS) eFatal("Actor is wrong !");
  const int k = id - MAX_NUM_POWERUPTYPES;
  return maximum ? &me->m_playerMaxima[player][k] : &me->m_playerCounts[player][k];
}

float eUIManager::getCountFor(int id, Actor* actor) const {
  const float* slot = countSlot(id, actor, false);
  return slot ? *slot : 0;
}

float eUIManager::getMaxCountFor(int id, Actor* actor) const {
  const float* slot = countSlot(id, actor, true);
  return slot ? *slot : 0;
}

// Sends the messages due for the change and then stores the value. Limiting the value is left to
// the caller, and an id out of range is ignored.
void eUIManager::storeCount(int id, float value, Actor* actor) {
  float* count = countSlot(id, actor, false);
  if (!count) return;
  const int a = int(*count);
  const int b = int(value);
  const int m = int(getMaxCountFor(id, actor));
  for (int i = 0; i < m_callbacks.count(); ++i) {
    // The counted copy keeps the callback alive during its message, and the index with a fresh
    // count keeps the loop valid if the list changes meanwhile.
    eRefPtr<eUIManagerMessageCallback> c = m_callbacks[i];
    if (c->counterId == id && c->target && c->fires(a, b, m)) sendMsgByName(c->target, c->message.c_str());
  }
  *count = value;
}

// Tells the items that watch this counter and returns whether there was one. The numbers are
// passed with their fractions cut off.
bool eUIManager::notifyItems(int id, Actor* actor) {
  if (id < 0 || id > MAX_COUNTER_ID) return false;
  const int count = int(getCountFor(id, actor));
  const int maximum = int(getMaxCountFor(id, actor));
  bool told = false;
  for (int i = 0; i < m_items.count(); ++i) {
    const ItemEntry& e = m_items[i];
    if (e.type0 != id && e.type1 != id) continue;
    // With an actor, only the items that actor owns are told, even for a shared counter; without
    // one, items are told about shared counters only.
    if (!(actor ? e.item->owner() == actor : id < MAX_NUM_POWERUPTYPES)) continue;
    e.item->onCountChanged(float(count), float(maximum), id);
    told = true;
  }
  return told;
}

void eUIManager::setCountFor(int id, float value, Actor* actor) {
  // The maximum is applied before the floor, so the result is at least 0 even if the maximum is
  // negative: 120 against a maximum of 100 gives 100, and -5 gives 0.
  const float v = std::max(std::min(value, getMaxCountFor(id, actor)), 0.0f);
  storeCount(id, v, actor);
  notifyItems(id, actor);
  m_sender = nullptr;
}

// Changes the limit only: the current count stays as it is and neither items nor callbacks hear of
// it.
void eUIManager::setMaxCountFor(int id, float value, Actor* actor) {
  if (float* slot = countSlot(id, actor, true)) *slot = value;
  m_sender = nullptr;
}

void eUIManager::modifyCountFor(int id, float delta, Actor* actor) {
  // Applies the floor of 0 but not the maximum: 3 with a delta of -5 becomes 0.
  storeCount(id, std::max(getCountFor(id, actor) + delta, 0.0f), actor);
  notifyItems(id, actor);
  m_sender = nullptr;
}

// Adds a pickup to its counter, starts the icon flights and then notifies the items. The result
// tells whether an item was notified. A bad type is fatal here, where the other calls merely warn.
bool eUIManager::powerupEaten(Actor* actor, int type, float amount, const eSRP& worldSRP) {
  if (type > MAX_COUNTER_ID || type < 0)
    eFatal(" eUIManager::powerupEaten powerupType > MAX_NUM_POWERUPTYPES + MAX_NUM_PER_CHARACTER_POWERUPTYPES");
  // The sum is capped at the maximum: 95 + 10 against 100 stores 100, and the icon still flies.
  storeCount(type, std::min(getMaxCountFor(type, actor), getCountFor(type, actor) + amount), actor);
  for (int i = 0; i < m_items.count(); ++i) {
    const ItemEntry& e = m_items[i];
    if (e.type0 != type && e.type1 != type) continue;
    // A shared type launches an icon on each item that watches it, a per-player type only on the
    // items of the actor who picked it up.
    if (type >= MAX_NUM_POWERUPTYPES && e.item->owner() != actor) continue;
    e.item->launchOnScreenPowerUp(worldSRP, type);
  }
  return notifyItems(type, actor);
}

// A callback lasts until restart clears the list, so receivers have to register again after each
// restart. Registering the same callback twice sends its message twice.
void eUIManager::registerCallback(int id, int kind, const eString& message, eObject* target) {
  if (kind < 0 || kind >= eUIManagerMessageCallback::KIND_COUNT)
    eFatal("eUIManagerMessageCallbacks callback type id is wrong !");
  if (!target || !target->isKindOf<Actor>()) eFatal("eUIManagerMessageCallbacks can be registered only for actors !");
  eRefPtr<eUIManagerMessageCallback> c(new eUIManagerMessageCallback);
  c->target = static_cast<Actor*>(target);
  c->counterId = id;
  c->kind = kind;
  c->message = message;
  m_callbacks.append(c);
}

// The groups are stored by player index with the common group last. An actor who is not a player,
// or no actor at all, gets the common group; before begin and after end the result is null.
eGroup* eUIManager::getPlayerUIGroup(Actor* actor, bool common) const {
  if (m_uiGroups.count() == 0) return nullptr;
  if (!common && actor) {
    const int player = theMPGame().findPlayerByActor(actor);
    if (player >= 0 && player < m_uiGroups.count() - 1) return m_uiGroups[player].get();
  }
  return m_uiGroups[m_uiGroups.count() - 1].get();
}

void eUIManager::registerItem(eUIItemBase* item) {
  for (const ItemEntry& e : m_items)
    if (e.item == item) eFatal("UIItem %s already registered !", item->name().c_str());
  // The counter types are copied here, so a later change of the item's types is not seen until it
  // registers again.
  m_items.append(ItemEntry{item, item->powerupType(0), item->powerupType(1)});
}

void eUIManager::unregisterItem(eUIItemBase* item) {
  // Walks backwards so that a removal does not shift entries still to be visited; an unknown item
  // changes nothing.
  for (int i = m_items.count() - 1; i >= 0; --i)
    if (m_items[i].item == item) m_items.removeOrdered(i);
}

// Builds the tree below OrthoNode, resets the shared counters and the maxima, and joins the
// scene's update listeners. Without that node there is nowhere to hang the HUD, so its absence is
// fatal.
void eUIManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  eNode* orthoNode = scene ? scene->findByName("OrthoNode") : nullptr;
  if (!orthoNode || !orthoNode->isKindOf<eGroup>()) eFatal("UI MANAGER: Cannot find ORTHO2D Node in scsnegraph.");
  eRefPtr<eEnvironment> environment(new eEnvironment("uiEnviroment"));
  static_cast<eGroup*>(orthoNode)->attachChild(environment.get(), -1);
  eGroup* container = environment.get();
  // In multiplayer the player groups sit under a switch node, while the common group hangs beside
  // it, directly under the environment.
  if (theGame().isMPMode()) {
    eRefPtr<eGroup> uiSwitch(new eStaticSwitch("eUISwitchNode"));
    environment->attachChild(uiSwitch.get(), -1);
    container = uiSwitch.get();
  }
  m_playerContainer = container;
  m_uiGroups.clear();
  const int heroes = theMPGame().actorCount();
  for (int i = 0; i < heroes; ++i) {
    eRefPtr<eGroup> group(new eGroup(eString::format("UI group for player %d", i), nullptr));
    container->attachChild(group.get(), -1);
    m_uiGroups.append(group);
  }
  eRefPtr<eGroup> common(new eGroup("UI Common Group", nullptr));
  environment->attachChild(common.get(), -1);
  // Must be appended after the player groups, since the last index stands for the common group
  // elsewhere.
  m_uiGroups.append(common);
  for (int i = 0; i < MAX_NUM_POWERUPTYPES; ++i) {
    m_counts[i] = 0;
    m_maxima[i] = DEFAULT_MAXIMUM;
  }
  for (auto& player : m_playerMaxima)
    for (float& m : player) m = DEFAULT_MAXIMUM;
  m_hudTimer = 0;
  m_sender = nullptr;
  // No real player matches this value, so the first postUpdate outside multiplayer performs a full
  // HUD switch.
  m_shownPlayer = NO_SHOWN_PLAYER;
  m_2dRoot = new eGroup("vfCull disabler", nullptr);
  m_ownOrtho = new eOrtho2D;
  m_2dRoot->attachChild(m_ownOrtho.get(), -1);
  if (scene) scene->addUpdateListener(this);
}

void eUIManager::end() {
  m_uiGroups.clear();
  m_items.clear();
  m_2dRoot = nullptr;
  m_ownOrtho = nullptr;
  m_playerContainer = nullptr;
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  Gadget::end();
}

void eUIManager::restart() {
  m_callbacks.clear();
  // The index of the common group, which the loops leave alone; with two heroes only index 1 is
  // visited. Without groups it is -1 and nothing happens.
  const int last = m_uiGroups.count() - 1;
  if (!theGame().isMPMode()) {
    for (int i = 1; i < last; ++i) m_uiGroups[i]->clearFlags(ENABLED_FLAGS);
    if (last > 0) m_uiGroups[0]->setFlags(eNode::ENABLED);
  } else {
    for (int i = 1; i < last; ++i) m_uiGroups[i]->setFlags(eNode::ENABLED);
  }
}

// Outside multiplayer, changing the shown hero takes several frames: the active items are hidden,
// the slides out are awaited, then the new hero's group is enabled and the items are shown. After
// that the items are ticked, in both modes.
void eUIManager::postUpdate() {
  eScene* scene = eScene::current();
  const float dt = scene ? scene->anim().lastStep() : 0;
  if (!theGame().isMPMode()) {
    // The persistent value is one less than the group index: -1 selects group 0.
    const int h = int(theGame().getPersistentFloat(SHOWN_PLAYER_PERSISTENT_FLOAT)) + 1;
    if (h != m_shownPlayer) {
      for (const ItemEntry& e : m_items)
        if (e.item->isActive()) e.item->hide();
      m_hudTimer = HUD_SWITCH_TIME;
      m_shownPlayer = h;
    }
    if (m_hudTimer > 0) {
      bool onScreen = false;
      for (const ItemEntry& e : m_items) onScreen = onScreen || (e.item->isActive() && e.item->isOnScreen());
      // The wait ends as soon as no active item is on screen, and after HUD_SWITCH_TIME at the
      // latest, so an item that will not leave cannot block the switch. An item still sliding out
      // counts as on screen.
      m_hudTimer = onScreen ? m_hudTimer - dt : 0;
      if (m_hudTimer <= 0) {
        // Leaves out the last group, so the common one stays enabled whichever hero is shown.
        const int players = std::min(theMPGame().actorCount(), m_uiGroups.count() - 1);
        for (int i = 0; i < players; ++i)
          i == h ? m_uiGroups[i]->setFlags(eNode::ENABLED) : m_uiGroups[i]->clearFlags(eNode::ENABLED);
        for (const ItemEntry& e : m_items)
          if (e.item->isActive()) e.item->show();
      }
    }
  }
  if (isPadButtonDown(HOLD_ACTION))
    for (const ItemEntry& e : m_items)
      if (e.item->isActive()) e.item->show();
  // Comes last, so that a show or hide requested above takes effect in the same frame.
  for (int i = 0; i < m_items.count(); ++i) m_items[i].item->tick(dt);
}

int eUIManager::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    // Returns -1 for an option that is not its own and 1 for one it has consumed.
    if (strcmp(option, "-noTutorial") != 0 && strcmp(option, "-notutorial") != 0) return -1;
    theUIManager().setTutorialsOff(true);
    return 1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumMessage("setSender", nullptr);
    e->enumStackProc("setSenderEx", &nativeSetSenderEx, type, nativeSignature(TYPE_VOID, TYPE_ACTOR));
    e->enumStackProc("setCount", &nativeSetCount, type, nativeSignature(TYPE_VOID, TYPE_INT, TYPE_FLOAT));
    e->enumStackProc("setMaxCount", &nativeSetMaxCount, type, nativeSignature(TYPE_VOID, TYPE_INT, TYPE_FLOAT));
    e->enumStackProc("modifyCount", &nativeModifyCount, type, nativeSignature(TYPE_VOID, TYPE_INT, TYPE_FLOAT));
    e->enumStackProc("registerCallback", &nativeRegisterCallback, type,
                     nativeSignature(TYPE_VOID, TYPE_INT, TYPE_INT, TYPE_STR, TYPE_ACTOR));
    e->enumSimpleProc("getCount", &nativeGetCount, type, nativeSignature(TYPE_FLOAT, TYPE_INT));
    e->enumSimpleProc("getMaxCount", &nativeGetMaxCount, type, nativeSignature(TYPE_FLOAT, TYPE_INT));
    e->enumSimpleProc("getIntCount", &nativeGetIntCount, type, nativeSignature(TYPE_INT, TYPE_INT));
    e->enumSimpleProc("doNotShowTutorial", &nativeDoNotShowTutorial, type, nativeSignature(TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eUIManager>() && msg->is("setSender")) {
    // The sender is the actor that sent the message; it stays set until the next counter call, so
    // a script sends this just before that call.
    eObject* sender = msg->sender();
    if (!sender || !sender->isKindOf<Actor>()) eFatal("setSender can ba called only from character actor !");
    self(object)->setSender(static_cast<Actor*>(sender));
    return 1;
  }
  return defaultClassHandler(object, msg);
}

eUIManager& theUIManager() {
  static eUIManager* s_manager = [] {
    auto* m = new eUIManager;
    // The extra reference is not given back, so the manager survives when counted pointers to it
    // are released, and it is not destroyed at exit.
    m->ref();
    return m;
  }();
  return *s_manager;
}

// ---- overlay faders ----

eOverlayFaders::eOverlayFaders() { m_dim.setDuration(FADE_DURATION); }

// Puts a panel into a slot with a fresh fade, or empties the slot when the panel is null; a slot
// number out of range is ignored.
void eOverlayFaders::setOverlay(int slot, eOverlayPanel* panel) {
  if (slot < 0 || slot >= SLOTS) return;
  Slot& s = m_slots[slot];
  s.fade = eAnimatedValue();
  s.fade.setDuration(FADE_DURATION);
  s.state = HIDDEN;
  s.panel = panel;
  // A step of zero time lets a panel that already wants to be shown start fading in now and not at
  // the next update. The bit reported to the owner is 8 for slot 0, 16 for slot 1 and so on.
  if (panel) runSlot(s, 8 << slot, 0);
}

// Advances one slot through HIDDEN, FADING_IN, SHOWN and FADING_OUT, and returns whether the panel
// wants to be shown. A fade in is finished before a withdrawn request is noticed, so a brief
// request still plays both fades in full.
bool eOverlayFaders::runSlot(Slot& s, int bit, float dt) {
  const bool wants = s.panel->wantsToBeShown();
  // The fade is stepped before the state is examined, so a new target set below starts moving at
  // the next call.
  const bool reached = s.fade.step(dt);
  switch (s.state) {
    case HIDDEN:
      if (wants) {
        // The owner hears of an overlay before its fade in starts and of its end only once the
        // fade out is complete.
        if (m_owner) m_owner->onOverlayShown(bit);
        s.fade.setTarget(1);
        s.state = FADING_IN;
      }
      break;
    case FADING_IN:
      if (reached) s.state = SHOWN;
      break;
    case SHOWN:
      if (!wants) {
        s.fade.setTarget(0);
        s.state = FADING_OUT;
      }
      break;
    default:
      if (reached) {
        if (m_owner) m_owner->onOverlayHidden(bit);
        s.state = HIDDEN;
      }
      break;
  }
  return wants;
}

bool eOverlayFaders::updateOverlays(float dt) {
  if (!m_owner) return false;
  bool anyWants = false;
  // runSlot stands first in the expression so that the short circuit cannot skip it; each occupied
  // slot has to advance every time.
  for (int i = 0; i < SLOTS; ++i)
    if (m_slots[i].panel) anyWants = runSlot(m_slots[i], 8 << i, dt) || anyWants;
  // The dimming gets a new target only after reaching the old one, so it does not turn back
  // halfway when requests change quickly.
  if (m_dim.step(dt)) m_dim.setTarget(anyWants ? 1 : 0);
  return isAnyOverlayShown();
}

// Only starts the fade out. A panel that still wants to be shown comes back after reaching HIDDEN,
// so its request has to be withdrawn as well.
void eOverlayFaders::hideAll() {
  for (Slot& s : m_slots)
    if (s.panel && (s.state == FADING_IN || s.state == SHOWN)) {
      s.fade.setTarget(0);
      s.state = FADING_OUT;
    }
}

void eOverlayFaders::drawOverlays(eDrawContext& ctx) {
  if (!m_owner) return;
  // The dark quad is drawn first so that it lies behind the panels, and its opacity follows the
  // shared dimming, not a single slot's fade.
  if (m_dim.output > 0) {
    ctx.setMaterial(m_dimMaterial, 0);
    const float black[3] = {0, 0, 0};
    drawTintedQuad2D(0, 0, virtualScreenWidth(), virtualScreenHeight(), black, DIM_ALPHA * m_dim.output);
    // Drops the dimming material so that the panels do not start out with it.
    ctx.setMaterial(nullptr, 0);
  }
  for (Slot& s : m_slots)
    if (s.panel && s.state != HIDDEN) s.panel->draw(ctx, s.fade.output);
}

// Goes by the state, so it remains true during a fade out, when the panel no longer wants to be
// shown.
bool eOverlayFaders::isAnyOverlayShown() const {
  for (const Slot& s : m_slots)
    if (s.panel && s.state != HIDDEN) return true;
  return false;
}

// Asks the panels directly, so it can be true before a fade has begun and false while one is still
// running out.
bool eOverlayFaders::isAnyOverlayRequested() const {
  for (const Slot& s : m_slots)
    if (s.panel && s.panel->wantsToBeShown()) return true;
  return false;
}

eOverlayFaders& theOverlayFaders() {
  static eOverlayFaders s_faders;
  return s_faders;
}
