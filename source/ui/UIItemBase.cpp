/*
 * Runs the life of a HUD item: begin builds its root node and a pool of icons, show and hide only
 * change state and timer, and tick turns these into a position and the root's ENABLED flag.
 * launchOnScreenPowerUp starts an idle icon, tick flies it to the item, and its arrival starts a
 * pulse that update plays on the root's scale. The root exists only between begin and end, and
 * restart picks the hiding edge before it calls show. Scripts reach the same methods and settings
 * through classHandler. The eased value and the drawing proxy work independently of this flow.
 */
#include "ui/UIItemBase.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/MathHelpers.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eUIItemBase, eUIItemBase, &eUIItemBase::classHandler)
E_IMPLEMENT_TABLE_CLASS(eDrawProxy, eDrawProxy, nullptr)

namespace {
// The hidden positions lie outside the overlay by a fixed distance, so they do not depend on an
// item's size.
constexpr float HIDDEN_LEFT_X = -200;
constexpr float HIDDEN_RIGHT_X = 900;
constexpr float HIDDEN_TOP_Y = -200;
constexpr float HIDDEN_BOTTOM_Y = 600;
constexpr float QUARTER_TURN = float(M_PI) / 2;
constexpr float OVERLAY_HEIGHT = 448;
// Both bits are cleared when an icon is put away, while a launch sets ENABLED alone.
constexpr uint32_t ENABLED_FLAGS = eNode::ENABLED | eNode::INITIALLY_ENABLED;

eUIItemBase* self(eObject* object) { return static_cast<eUIItemBase*>(object); }

// The resource storage's loader of actors: by script class name or actor archive.
eRefPtr<eRefCounter> loadIconActor(const eString& name) {
  // With no hook installed the result is null, and begin then keeps an icon entry without a node.
  if (!theProxyHooks.createActor) return eRefPtr<eRefCounter>();
  return eRefPtr<eRefCounter>(theProxyHooks.createActor(name).get());
}

ScriptCell nativeShow(eObject* object, ScriptCell) {
  self(object)->show();
  return 0;
}
ScriptCell nativeHide(eObject* object, ScriptCell) {
  self(object)->hide();
  return 0;
}
ScriptCell nativeForceHide(eObject* object, ScriptCell) {
  self(object)->forceHide();
  return 0;
}
ScriptCell nativeShowOnScreenPowerUp(eObject* object, ScriptCell) {
  self(object)->showOnScreenPowerUp();
  return 0;
}
ScriptCell nativeSetScl(eObject* object, ScriptCell s) {
  eUIItemBase* item = self(object);
  // The scale is kept in m_scale as well, because restart returns the root to that value; without
  // a root only the stored value changes.
  item->m_scale = cellToFloat(s);
  if (eTransform* root = item->getRoot()) {
    root->setScale(item->m_scale);
    root->invalidateBound();
  }
  return 0;
}
ScriptCell nativeSetAlpha(eObject* object, ScriptCell a) {
  // The alpha lives only in the root, so a call made before begin has no effect.
  if (eTransform* root = self(object)->getRoot()) root->setAlpha(cellToFloat(a));
  return 0;
}
ScriptCell* nativeSetScreenPos(eObject* object, ScriptCell* top) {
  // Arguments lie below the top in call order, x at -2 and y at -1, and returning top - 2 pops
  // both. Only the stored position changes here: an item at rest stays where it is until its next
  // slide, or until show places a permanently visible one.
  self(object)->m_screenPos.x = cellToFloat(top[-2]);
  self(object)->m_screenPos.y = cellToFloat(top[-1]);
  return top - 2;
}

// Indexed by slot, so the order must match m_powerupType; classHandler also declares these names
// as script events.
const char* const FINISHED_EVENTS[eUIItemBase::SLOTS] = {"powerupType0Finished", "powerupType1Finished"};
}  // namespace

// ---- eAnimatedValue ----

