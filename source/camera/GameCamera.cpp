/*
 * Blends a small ring of views into one eye, look point, roll and field of view, and writes the
 * result to this observer. A view is driven either by a controller or by a scene camera; a cut
 * replaces the whole ring, while a blend adds a view on top whose weight grows with the camera's
 * own clock. Controller changes and zone hints arrive between frames, and a requested controller
 * waits as pending until the next operation applies it. The frame applies it, samples the stick,
 * runs the sub-steps and adds shake last. Controllers, targets and deflectors are held as plain
 * pointers, so their owners must have them forgotten before they die.
 */
#include "camera/GameCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "camera/CameraCtrl2.h"
#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CameraCtrl.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/ScriptOptions.h"

E_IMPLEMENT_TABLE_CLASS(eGameCamera, eGameCamera, &eGameCamera::classHandler)

namespace {
constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float YAW_STICK_GAIN = 0.001f;
constexpr float YAW_STICK_DAMPING = 0.055f;
constexpr float YAW_DECAY = 0.95f;
constexpr float YAW_HALF_STEP_ABOVE = 1.01f;
constexpr float YAW_INPUT_GAIN = 38;
constexpr float YAW_INPUT_DAMPING = 0.4f;
constexpr float ALT_PITCH_GAIN = 3;
// Oldest to newest, adding up to 1. A stick pushed from rest to a constant value therefore reads
// 0.4, 0.7, 0.9 and then 1.0 of it over four samples.
constexpr float SAMPLE_WEIGHTS[4] = {0.1f, 0.2f, 0.3f, 0.4f};
constexpr float SPRING_STIFFNESS = 0.5f;
constexpr float SPRING_DAMPING = 0.45f;
constexpr int DEBUG_SERIALIZE_OBSERVER_ONLY = 3;

// What getCameraCtrl answers while the game camera steers itself: a controller that moves nothing.
class HeldCameraCtrl : public eCameraCtrl {
 public:
  void update(eObserver*, float, float) override {}
};
HeldCameraCtrl& heldCameraCtrl() {
  static HeldCameraCtrl* s_ctrl = [] {
    auto* c = new HeldCameraCtrl;
    // The static keeps a reference of its own, so holders that take and release theirs can't bring
    // the count to zero.
    c->ref();
    return c;
  }();
  return *s_ctrl;
}

// The camera debug view, one for the program.
struct SavedView {
  ePoint3 position{0, 0, 0};
  ePoint3 look{0, 1, 0};
  ePoint3 up{0, 0, 1};
  ePoint3 right{1, 0, 0};
};
// While a debug section is open the camera carries gameView, so game code works from where the
// game left it; outside, it carries debugView, the free-flown one. depth counts open sections, and
// savedOnce tells whether gameView has been filled by a finished section.
struct CameraDebug {
  int depth = 0;
  bool savedOnce = false;
  SavedView gameView;
  SavedView debugView;
} s_debug;

SavedView takeView(const eObserver* o) { return SavedView{o->local().pos, o->look(), o->up(), o->right()}; }
void putView(eObserver* o, const SavedView& v) {
  o->setPosition(v.position);
  o->setViewVectors(v.look, v.up, v.right);
}

float deadZone(float v) { return applyDeadZone(v, eGameCamera::STICK_DEAD_ZONE); }

eRefPtr<eRefCounter> loadShakeArchive(const eString& name) {
  eObject* loaded = loadArchive(Archive::Source::file(name.c_str()), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  if (loaded && loaded->isKindOf<eRefCounter>()) return eRefPtr<eRefCounter>(static_cast<eRefCounter*>(loaded));
  // An object that isn't reference counted can't be handed to the shared storage, so it is
  // destroyed here and the caller gets null, as it does when loading fails.
  delete loaded;
  return eRefPtr<eRefCounter>();
}

eRefCounter* refValue(eMsg* msg) { return msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr; }

// The search mode a cut or blend message names; -1 when it is none of the family.
int searchModeOf(const eMsg* msg, const char* family) {
  const eString& name = msg->name();
  const int n = int(strlen(family));
  if (strncmp(name.c_str(), family, size_t(n)) != 0) return -1;
  // For the family "cut_to_camera", the message "cut_to_camera_fwd_search" leaves "_fwd_search"
  // and gives SEARCH_FWD, the bare name leaves nothing and gives SEARCH_NONE, and an unknown tail
  // gives -1, so the message goes on to the other handlers.
  const char* tail = name.c_str() + n;
  if (!*tail) return eGameCamera::SEARCH_NONE;
  if (strcmp(tail, "_bidir_search") == 0) return eGameCamera::SEARCH_BIDIR;
  if (strcmp(tail, "_fwd_search") == 0) return eGameCamera::SEARCH_FWD;
  if (strcmp(tail, "_bkw_search") == 0) return eGameCamera::SEARCH_BKW;
  return -1;
}

// Runs the camera's operation inside a camera debug section.
struct DebugSection {
  // Opening and closing through a scope object means that the early returns in the functions using
  // it still put the debug view back.
  explicit DebugSection(eGameCamera* c) : camera(c) { camera->beginCameraDebug(); }
  ~DebugSection() { camera->endCameraDebug(); }
  eGameCamera* camera;
};
}  // namespace

eGameCamera::eGameCamera() : eGameCamera(eString("Observer")) {}

eGameCamera::eGameCamera(const eString& name) {
  setName(name);
  ++s_liveGameCameras;
  loadShakeResource();
  resetShake();
}

eGameCamera::~eGameCamera() { --s_liveGameCameras; }

void eGameCamera::loadShakeResource() {
  eRefPtr<eRefCounter> root = eResourceStorage::instance().getShared(SHAKE_RESOURCE, &loadShakeArchive);
  eNode* dummy = nullptr;
  if (root && root->isKindOf<eNode>()) {
    eNode* node = static_cast<eNode*>(root.get());
    dummy = node->name().equals(SHAKE_DUMMY) ? node
            : node->isKindOf<eGroup>()      ? static_cast<eGroup*>(node)->findByName(SHAKE_DUMMY)
                                            : nullptr;
  }
  // The three checks rely on eFatal not returning, as the lines after them use the pointer they
  // test. Beyond them, the position controller itself may still be null; applyShake tests for
  // that.
  if (!dummy) eFatal("%s: dummy '%s' not found.", SHAKE_RESOURCE, SHAKE_DUMMY);
  if (!dummy->isKindOf<eTransform>()) eFatal("%s: dummy '%s' must be eTransform.", SHAKE_RESOURCE, SHAKE_DUMMY);
  eSRPCtrl* ctrl = static_cast<eTransform*>(dummy)->getCtrl();
  if (!ctrl || !ctrl->isKindOf<eSRPCombineCtrl>())
    eFatal("%s: xform of dummy '%s' hasn't eSRPCombineCtrl.", SHAKE_RESOURCE, SHAKE_DUMMY);
  m_shakeOffsetCtrl = static_cast<eSRPCombineCtrl*>(ctrl)->positionCtrl;
}

// ---- camera debug view ----

bool eGameCamera::isCameraDebugOn() { return isKeyToggled(DEBUG_KEY); }
int eGameCamera::debugDepth() { return s_debug.depth; }

void eGameCamera::setCameraDebug(bool on) {
  setKeyPressCount(DEBUG_KEY, on ? 1 : 0);
  setMouseExclusive(!on);
}

void eGameCamera::beginCameraDebug() {
  const bool on = isCameraDebugOn();
  // Asked at every section: a level's camera takes the mouse back from whatever shared it before (the front end).
  setMouseExclusive(!on);
  if (!on) return;
  if (++s_debug.depth > 1) printf("WARNING: eGameCamera::beginCameraDebug(): ( _debugDepth > 1 )\n");
  // Before the first section has ended there is no stored game view, so the camera's present
  // placement stands in for it.
  if (!s_debug.savedOnce) s_debug.gameView = takeView(this);
  s_debug.debugView = takeView(this);
  putView(this, s_debug.gameView);
}

void eGameCamera::endCameraDebug() {
  // The depth test covers a view switched on between begin and end: that begin opened nothing, so
  // there is nothing to restore.
  if (!isCameraDebugOn() || s_debug.depth <= 0) return;
  s_debug.gameView = takeView(this);
  putView(this, s_debug.debugView);
  eSRP world = m_world;
  world.pos = s_debug.debugView.position;
  setWorldSRP(world);
  --s_debug.depth;
  s_debug.savedOnce = true;
  lookAlong(s_debug.debugView.look);
}

// The held controller leaves the placement alone, so an observer update that goes through it
// doesn't disturb what blendUpdate wrote. Code that needs a scene camera's real controller calls
// eObserver::getCameraCtrl() explicitly to get past this override.
eCameraCtrl* eGameCamera::getCameraCtrl() const { return isCameraDebugOn() ? nullptr : &heldCameraCtrl(); }

// ---- views ----

void eGameCamera::pushView(eCameraCtrl2* controller, eCameraCtrl* cameraCtrl, eCameraViewTarget* target,
                           eCamera* camera, float startTime, float duration) {
  CameraView v;
  v.controller = controller;
  v.cameraCtrl = cameraCtrl;
  v.target = target;
  v.camera = camera;
  v.startTime = startTime;
  v.duration = duration;
  // A blend starts at weight 0 on top of the ring, and a full ring gives up its oldest view first.
  // With no duration the new view becomes the bottom and sole one, which is what makes a cut.
  if (duration > 0) {
    if (m_viewCount == MAX_VIEWS) dropBottomViews(1);
    v.weight = 0;
    viewAt(m_viewCount) = v;
    ++m_viewCount;
    return;
  }
  v.weight = 1;
  m_firstView = 0;
  m_viewCount = 1;
  m_views[0] = v;
}

// View newBottom becomes the bottom one, and no entry is moved. In a ring of 4 slots with the
// bottom in slot 3, dropping 2 views gives (3 + 2) % 4 = slot 1. newBottom must not exceed the
// view count.
void eGameCamera::dropBottomViews(int newBottom) {
  m_firstView = uint8_t((m_firstView + newBottom) % MAX_VIEWS);
  m_viewCount -= newBottom;
}

bool eGameCamera::anyViewHasTarget(eCameraViewTarget* target) const {
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).target == target) return true;
  return false;
}

