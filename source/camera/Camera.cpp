/*
 * Holds the view settings of a level camera and routes script messages between it, its controller
 * and the game camera. Updates sample the roll and field-of-view controllers into plain fields
 * that the accessors read. A message goes to the controller first, then to the game camera if it
 * is a cut or blend request, and last to the camera's own handling.
 */
#include "camera/Camera.h"

#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/CameraCtrl.h"

E_IMPLEMENT_TABLE_CLASS(eCamera, eCamera, &eCamera::classHandler)

namespace {
// The cut and blend requests a named camera forwards to the game camera with itself as the object.
const char* const FORWARDED[] = {
    "cut_to_camera",   "cut_to_camera_bidir_search",   "cut_to_camera_fwd_search",   "cut_to_camera_bkw_search",
    "blend_to_camera", "blend_to_camera_bidir_search", "blend_to_camera_fwd_search", "blend_to_camera_bkw_search",
};
const char* const BACK_TO_GAME[] = {"cut_to_game_camera", "blend_to_game_camera"};

bool isOneOf(const eMsg* msg, const char* const* names, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (msg->is(names[i])) return true;
  return false;
}
}  // namespace

eCamera::eCamera() : eObserver(ePoint3{0, 0, 0}, 0, 0) {
  setName("observer");
  ++s_liveCount;
}

eCamera::eCamera(const eCamera* source, Cloner& cloner)
    : eObserver(source, cloner),
      m_followsGameTarget(source->m_followsGameTarget),
      m_fovCtrl(source->m_fovCtrl),
      m_fov(source->m_fov),
      m_rollCtrl(source->m_rollCtrl),
      m_reservedA(source->m_reservedA),
      m_optimalDistance(source->m_optimalDistance),
      m_reservedB(source->m_reservedB),
      m_maxPathSpeed(source->m_maxPathSpeed) {
  // A target cloned along with the camera is replaced by its clone, so a copied group looks at its
  // own copy; a target outside the cloned set stays shared with the source.
  if (eTransform* target = source->m_lookTarget.get()) {
    eObject* clone = cloner.findClone(target);
    m_lookTarget = clone ? static_cast<eTransform*>(clone) : target;
  }
  ++s_liveCount;
}

eCamera::~eCamera() { --s_liveCount; }

// Converts the horizontal angle through the fixed aspect: for 75 degrees, tan(37.5) is 0.767,
// divided by 1.333 gives 0.575, and twice its arc tangent is about 59.8 degrees.
float eCamera::verticalFov() const { return 2 * atanf(tanf(m_fov / 2) / FIXED_ASPECT); }

void eCamera::setLookTarget(eTransform* node) {
  m_followsGameTarget = 0;
  m_lookTarget = node;
}

// The order of these calls is the archive layout, so reordering them breaks existing archives.
// References are dropped before loading so that none from the earlier state survives.
void eCamera::serialize(Archive& ar) {
  eObserver::serialize(ar);
  if (ar.isLoading()) {
    m_lookTarget.release();
    m_fovCtrl.release();
  }
  ar.serializeRef(m_lookTarget);
  ar.serializeRef(m_fovCtrl);
  ar.serializeFloat(m_optimalDistance);
  ar.serializeFloat(m_maxPathSpeed);
  ar.serializeFloat(m_reservedA);
  ar.serializeFloat(m_reservedB);
  ar.serializeByte(m_followsGameTarget);
  if (ar.version() > VERSION_ROLL) {
    if (ar.isLoading()) m_rollCtrl.release();
    ar.serializeRef(m_rollCtrl);
    ar.serializeFloat(m_fov);
  } else if (ar.isLoading()) {
    // An archive of version 144 or older lacks these fields, so loading resets them to defaults
    // instead of keeping earlier values.
    m_rollCtrl.release();
    m_fov = DEFAULT_FOV;
  }
}

void eCamera::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eObserver::update(anim, step, time, parentWorld, moved);
  if (!anim) return;
  if (m_rollCtrl) m_roll = m_rollCtrl->evaluateAnim(*anim);
  if (m_fovCtrl) m_fov = m_fovCtrl->evaluateAnim(*anim);
}

void eCamera::restart(eAnimate* anim) {
  eTransform::restart(anim);
  // Without a controller the roll returns to 0, while the field of view keeps its current value.
  m_roll = m_rollCtrl && anim ? m_rollCtrl->evaluateAnim(*anim) : 0;
  if (m_fovCtrl && anim) m_fov = m_fovCtrl->evaluateAnim(*anim);
}

void eCamera::cameraHook(int value) {
  if (eCameraCtrl* ctrl = getCameraCtrl()) ctrl->cameraHook(value);
}

int eCamera::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    for (const char* name : FORWARDED) e->enumMessage(name, nullptr);
    for (const char* name : BACK_TO_GAME) e->enumMessage(name, nullptr);
    e->enumMessage("setSideMoveLimits", eFloatPair::staticTypeInfo());
    e->enumMessage("setTarget", eTransform::staticTypeInfo());
    return eTransform::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eCamera>()) return eTransform::classHandler(object, msg);
  eCamera* camera = static_cast<eCamera*>(object);
  if (eCameraCtrl* ctrl = camera->getCameraCtrl()) {
    const int answer = ctrl->receiveMsg(msg);
    if (answer != -1) return answer;
  }
  eTransform* observer =
      eCamera::requestedGameCamera ? eCamera::requestedGameCamera(msg->sender()) : theGadgetHost().getObserverNode();
  if (observer) {
    if (isOneOf(msg, FORWARDED, std::size(FORWARDED))) {
      // The game camera needs to know which camera to show, so a new message with the same name
      // carries this one as its value.
      eRefPtr<eRefMsg> forwarded(new eRefMsg(msg->name(), camera));
      return camera->sendMsg(observer, forwarded.get());
    }
    if (isOneOf(msg, BACK_TO_GAME, std::size(BACK_TO_GAME))) return camera->sendMsg(observer, msg);
  }
  if (msg->is("setTarget") && msg->isKindOf<eRefMsg>()) {
    // A null value or one that is no transform clears the target, and the message still counts as
    // handled.
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    camera->setLookTarget(v && v->isKindOf<eTransform>() ? static_cast<eTransform*>(v) : nullptr);
    return 1;
  }
  return eTransform::classHandler(object, msg);
}