float eAnimatedValue::ease(float x) const {
  // SINE maps 0..1 onto a quarter wave, quick at first and slow at the end: 0.5 gives about 0.71.
  // An unknown mode falls back to linear.
  switch (mode) {
    case EASE_IN_OUT: return easeInOut(x, easeIn, easeOut);
    case SINE: return sinf(x * QUARTER_TURN);
    default: return x;
  }
}

// A duration of zero or less puts current on the target at once. Otherwise current is replaced by
// its eased value, so that current and output agree when the new duration takes over.
void eAnimatedValue::setDuration(float d) {
  if (d <= 0) {
    current = target;
  } else {
    current = ease(current);
    output = current;
  }
  duration = d;
}

// The duration is the time for a distance of 1, not for the whole gap: with duration 30 and dt 1,
// going from 0 to 1 takes about 30 steps and from 0 to 0.5 about 15. Overshoot is clamped to the
// target. Landing on it exactly still returns false, and the next step with a positive dt returns
// true.
bool eAnimatedValue::step(float dt) {
  if (duration <= 0) return true;
  const float d = dt / duration;
  if (current < target) {
    current += d;
    if (target < current) {
      current = target;
      output = ease(target);
      return true;
    }
  } else {
    // A value already at its target comes this way too: it is moved past by d, pulled back by the
    // test below and reported as reached.
    current -= d;
    if (target > current) {
      current = target;
      output = ease(target);
      return true;
    }
  }
  output = ease(current);
  return false;
}

// ---- eDrawProxy ----

eDrawProxy::eDrawProxy(eDrawProxyTarget* target) : m_target(target) {
  // The link runs both ways and neither side is counted, so whoever owns the pair has to keep the
  // target alive while the proxy can still be drawn.
  if (target) target->proxy = this;
  setFlags(NEVER_CULLED | DRAW_PASS_DA | DRAW_PASS_D2);
}

// The target's extent is unknown to the node, so the proxy reports itself as inside the view
// whatever the observer sees.
int eDrawProxy::cullTest(eDrawContext&) { return eObserver::VF_INSIDE; }

void eDrawProxy::innerDraw(eDrawContext& ctx) {
  // The node's transform is loaded first, so the target draws in the proxy's own space.
  ctx.loadTransform();
  if (m_target) m_target->draw(ctx);
}

// ---- eUIItemBase ----

eUIItemBase::eUIItemBase() = default;

eUIItemBase::~eUIItemBase() = default;

// Builds the root at its resting place and fills both icon pools up front, so that a launch later
// only has to find an idle entry. Properties must be set before this call: the names, the pool
// size and the counter types that registerItem copies are read here.
void eUIItemBase::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eUIManager& manager = theUIManager();
  eGroup* group = manager.getPlayerUIGroup(actor, m_useCommonGroup);
  m_root = new eTransform("eUIItemBase", nullptr);
  m_root->setPosition(m_screenPos);
  m_root->setScale(m_scale);
  m_root->invalidateBound();
  // The group is null while the manager has no groups; the item then has a root but is not part of
  // the scene.
  if (group) group->attachChild(m_root.get(), -1);
  manager.registerItem(this);
  for (int j = 0; j < SLOTS; ++j) {
    // Icons go into the player's own group even when the item itself sits in the common one.
    eGroup* playerGroup = manager.getPlayerUIGroup(actor, false);
    for (int i = 0; i < m_maxNumOnScreenPowerups; ++i) {
      eRefPtr<eOnScreenPowerup> icon(new eOnScreenPowerup);
      if (!m_dummyPowerUp) {
        if (m_onScreenPowerUpName[j].isEmpty()) {
          eLogf_SetLocation("uiItemBase", __LINE__);
          eLogf_Error("onScreenPowerUpName%d property not set.", j);
        }
        eRefPtr<eNode> node =
            eResourceStorage::instance().getObject<eNode>(m_onScreenPowerUpName[j], &loadIconActor);
        if (node) {
          if (playerGroup) playerGroup->attachChild(node.get(), -1);
          if (node->isKindOf<eTransform>()) {
            // A quaternion holds the sine and cosine of half the angle, so 45 degrees here turns
            // the icon by 90.
            const float h = sinf(float(M_PI) / 4);
            static_cast<eTransform*>(node.get())->setRotation(eQuat{h, 0, 0, cosf(float(M_PI) / 4)});
          }
          node->invalidateBound();
          // Icons are overlay decoration and must not take part in collision queries.
          turnCollisionOff(node.get(), false, true);
        }
        icon->icon = node;
      }
      m_onScreenPowerups[j].append(icon);
    }
  }
  // The amount to take off in each update to get from the peak back to m_scale; the defaults give
  // (2 - 1) / 10 = 0.1. Zero frames would divide by zero, hence the test.
  m_shrinkStep = m_numFramesShrink ? (m_maxGrowScl - m_scale) / float(m_numFramesShrink) : 0;
}