void eGameCamera::setController(eCameraCtrl2* controller, bool switchNow, bool force) {
  // The request is compared with the controller that will be in charge, pending before current. An
  // unforced repeat changes nothing, its switchNow included.
  eCameraCtrl2* against = m_pendingCtrl ? m_pendingCtrl : m_currentCtrl;
  if (!force && controller == against) return;
  m_pendingCtrl = controller;
  m_switchNow = switchNow;
}

void eGameCamera::applyPendingController() {
  if (!m_pendingCtrl) return;
  m_currentCtrl = m_pendingCtrl;
  m_pendingCtrl = nullptr;
  // The new controller must know its zone before it is reset or blended in below, since both may
  // place it.
  applyActiveHint();
  eCameraViewTarget* previous = m_currentTarget;
  m_currentTarget = m_currentCtrl->getTarget();
  bool blend = false;
  // Blending needs a view to blend from, a clock that has moved since reset, a previous target and
  // the consent of either target. Otherwise the controller starts from a fresh view.
  if (m_switchNow && m_viewCount > 0 && m_clock > 0 && previous &&
      ((m_currentTarget && m_currentTarget->canBlendOnChange()) || previous->canBlendOnChange())) {
    // A target that some view still uses has live state, and resetting it would disturb that view.
    if (!anyViewHasTarget(m_currentTarget)) m_currentCtrl->resetTarget();
    blend = m_currentCtrl->prepareBlendIn();
  } else {
    m_currentCtrl->resetView();
  }
  // A scene camera on a path may stay on top through the change, so its path controller is pointed
  // at the new target.
  if (const CameraView* top = topView(); top && top->camera && top->cameraCtrl && top->cameraCtrl->isPathController())
    top->cameraCtrl->setPathTarget(m_currentTarget);
  // Without switchNow the controller becomes current but gets no view; what is on screen stays
  // until a later cut or blend back to the controller.
  if (!m_switchNow) return;
  pushView(m_currentCtrl, nullptr, m_currentTarget, nullptr, m_clock, blend ? CONTROLLER_BLEND_TIME : 0);
}

void eGameCamera::prepareCamera(eCamera* camera, int searchMode) {
  // The pending controller goes first because its target is the one that the path search below
  // starts from.
  applyPendingController();
  eCameraCtrl* ctrl = camera->eObserver::getCameraCtrl();
  if (ctrl && ctrl->isPathController()) {
    ctrl->setPathTarget(m_currentTarget);
    ctrl->startAtOptimal(this, searchMode);
  }
}

bool eGameCamera::canShowCamera(eCamera* camera) {
  applyPendingController();
  const eCameraCtrl* ctrl = camera->eObserver::getCameraCtrl();
  // A camera that runs on a path has nothing to follow without a target and is refused; other
  // cameras can be shown without one.
  return !ctrl || !ctrl->runsOnPath() || m_currentTarget;
}

void eGameCamera::blendToCamera(eCamera* camera, int searchMode) {
  if (m_isRemote) return;
  DebugSection section(this);
  if (camera) {
    // Asking again for the camera already on top is ignored, so a repeated message doesn't restart
    // its blend.
    if (const CameraView* top = topView(); top && top->camera == camera) return;
    if (!canShowCamera(camera)) return;
    prepareCamera(camera, searchMode);
    const float duration = m_currentTarget ? m_currentTarget->slaveCameraBlendTime() : DEFAULT_SLAVE_BLEND_TIME;
    // A camera that doesn't follow the game's target gets a view without one, and evaluateView
    // then derives its look point from the camera itself.
    pushView(nullptr, camera->eObserver::getCameraCtrl(), camera->followsGameTarget() ? m_currentTarget : nullptr,
             camera, m_clock, duration);
    return;
  }
  if (!m_currentCtrl) return;
  if (!anyViewHasTarget(m_currentTarget)) m_currentCtrl->resetTarget();
  // A controller that still drives a view has been updated all along and can go on from where it
  // is. One without a view has to prepare its placement first.
  bool used = false;
  for (int i = 0; i < m_viewCount; ++i) used = used || (!view(i).camera && view(i).controller == m_currentCtrl);
  if (!used) m_currentCtrl->prepareBlendIn();
  pushView(m_currentCtrl, nullptr, m_currentTarget, nullptr, m_clock, CONTROLLER_BLEND_TIME);
}