void eUIItemBase::end() {
  // The manager holds a plain entry for the item and ticks it, so the entry goes before the nodes
  // do.
  theUIManager().unregisterItem(this);
  Gadget::end();
  for (eArray<eRefPtr<eOnScreenPowerup>>& icons : m_onScreenPowerups) {
    // The icon nodes hang in the player's group and not under the root, so each has to be detached
    // by itself.
    for (const eRefPtr<eOnScreenPowerup>& icon : icons)
      if (icon->icon) icon->icon->detach();
    icons.clear();
  }
  // isActive tests this pointer, so from here on the item counts as inactive.
  m_root = nullptr;
}

void eUIItemBase::setRootPosition(const ePoint3& p) {
  if (!m_root) return;
  m_root->setPosition(p);
  m_root->invalidateBound();
}

// Only one axis is replaced, which makes the slide a straight line: (100, 100) with HIDE_TOP
// becomes (100, -200). An unknown direction is treated as the bottom.
ePoint3 eUIItemBase::computeHiddenPosition(const ePoint3& p) const {
  ePoint3 h = p;
  switch (m_hideDirection) {
    case HIDE_LEFT: h.x = HIDDEN_LEFT_X; break;
    case HIDE_RIGHT: h.x = HIDDEN_RIGHT_X; break;
    case HIDE_TOP: h.y = HIDDEN_TOP_Y; break;
    default: h.y = HIDDEN_BOTTOM_Y; break;
  }
  return h;
}

// Asks for the item to be on screen; tick does the moving. A hidden item starts a full slide, one
// sliding out turns round with the time it has left, one at rest gets its full stay again, and one
// sliding in is left alone. A permanently visible item skips the slide and is put in place at
// once.
void eUIItemBase::show() {
  if (m_permanentlyVisible) {
    // FOREVER is so large that subtracting a frame's time does not change the float, so the stay
    // does not run out.
    m_timer = FOREVER;
    m_state = SHOWN;
    if (m_root) m_root->setFlags(eNode::ENABLED);
    setRootPosition(m_screenPos);
    return;
  }
  switch (m_state) {
    case HIDDEN:
      m_state = SLIDING_IN;
      m_timer = m_showTime;
      break;
    case SLIDING_OUT: m_state = SLIDING_IN; break;
    case SHOWN: m_timer = onScreenTime(); break;
    default: break;
  }
}

void eUIItemBase::hide() {
  // A permanently visible item has no slide out: the HIDDEN state makes the next tick disable the
  // root, and it also stops update from calling show again.
  if (m_permanentlyVisible) {
    m_state = HIDDEN;
    m_timer = 0;
    return;
  }
  if (m_state == SHOWN) {
    m_state = SLIDING_OUT;
    m_timer = m_showTime;
  } else if (m_state == SLIDING_IN) {
    m_state = SLIDING_OUT;
  }
}

// Skips the slide: the root jumps to its hidden position now, and the next tick clears its ENABLED
// flag.
void eUIItemBase::forceHide() {
  printf("%s eUIItemBase::forceHide() \n", owner() ? owner()->name().c_str() : "");
  setRootPosition(computeHiddenPosition(m_screenPos));
  m_state = HIDDEN;
}