void eGameCamera::cutToCamera(eCamera* camera, int searchMode) {
  if (m_isRemote) return;
  DebugSection section(this);
  // Done before the camera is checked, so smoothing starts anew from here and doesn't carry old
  // motion across the cut.
  if (m_currentTarget) m_currentTarget->resetFilterHistory();
  if (camera) {
    if (!canShowCamera(camera)) return;
    prepareCamera(camera, searchMode);
    pushView(nullptr, camera->eObserver::getCameraCtrl(), camera->followsGameTarget() ? m_currentTarget : nullptr,
             camera, m_clock, 0);
    if (m_currentCtrl) m_currentCtrl->onCutToCamera(camera);
    return;
  }
  if (!m_currentCtrl) return;
  m_currentCtrl->resetView();
  pushView(m_currentCtrl, nullptr, m_currentTarget, nullptr, m_clock, 0);
}

void eGameCamera::cutBackOnQuickLoad() {
  if (m_currentCtrl) cutToCamera(nullptr, SEARCH_NONE);
}

// ---- hints ----

void eGameCamera::applyActiveHint() {
  if (!m_currentCtrl) return;
  if (m_hints.isEmpty()) {
    m_currentCtrl->setHint(nullptr, nullptr);
    return;
  }
  // The hint entered last is the one in force. With zones A and then B entered, leaving A keeps B
  // active, while leaving B brings A back.
  const Hint& top = m_hints[m_hints.count() - 1];
  m_currentCtrl->setHint(top.packet.get(), top.sender ? top.sender->getParentTransform() : nullptr);
  // Until the first sub-step after a reset, the view is placed again for the hint, so a level that
  // starts inside a zone begins with the zone's view.
  if (m_justReset) m_currentCtrl->resetView();
}

void eGameCamera::enterHint(eRefCounter* packet, eNode* sender) {
  DebugSection section(this);
  m_hints.append(Hint{eRefPtr<eRefCounter>(packet), eRefPtr<eNode>(sender)});
  applyActiveHint();
}

void eGameCamera::leaveHint(eNode* sender) {
  DebugSection section(this);
  for (int i = 0; i < m_hints.count(); ++i)
    if (m_hints[i].sender.get() == sender) {
      m_hints.removeOrdered(i);
      applyActiveHint();
      return;
    }
  // A sender that isn't in the list means the entries no longer match the zones, so all are
  // dropped and the controller goes back to having no hint.
  if (!m_hints.isEmpty()) {
    printf("[MC%i]::leaveHint(): Unable to pop. clearing everyting.\n", m_padIndex);
    m_hints.clear();
  }
  applyActiveHint();
}

void eGameCamera::disableHintZone() {
  if (m_hints.isEmpty()) return;
  // The counted copy keeps the sender alive after leaveHint removes the list entry that held it,
  // as the message below still needs it.
  eRefPtr<eNode> sender = m_hints[m_hints.count() - 1].sender;
  leaveHint(sender.get());
  if (sender) sendMsgByName(sender.get(), "disable");
}

// ---- lists that others keep here ----

void eGameCamera::addDeflector(Gadget* deflector) {
  // A deflector is kept once and without a reference, so it has to be removed before it is
  // destroyed. Second targets, by contrast, are counted.
  for (int i = 0; i < m_deflectors.count(); ++i)
    if (m_deflectors[i] == deflector) return;
  m_deflectors.append(deflector);
}

void eGameCamera::removeDeflector(Gadget* deflector) {
  for (int i = m_deflectors.count() - 1; i >= 0; --i)
    if (m_deflectors[i] == deflector) m_deflectors.removeOrdered(i);
}

void eGameCamera::set2ndTarget(eRefCounter* target) {
  if (!target) return;
  for (int i = 0; i < m_secondTargets.count(); ++i)
    if (m_secondTargets[i].get() == target) return;
  m_secondTargets.append(eRefPtr<eRefCounter>(target));
}

void eGameCamera::removeSecondTarget(eRefCounter* target) {
  for (int i = m_secondTargets.count() - 1; i >= 0; --i)
    if (m_secondTargets[i].get() == target) m_secondTargets.removeOrdered(i);
}

void eGameCamera::forgetController(eCameraCtrl2* controller) {
  if (m_pendingCtrl == controller) m_pendingCtrl = nullptr;
  if (m_currentCtrl == controller) {
    m_currentCtrl = nullptr;
    m_currentTarget = nullptr;
  }
  // The remaining views are packed from slot 0 in their old order, and the new bottom counts in
  // full since nothing lies beneath it. Scene camera views aimed at the controller's target keep
  // that pointer; forgetTarget clears it.
  int kept = 0;
  CameraView views[MAX_VIEWS];
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).controller != controller) views[kept++] = view(i);
  m_firstView = 0;
  m_viewCount = kept;
  for (int i = 0; i < kept; ++i) m_views[i] = views[i];
  if (m_viewCount > 0) m_views[0].weight = 1;
}

void eGameCamera::forgetTarget(eCameraViewTarget* target) {
  if (m_currentTarget == target) m_currentTarget = nullptr;
  for (int i = 0; i < m_viewCount; ++i)
    if (viewAt(i).target == target) viewAt(i).target = nullptr;
}

void eGameCamera::forgetHintSender(eNode* sender) {
  for (int i = m_hints.count() - 1; i >= 0; --i)
    if (m_hints[i].sender.get() == sender) m_hints.removeOrdered(i);
}

void eGameCamera::setLookAtTarget() { printf("eGameCamera::setLookAtTarget(): deprecated.\n"); }

// ---- shake and camera stick ----

void eGameCamera::resetShake() {
  for (int i = 0; i < SHAKE_SLOTS; ++i) {
    // Twice the length lies past the end, which marks a slot as idle for startShake and makes
    // applyShake skip it.
    m_shakeTimers[i] = 2 * m_shakeLength;
    m_shakeAmplitudes[i] = 1;
  }
  m_springDirection = ePoint3{0, 0, 0};
  m_springVelocity = 0;
  m_springOffset = 0;
}

void eGameCamera::startShake(float amplitude) {
  // Takes the first idle slot, so several shakes can overlap and add up. When the slots are all
  // busy the new shake is dropped.
  for (int i = 0; i < SHAKE_SLOTS; ++i)
    if (m_shakeTimers[i] >= m_shakeLength) {
      m_shakeTimers[i] = 0;
      m_shakeAmplitudes[i] = amplitude;
      return;
    }
}

void eGameCamera::startSpringKick(const ePoint3& direction) {
  m_springDirection = direction * SPRING_KICK;
  m_springOffset = 1;
  m_springVelocity = 0;
}

void eGameCamera::applyShake(float dt) {
  ePoint3 pos = m_local.pos;
  for (int i = 0; i < SHAKE_SLOTS; ++i) {
    if (m_shakeTimers[i] > m_shakeLength) continue;
    if (m_shakeOffsetCtrl)
      pos = pos + m_local.rot.rotateVector(m_shakeOffsetCtrl->evaluate(m_shakeTimers[i]) * m_shakeAmplitudes[i]);
    m_shakeTimers[i] += dt;
  }
  if (fabsf(m_springVelocity) > SPRING_REST || fabsf(m_springOffset) > SPRING_REST) {
    // The velocity is stepped first and the offset then uses the new velocity. After a kick with
    // dt = 1, the velocity becomes -0.5 and the offset 0.5, then -0.525 and -0.025: the camera
    // swings past its rest point and settles until both fall under SPRING_REST.
    m_springVelocity += dt * (-SPRING_STIFFNESS * m_springOffset - SPRING_DAMPING * m_springVelocity);
    m_springOffset += dt * m_springVelocity;
    pos = pos - m_local.rot.rotateVector(m_springDirection * m_springOffset);
  }
  setPosition(pos);
}

void eGameCamera::clearCameraStick() {
  m_yawVelocity = m_yawInput = m_pitchInput = m_secondInput = 0;
  for (int i = 0; i < 4; ++i) m_pitchSamples[i] = m_secondSamples[i] = 0;
  m_lookButtonHeld = false;
}

void eGameCamera::sampleCameraStick(float dt, float leftX, float leftY, float rightX, float rightY, bool lookButton) {
  m_lookButtonHeld = lookButton;
  const CameraView* top = topView();
  // The alternative mapping applies only while a controller's view is on top; a scene camera on
  // top brings back the normal one.
  const bool alternative = top && !top->camera && top->controller && top->controller->useAltStickMapping();
  for (int i = 0; i < 3; ++i) {
    m_pitchSamples[i] = m_pitchSamples[i + 1];
    m_secondSamples[i] = m_secondSamples[i + 1];
  }
  float x;
  if (!alternative) {
    m_pitchSamples[3] = -deadZone(rightY);
    m_secondSamples[3] = 0;
    x = -deadZone(rightX);
  } else {
    m_pitchSamples[3] = ALT_PITCH_GAIN * deadZone(leftY);
    m_secondSamples[3] = -deadZone(rightY);
    x = deadZone(leftX);
  }
  float& v = m_yawVelocity;
  if (x != 0) {
    // Holding x drives v towards x / 55, where gain and damping cancel, and m_yawInput below
    // towards 95 times v. A held x of 55 thus settles at v = 1 and an input of 95.
    v += dt * (YAW_STICK_GAIN * x - YAW_STICK_DAMPING * v);
  } else if (dt > YAW_HALF_STEP_ABOVE) {
    // One long step would overshoot: at dt = 2 it takes away 1.9 v and turns the motion round. Two
    // halves multiply v by 0.05 each and leave 0.0025 v with its sign kept.
    for (int half = 0; half < 2; ++half) v -= YAW_DECAY * v * dt / 2;
  } else {
    v -= YAW_DECAY * v * dt;
  }
  m_yawInput += dt * (YAW_INPUT_GAIN * v - YAW_INPUT_DAMPING * m_yawInput);
  m_pitchInput = m_secondInput = 0;
  for (int i = 0; i < 4; ++i) {
    m_pitchInput += SAMPLE_WEIGHTS[i] * m_pitchSamples[i];
    m_secondInput += SAMPLE_WEIGHTS[i] * m_secondSamples[i];
  }
}