// The base item ignores the numbers and merely comes on screen; items that display a value
// override this.
void eUIItemBase::onCountChanged(float, float, int) { show(); }

// Advances the icons, then the slide by dt. The timer counts down through each phase, and the
// states follow one another as SLIDING_IN, SHOWN, SLIDING_OUT, HIDDEN. Counters and the pulse
// belong to update.
void eUIItemBase::tick(float dt) {
  updateOnScreenPowerups();
  if (!m_root) return;
  if (m_state == HIDDEN) {
    // Reached on the tick after a slide out ends, so the last position is set before the root is
    // disabled.
    m_root->clearFlags(eNode::ENABLED);
    return;
  }
  m_timer -= dt;
  if (m_state == SLIDING_IN) {
    m_root->setFlags(eNode::ENABLED);
    // The fraction b of the slide still to go falls from 1 to 0, and a show time of zero ends the
    // slide immediately.
    float b = m_showTime > 0 ? m_timer / m_showTime : 0;
    if (b <= 0) {
      m_state = SHOWN;
      m_timer = onScreenTime();
      b = 0;
    }
    // The weight c of the resting place rises from 0 to 1 and slows down near the end. Halfway, b
    // = 0.5 gives c = 0.71, so an item resting at y 100 and hidden at -200 stands at about 12.
    const float c = cosf(b * QUARTER_TURN);
    setRootPosition(m_screenPos * c + computeHiddenPosition(m_screenPos) * (1 - c));
    return;
  }
  if (m_state == SHOWN) {
    if (m_timer >= 0) return;
    // Falls through with a full timer, so this tick makes the first step of the slide out with c =
    // 1 and the item does not jump.
    m_state = SLIDING_OUT;
    m_timer = m_showTime;
  }
  float b = m_showTime > 0 ? m_timer / m_showTime : 0;
  if (b <= 0) {
    m_state = HIDDEN;
    b = 0;
  }
  // Mirrors the slide in: 1 - b grows from 0 to 1, so the item leaves slowly and speeds up toward
  // the edge.
  const float c = cosf((1 - b) * QUARTER_TURN);
  setRootPosition(m_screenPos * c + computeHiddenPosition(m_screenPos) * (1 - c));
}

void eUIItemBase::updateOnScreenPowerups() {
  for (eArray<eRefPtr<eOnScreenPowerup>>& icons : m_onScreenPowerups) {
    for (int i = 0; i < icons.count() && i < m_maxNumOnScreenPowerups; ++i) {
      eOnScreenPowerup& p = *icons[i];
      if (!p.flying) continue;
      // A real icon waits while its node is absent or not SHOWN; a dummy needs no node and arrives
      // on its first pass.
      if (!m_dummyPowerUp && !(p.icon && p.icon->hasFlags(eNode::SHOWN))) continue;
      bool arrived = true;
      if (!m_dummyPowerUp) {
        // The sine makes the icon fast at the start and slow on arrival. With 40 frames, frame 20
        // gives 0.71 and frame 40 gives 1, which counts as arrived. The flight is counted in
        // calls, not in elapsed time.
        const float e = m_framesToFly > 0 ? sinf(float(p.frame) / float(m_framesToFly) * QUARTER_TURN) : 1.0f;
        ++p.frame;
        if (p.icon->isKindOf<eTransform>()) {
          eTransform* node = static_cast<eTransform*>(p.icon.get());
          node->setPosition(p.start * (1 - e) + m_screenPos * e);
          // Grows from startScale to full size: with a start of 0.1, e = 0.71 gives about 0.74.
          node->setScale(e + (1 - e) * p.startScale);
          node->invalidateBound();
        }
        arrived = e >= 1;
      }
      if (!arrived) continue;
      // An arrival restarts the pulse even if one is running. The step is worked out from the
      // root's present scale, so the peak stays at m_maxGrowScl: from 1 to 2 in 3 frames is 0.33 a
      // frame, and from 1.67 it is 0.11.
      m_growFramesLeft = m_numFramesGrow;
      m_growing = true;
      m_shrinking = false;
      m_shrinkFramesLeft = 0;
      const float rootScale = m_root ? m_root->world().scale : m_scale;
      m_growStep = m_numFramesGrow ? (m_maxGrowScl - rootScale) / float(m_numFramesGrow) : 0;
      // Makes the entry available to the next launch.
      p.flying = false;
      if (p.icon) p.icon->clearFlags(ENABLED_FLAGS);
    }
  }
}