// ---- the frame ----

void eGameCamera::evaluateView(CameraView& v, float s, bool* finished) {
  if (!v.camera) {
    if (!v.controller) return;
    v.controller->update(s);
    v.eyePoint = v.controller->getEyePoint();
    v.verticalFov = v.controller->getVerticalFov();
    v.roll = v.controller->getRoll();
    return;
  }
  // The scene camera's controller moves this game camera, not the scene camera, so the eye is read
  // back from the local position straight after.
  if (v.cameraCtrl) v.cameraCtrl->update(this, s, m_clock);
  v.eyePoint = m_local.pos;
  v.roll = v.camera->roll();
  v.verticalFov = v.camera->verticalFov();
  if (v.target) {
    *finished = v.cameraCtrl && v.cameraCtrl->isPathController() && v.cameraCtrl->isPathFinished();
    return;
  }
  if (eTransform* t = v.camera->lookTarget()) {
    v.lookPoint = t->world().pos;
  } else {
    ePoint3 ahead = look();
    ahead.normalize();
    v.lookPoint = v.eyePoint + ahead * v.camera->optimalDistance();
  }
  // r and u are the right and up axes of an unrolled view along d. The angle of the camera's own y
  // axis between them is its bank: an axis along u adds nothing, one along r subtracts a quarter
  // turn.
  const ePoint3 d = v.lookPoint - v.eyePoint;
  ePoint3 r = d.cross(ePoint3{0, 0, 1});
  r.normalize();
  ePoint3 u = r.cross(d);
  u.normalize();
  const ePoint3 bank = v.camera->world().rot.rotateVector(ePoint3{0, 1, 0});
  v.roll -= atan2f(bank.dot(r), bank.dot(u));
}

void eGameCamera::blendUpdate(float s, float f) {
  for (int i = 1; i < m_viewCount; ++i) {
    CameraView& v = viewAt(i);
    if (v.duration <= 0) continue;
    // The clock moves at the end of the step, so a view pushed at the current time starts at
    // weight 0. With a duration of 30 it reaches 0.5 when 15 have passed.
    const float elapsed = m_clock - v.startTime;
    v.weight = elapsed > v.duration ? 1 : elapsed / v.duration;
  }
  // Searching from the top finds the highest finished view. It hides whatever lies below it, so it
  // becomes the new bottom.
  for (int i = m_viewCount - 1; i >= 1; --i)
    if (viewAt(i).weight == 1) {
      dropBottomViews(i);
      break;
    }
  ePoint3 look{0, 0, 0};
  ePoint3 eye{0, 0, 0};
  float roll = 0;
  float fov = 0;
  bool topFinished = false;
  for (int i = 0; i < m_viewCount; ++i) {
    CameraView& v = viewAt(i);
    int lookSource = -1;
    // A controller may appear in several views, as when a blend to a scene camera is turned back
    // halfway. The later view copies the earlier one's eye, roll and field of view, so the
    // controller's update doesn't run twice in a step.
    int eyeSource = -1;
    for (int j = 0; j < i; ++j) {
      const CameraView& w = view(j);
      const bool sameLook = v.target ? w.sameController(v) && !w.target
                                     : !w.target && w.camera && v.camera && w.camera->lookTarget() &&
                                           w.camera->lookTarget() == v.camera->lookTarget();
      if (lookSource < 0 && sameLook) lookSource = j;
      if (eyeSource < 0 && w.sameController(v)) eyeSource = j;
    }
    if (lookSource < 0 && v.target) {
      // The trace point is moved before evaluateView, so the controller's update works with this
      // step's look point. f is the part of the frame reached so far.
      v.target->updateTracePoint(s, f);
      v.lookPoint = v.target->getLookPoint();
    }
    bool finished = false;
    if (eyeSource >= 0) {
      const CameraView& w = view(eyeSource);
      v.eyePoint = w.eyePoint;
      v.roll = w.roll;
      v.verticalFov = w.verticalFov;
      if (!v.target && lookSource < 0) v.lookPoint = w.lookPoint;
    } else {
      evaluateView(v, s, &finished);
    }
    if (lookSource >= 0) v.lookPoint = view(lookSource).lookPoint;
    if (i == m_viewCount - 1) topFinished = finished;
    // The bottom view is taken whole and the higher ones are mixed in upwards. Eyes at 0, 10 and
    // 20 with eased weights of 0.5 give 5 and then 12.5.
    if (i == 0) {
      look = v.lookPoint;
      eye = v.eyePoint;
      roll = v.roll;
      fov = v.verticalFov;
      continue;
    }
    const float w = easeInOut(v.weight, 0.5f, 0.5f);
    look = look + (v.lookPoint - look) * w;
    eye = eye + (v.eyePoint - eye) * w;
    roll += (v.roll - roll) * w;
    fov += (v.verticalFov - fov) * w;
  }
  if (m_viewCount == 0) return;
  setPosition(eye);
  if (!isOrtho()) setFov(fov * RADIANS_TO_DEGREES);
  // Comes after the eye and field of view are set, as a target computes the final pitch and field
  // of view itself and may replace the latter.
  orient(look, eye, roll, topView()->target && m_currentTarget);
  m_clock += s;
  if (topFinished) blendToCamera(nullptr, SEARCH_NONE);
}

void eGameCamera::orient(const ePoint3& look, const ePoint3& eye, float roll, bool withTarget) {
  if (withTarget) {
    m_currentTarget->computePitchAndFov(this, look, roll);
    return;
  }
  orientAlong(look - eye, roll);
}

void eGameCamera::orientAlong(const ePoint3& direction, float roll) {
  ePoint3 d = direction;
  if (d.length() > 0) d.normalize();
  const float yaw = atan2f(d.x, d.y) * RADIANS_TO_DEGREES;
  // Yaw runs from +y towards +x, so (1, 0, 0) gives 90 degrees, and looking straight up gives a
  // pitch of -90. The clamp keeps a z rounded just past 1 from turning asinf into NaN.
  const float pitch = -asinf(std::clamp(d.z, -1.0f, 1.0f)) * RADIANS_TO_DEGREES;
  setAnglesWithRoll(pitch, yaw, roll, d);
  invalidateBound();
}

void eGameCamera::updateCameraCtrl(float dt, float) {
  DebugSection section(this);
  applyPendingController();
  if (m_viewCount == 0) return;
  // The camera's own pad is selected just for this read, and pad 0 is put back for the code that
  // follows.
  setCurrentPad(m_padIndex);
  sampleCameraStick(dt, getPadLeftX(), getPadLeftY(), getPadRightX(), getPadRightY(), isPadButtonDown(LOOK_BUTTON));
  setCurrentPad(0);
  int n = 1;
  if (m_currentTarget && m_currentTarget->wantsSubsteps())
    n = std::clamp(int(ceilf(dt * SUB_STEPS_PER_SECOND / TICKS_PER_SECOND)), 1, MAX_SUB_STEPS);
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).target) view(i).target->updateActorTransform();
  for (int k = 1; k <= n; ++k) {
    // The frame is cut into equal parts. With dt = 3 and n = 3, s is 1 and f runs 1/3, 2/3, 1, so
    // the last sub-step ends on the actor's current transform.
    blendUpdate(dt / float(n), float(k) / float(n));
    m_justReset = false;
  }
  applyShake(dt);
  // Stored after the sub-steps, which still need the previous frame's position.
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).target) view(i).target->storePreviousPosition();
}

void eGameCamera::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eCamera::update(anim, step, time, parentWorld, moved);
}

void eGameCamera::readClipSettings() {
  s_nearSetting = float(atof(eMiscIni::getString("nearPlane", "16")));
  s_farSetting = float(atof(eMiscIni::getString("farPlane", "110000")));
}

void eGameCamera::begin() {
  eNode::begin();
  if (eScene* scene = eScene::current()) {
    eRefPtr<AxisListEntryRequest> request(new AxisListEntryRequest);
    request->requester = this;
    request->node = this;
    // The box is optional; without an eALBox the request is queued with its default one.
    if (eALBox* box = getALBox()) request->box = box->getBox();
    scene->collisionMgr().queueAxisListRequest(request.get());
  }
  readClipSettings();
}

void eGameCamera::restart(eAnimate*) {
  DebugSection section(this);
  applyPendingController();
  clearCameraStick();
  if (m_viewCount == 0) return;
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).target) view(i).target->updateActorTransform();
  // A step of no length places the camera at the end of the frame without moving the clock or the
  // blends.
  blendUpdate(0, 1);
  for (int i = 0; i < m_viewCount; ++i)
    if (view(i).target) view(i).target->storePreviousPosition();
}

void eGameCamera::reset() {
  DebugSection section(this);
  // The far distance given by the -fp= option wins if it lies beyond the near setting. With near
  // at 16, an override of 5000 is used and one of 10 is ignored.
  const float far = s_nearSetting < s_farOverride ? s_farOverride : s_farSetting;
  setClipPlanes(s_nearSetting, far);
  m_justReset = true;
  m_clock = 0;
  m_hints.clear();
  m_secondTargets.clear();
  // With no controller and no views the frame update does nothing until setController is called
  // again. Deflectors survive a reset.
  m_currentCtrl = m_pendingCtrl = nullptr;
  m_currentTarget = nullptr;
  m_firstView = 0;
  m_viewCount = 0;
  resetShake();
}

void eGameCamera::setPlayer(int player) {
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  const bool network = net.isNetworkGame && net.isNetworkGame();
  const bool server = net.isNetworkServer && net.isNetworkServer();
  const int local = net.localNetworkPlayer ? net.localNetworkPlayer() : 0;
  m_isRemote = network && player != local;
  // Pads count from 1. A network client's player uses pad 1 whatever the player number; on a
  // server or in a local game player 1 gets pad 2.
  m_padIndex = network && !server ? 1 : player + 1;
}