// Starts the first idle icon of the matching slot at the point where the pickup appears on screen.
// If all icons of the slot are in flight, or the pool is empty, nothing is launched; the counter
// is the manager's business and is not affected.
void eUIItemBase::launchOnScreenPowerUp(const eSRP& worldSRP, int type) {
  float x = 0;
  float y = 0;
  projectWorldPointToScreen(worldSRP.pos, SCREEN_MARGIN, &x, &y);
  const float width = float(getViewportWidth());
  const float height = float(getViewportHeight());
  // Turns viewport pixels into overlay units: y = 360 in a viewport 720 high becomes 224 of 448. A
  // viewport without size gives 0 instead of a division by zero.
  const ePoint3 start{width > 0 ? x / width * virtualScreenWidthUnits : 0, height > 0 ? y / height * OVERLAY_HEIGHT : 0,
                      0};
  // A type that matches neither slot uses slot 0.
  const int slot = m_powerupType[0] == type ? 0 : m_powerupType[1] == type ? 1 : 0;
  eArray<eRefPtr<eOnScreenPowerup>>& icons = m_onScreenPowerups[slot];
  for (int i = 0; i < icons.count() && i < m_maxNumOnScreenPowerups; ++i) {
    eOnScreenPowerup& p = *icons[i];
    if (p.flying) continue;
    p.start = start;
    p.startScale = LAUNCH_SCALE;
    p.flying = true;
    p.frame = 0;
    if (p.icon) p.icon->setFlags(eNode::ENABLED);
    return;
  }
}

// Has no pickup to start from, so the icon flies from the projection of the world's origin.
void eUIItemBase::showOnScreenPowerUp() {
  eSRP origin = eSRP::identity();
  launchOnScreenPowerUp(origin, m_powerupType[0]);
}

void eUIItemBase::update(eAnimate*) {
  // Repeating show keeps a permanently visible item at m_screenPos even after scripts change it,
  // unless it has been hidden.
  if (m_permanentlyVisible && m_state != HIDDEN) show();
  for (int i = 0; i < SLOTS; ++i) {
    if (m_powerupType[i] < 0) continue;
    // The event is sent only when the counter changes to zero; a refill clears the flag and arms
    // it again. As the flag starts out false, a counter that is zero at the first update sends the
    // event too.
    const bool empty = theUIManager().getCountFor(m_powerupType[i], owner()) == 0;
    if (empty == m_finished[i]) continue;
    m_finished[i] = empty;
    if (empty && owner()) sendMsgByName(owner(), FINISHED_EVENTS[i]);
  }
  if (m_root && m_growing) {
    // The pulse is counted in updates: m_numFramesGrow steps up, then m_numFramesShrink steps
    // down. With the defaults the scale goes from 1 to 2 in 3 updates and back in 10.
    m_root->setScale(m_root->world().scale + m_growStep);
    m_root->invalidateBound();
    if (--m_growFramesLeft < 1) {
      m_growing = false;
      m_shrinking = true;
      // The arrival set the frames left to 0, so this comes to the full m_numFramesShrink.
      m_shrinkFramesLeft = std::min(m_numFramesShrink, m_numFramesShrink - m_shrinkFramesLeft);
    }
  } else if (m_root && m_shrinking) {
    m_root->setScale(m_root->world().scale - m_shrinkStep);
    m_root->invalidateBound();
    if (--m_shrinkFramesLeft < 1) m_shrinking = false;
  }
  // A layout aid: a stick pushed beyond TUNING_STICK moves the root by one unit per update, with y
  // growing downward, and the position is printed so it can be copied into the properties.
  if (m_positionTuning && m_root) {
    ePoint3 p = m_root->world().pos;
    const ePoint3 before = p;
    if (getPadLeftX() > TUNING_STICK) p.x += 1;
    if (getPadLeftX() < -TUNING_STICK) p.x -= 1;
    if (getPadLeftY() > TUNING_STICK) p.y -= 1;
    if (getPadLeftY() < -TUNING_STICK) p.y += 1;
    if (!(p == before)) {
      setRootPosition(p);
      printf("New root position: %g,%g,%g,\n", p.x, p.y, p.z);
    }
    show();
  }
}