Actor* eGameCamera::controllerOwner() const {
  eCameraCtrl2* ctrl = m_pendingCtrl ? m_pendingCtrl : m_currentCtrl;
  eCameraViewTarget* target = ctrl ? ctrl->getTarget() : nullptr;
  eObject* gadget = target ? target->targetObject() : nullptr;
  return gadget && gadget->isKindOf<Gadget>() ? static_cast<Gadget*>(gadget)->owner() : nullptr;
}

void eGameCamera::serialize(Archive& ar) {
  // The section puts the game view in place, so the free-flown debug position isn't what gets
  // written.
  DebugSection section(this);
  if (getKeyPressCount(DEBUG_KEY) % 4 == DEBUG_SERIALIZE_OBSERVER_ONLY)
    eObserver::serialize(ar);
  else
    eCamera::serialize(ar);
}

int eGameCamera::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (strncmp(option, "-fp=", 4) != 0) return eCamera::classHandler(object, msg);
    s_farOverride = float(atof(option + 4));
    return 1;
  }
  // Answered before the object is looked at, since listing the accepted messages needs no
  // instance.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("shake", nullptr);
    e->enumMessage("enterCameraZone", &eClassTable::record(eClassRow::eCameraZonePacket));
    e->enumMessage("leaveCameraZone", nullptr);
    e->enumMessage("disableHintZone", nullptr);
    e->enumMessage("setDefaultNear", nullptr);
    e->enumMessage("setNear", eFloat::staticTypeInfo());
    e->enumMessage("cut_to_camera", eCamera::staticTypeInfo());
    e->enumMessage("blend_to_camera", eCamera::staticTypeInfo());
    return eCamera::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eGameCamera>()) return eCamera::classHandler(object, msg);
  eGameCamera* c = static_cast<eGameCamera*>(object);
  eRefCounter* value = refValue(msg);
  eNode* sender = msg->sender() && msg->sender()->isKindOf<eNode>() ? static_cast<eNode*>(msg->sender()) : nullptr;
  if (msg->is("shake")) {
    // The value's type picks the effect: a triple kicks the spring in that direction, a float sets
    // the shake's amplitude, and anything else shakes at amplitude 1.
    if (value && value->isKindOf<eFloatTriple>())
      c->startSpringKick(static_cast<eFloatTriple*>(value)->getValue());
    else
      c->startShake(value && value->isKindOf<eFloat>() ? static_cast<eFloat*>(value)->value : 1);
    return 1;
  }
  if (msg->is("enterCameraZone")) {
    c->enterHint(value, sender);
    return 1;
  }
  if (msg->is("leaveCameraZone")) return c->leaveHint(sender), 1;
  if (msg->is("disableHintZone")) return c->disableHintZone(), 1;
  if (msg->is("setDefaultNear") || msg->is("setNear")) {
    const float near = msg->is("setNear") && value && value->isKindOf<eFloat>() ? static_cast<eFloat*>(value)->value
                                                                                 : DEFAULT_NEAR_PLANE;
    c->setClipPlanes(near, c->farDistance());
    printf("me->depthNear = %g\n", near);
    return 1;
  }
  for (const char* family : {"cut_to_camera", "blend_to_camera"}) {
    const int mode = searchModeOf(msg, family);
    if (mode < 0) continue;
    eCamera* camera = value && value->isKindOf<eCamera>() ? static_cast<eCamera*>(value) : nullptr;
    // A cut or blend message without a camera is used up here and has no effect; it isn't a
    // request to go back to the game camera.
    if (!camera) return 1;
    family[0] == 'c' ? c->cutToCamera(camera, mode) : c->blendToCamera(camera, mode);
    return 1;
  }
  const CameraView* top = c->topView();
  if (msg->is("cut_to_game_camera")) {
    // With the controller's view alone there is nothing to cut. More than one view means a blend
    // is running, and the cut ends it at once.
    if (top && (top->camera || c->viewCount() > 1)) c->cutToCamera(nullptr, SEARCH_NONE);
    return 1;
  }
  if (msg->is("blend_to_game_camera")) {
    if (top && top->camera) c->blendToCamera(nullptr, SEARCH_NONE);
    return 1;
  }
  if (msg->is("look_at") || msg->is("look_at_nothing") || msg->is("look_at_quib")) return c->setLookAtTarget(), 1;
  if (msg->is("set2ndTarget")) {
    c->set2ndTarget(value);
    return 1;
  }
  // Messages not handled above go to the current target's object, so senders can address the
  // camera without knowing whom it follows. The base class gets them only when there is no such
  // object.
  if (c->m_currentCtrl && c->m_currentTarget)
    if (eObject* target = c->m_currentTarget->targetObject()) return c->sendMsg(target, msg);
  return eCamera::classHandler(object, msg);
}