// Chooses the hiding edge, puts the icons away, drops any pulse and brings the item on screen. The
// pools and the root are kept from begin.
void eUIItemBase::restart() {
  if (m_hideDirectionProp != -1) {
    m_hideDirection = m_hideDirectionProp;
  } else {
    const float w = virtualScreenWidthUnits;
    const float h = OVERLAY_HEIGHT;
    const float left = m_screenPos.x;
    const float right = w - m_screenPos.x;
    const float top = m_screenPos.y;
    const float bottom = h - m_screenPos.y;
    // Picks the nearest edge, with strict comparisons so that a tie for nearest ends at HIDE_TOP.
    // At (30, 224) the left edge is 30 away and wins; at (100, 100) left and top are both 100, so
    // left does not win.
    if (left < right && left < top && left < bottom)
      m_hideDirection = HIDE_LEFT;
    else if (right < left && right < top && right < bottom)
      m_hideDirection = HIDE_RIGHT;
    else if (bottom < left && bottom < right && bottom < top)
      m_hideDirection = HIDE_BOTTOM;
    else
      m_hideDirection = HIDE_TOP;
  }
  for (eArray<eRefPtr<eOnScreenPowerup>>& icons : m_onScreenPowerups)
    for (const eRefPtr<eOnScreenPowerup>& icon : icons) {
      icon->flying = false;
      icon->start = ePoint3{0, 0, 0};
      if (icon->icon) icon->icon->clearFlags(ENABLED_FLAGS);
    }
  if (m_root) {
    m_root->setScale(m_scale);
    m_root->invalidateBound();
  }
  m_growFramesLeft = m_shrinkFramesLeft = 0;
  m_growing = m_shrinking = false;
  show();
}

// Can be called again after a change of file or size: the old pane is detached first, and an empty
// name leaves the item without one. The pane is attached only if the root exists, so call it after
// begin.
void eUIItemBase::loadFrontPane() {
  if (m_frontPane) m_frontPane->detach();
  m_frontPane = nullptr;
  if (m_frontPaneFileName.isEmpty()) return;
  eRefPtr<eTriMesh> pane =
      createCenteredIconFromFile(eString(PANE_FOLDER) + m_frontPaneFileName, m_frontPaneSize[0], m_frontPaneSize[1]);
  m_frontPane = pane.get();
  if (m_root && pane) m_root->attachChild(pane.get(), -1);
}

void eUIItemBase::initUIMesh(eTriMesh* mesh, eMaterial* material, bool noLighting, eModifier* modifier,
                             const eString& name) {
  mesh->setALBox(nullptr);
  mesh->setName(name);
  mesh->invalidateBoxBound();
  mesh->setFlags(eNode::SHOWN | eNode::ENABLED);
  // Overlay meshes take part in no collision query and in no physics conversion.
  mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  mesh->setModifier(modifier);
  mesh->setNoLighting(noLighting);
  // The flag is set on the material itself, so other meshes that share the material become
  // two-sided as well.
  if (material) material->setFlags(material->flags() | eMaterial::TWO_SIDED);
  mesh->setMaterial(material);
}

int eUIItemBase::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Script properties are written by offset into the object, so each type here must match its
    // member. The defaults repeat the member initialisers in the header and have to be changed
    // together with them.
    e->enumFloatProp("screenPos.x", offsetof(eUIItemBase, m_screenPos) + offsetof(ePoint3, x), 100);
    e->enumFloatProp("screenPos.y", offsetof(eUIItemBase, m_screenPos) + offsetof(ePoint3, y), 100);
    e->enumFloatProp("screenPos.z", offsetof(eUIItemBase, m_screenPos) + offsetof(ePoint3, z), 0);
    e->enumFloatProp("timeOnScreen", offsetof(eUIItemBase, m_timeOnScreen), 120);
    e->enumFloatProp("showTime", offsetof(eUIItemBase, m_showTime), 20);
    e->enumFloatProp("scale", offsetof(eUIItemBase, m_scale), 1);
    e->enumFloatProp("maxGrowScl", offsetof(eUIItemBase, m_maxGrowScl), 2);
    e->enumIntProp("numFramesGrow", offsetof(eUIItemBase, m_numFramesGrow), 3);
    e->enumIntProp("numFramesShrink", offsetof(eUIItemBase, m_numFramesShrink), 10);
    e->enumIntProp("framesToFly", offsetof(eUIItemBase, m_framesToFly), 40);
    e->enumFloatProp("powerupRadius", offsetof(eUIItemBase, m_powerupRadius), 150);
    e->enumIntProp("hideDirectionProp", offsetof(eUIItemBase, m_hideDirectionProp), -1);
    e->enumBoolProp("permanentlyVisible", offsetof(eUIItemBase, m_permanentlyVisible), false);
    e->enumBoolProp("positionTuning", offsetof(eUIItemBase, m_positionTuning), false);
    e->enumBoolProp("showOnDemand", offsetof(eUIItemBase, m_showOnDemand), true);
    e->enumIntProp("maxNumOnScreenPowerups", offsetof(eUIItemBase, m_maxNumOnScreenPowerups), 0);
    e->enumBoolProp("dummyPowerUp", offsetof(eUIItemBase, m_dummyPowerUp), false);
    e->enumStringProp("frontPaneFileName", offsetof(eUIItemBase, m_frontPaneFileName), "");
    e->enumFloatProp("frontPaneSize.x", offsetof(eUIItemBase, m_frontPaneSize), 128);
    e->enumFloatProp("frontPaneSize.y", offsetof(eUIItemBase, m_frontPaneSize) + sizeof(float), 128);
    e->enumStringProp("onScreenPowerUpName0", offsetof(eUIItemBase, m_onScreenPowerUpName), "");
    // The second array element lies one element size further on; the same holds for powerupType1
    // and frontPaneSize.y.
    e->enumStringProp("onScreenPowerUpName1", offsetof(eUIItemBase, m_onScreenPowerUpName) + sizeof(eString), "");
    e->enumIntProp("powerupType0", offsetof(eUIItemBase, m_powerupType), -1);
    e->enumIntProp("powerupType1", offsetof(eUIItemBase, m_powerupType) + sizeof(int32_t), -1);
#pragma GCC diagnostic pop
    e->enumSimpleProc("show", &nativeShow, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("hide", &nativeHide, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("forceHide", &nativeForceHide, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("showOnScreenPowerUp", &nativeShowOnScreenPowerUp, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("setScl", &nativeSetScl, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setAlpha", &nativeSetAlpha, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumStackProc("setScreenPos", &nativeSetScreenPos, type, nativeSignature(TYPE_VOID, TYPE_FLOAT, TYPE_FLOAT));
    e->enumIntConst("HIDE_LEFT", HIDE_LEFT);
    e->enumIntConst("HIDE_RIGHT", HIDE_RIGHT);
    e->enumIntConst("HIDE_TOP", HIDE_TOP);
    e->enumIntConst("HIDE_BOTTOM", HIDE_BOTTOM);
    for (const char* event : FINISHED_EVENTS) e->enumEvent(event, nullptr);
    return defaultClassHandler(object, msg);
  }
  // The handler is static and can get a null or foreign object, so the type is tested before the
  // cast that self makes.
  if (object && object->isKindOf<eUIItemBase>()) {
    if (msg->is("show")) return self(object)->show(), 1;
    if (msg->is("hide")) return self(object)->hide(), 1;
  }
  return defaultClassHandler(object, msg);
}
