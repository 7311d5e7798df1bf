/*
 * Prepares an effect once and replays it on request. The begin step finds or creates the root
 * group, loads the effect and leaves it attached but disabled; messages or applySRP later enable
 * it and start its track. If no root is available the effect stays null, and the other entry
 * points test for that before they act. The end step detaches the effect and forgets the root,
 * which stays in the scene.
 */
#include "engine/gadgets/AddFX.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"

E_IMPLEMENT_TABLE_CLASS(eAddFX, eAddFX, &eAddFX::classHandler)

namespace {
constexpr uint32_t INITIALLY_ENABLED_AND_ENABLED = eNode::INITIALLY_ENABLED | eNode::ENABLED;
constexpr uint32_t EFFECT_FLAG = 0x00020000;
}  // namespace

eAddFX::eAddFX() = default;
eAddFX::~eAddFX() = default;

void eAddFX::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  m_root = nullptr;
  if (m_rootName.length() == 0) {
    // Gadgets without a root name share one group, found by its fixed name. The first to begin in
    // a scene creates it, and so does one that finds a child of that name which is not a group.
    eNode* found = scene ? scene->findChild(ROOT_GROUP_NAME) : nullptr;
    if (found && found->isKindOf<eGroup>()) {
      m_root = static_cast<eGroup*>(found);
    } else if (scene) {
      auto* env = new eEnvironment;
      env->setName(ROOT_GROUP_NAME);
      scene->attachChild(env);
      m_root = env;
    }
  } else if (scene) {
    NodeRefLinker linker;
    eNode* found = linker.resolve(scene, actor, name() + ".rootName", m_rootName, eGroup::staticTypeInfo());
    if (found && found->isKindOf<eGroup>()) m_root = static_cast<eGroup*>(found);
    // With the debug key toggled on, a missing group is not an error; the gadget then simply runs
    // without an effect.
    if (!m_root && !isKeyToggled(KEY_IGNORE_MISSING_ROOT)) error("no group '%s' was found", m_rootName.c_str());
  }
  if (!m_root) {
    m_effect = nullptr;
    return;
  }
  if (m_fxArName.length() == 0) error(" 'fxArName' must be initialized");
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(m_fxArName, &loadFxResource);
  // The type is checked here because the next line casts without a check.
  if (!loaded || !loaded->isKindOf<ePivot>()) error("there must be ePivot inside '%s'", m_fxArName.c_str());
  m_effect = static_cast<ePivot*>(loaded.get());
  if (m_nodeName.length() > 0) m_effect->setName(m_nodeName);
  m_root->attachChild(m_effect.get());
  loadProxyObjects(m_effect.get(), ALL_PROXY_CATEGORIES, 0);
  // Runs after the proxies are loaded, so it works on the completed subtree.
  removeALBoxes(m_effect.get(), false);
  m_effect->begin();
  m_effect->setFlags(EFFECT_FLAG | eNode::UPDATABLE);
  // Cleared after begin, so the effect waits unseen in the scene while staying updatable, until a
  // play request sets ENABLED.
  m_effect->clearFlags(INITIALLY_ENABLED_AND_ENABLED);
  m_effect->anim().resume();
}

void eAddFX::end() {
  Gadget::end();
  if (m_effect) m_effect->detach();
  m_effect = nullptr;
  m_root = nullptr;
}

void eAddFX::restart() {
  if (!m_effect) return;
  // Restarting the gadget hides the effect again; a new play request is needed to show it.
  m_effect->clearFlags(INITIALLY_ENABLED_AND_ENABLED);
  m_effect->anim().restart();
}

void eAddFX::launch() {
  if (m_effect) launchScene(m_effect.get());
}

// Needs a loaded effect: the callers check m_effect before they get here.
void eAddFX::play() { m_effect->anim().playTrack(0, 0, 0, 0); }

void eAddFX::applySRP(const eSRP& srp) {
  if (!m_effect) return;
  m_effect->setFlags(eNode::ENABLED);
  if (m_applyPlaySRP) {
    eSRP placement = srp;
    // Changes the copy only. A source node with scale 3 then gives an effect of scale 1 at the
    // same position and rotation.
    if (m_ignoreScale) placement.scale = 1;
    m_effect->setSRP(placement);
    // The world placement is set along with the local one, so both hold the new values before the
    // track starts.
    m_effect->setWorldSRP(placement);
  }
  play();
}

int eAddFX::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("fxArName", offsetof(eAddFX, m_fxArName), "");
    e->enumStringProp("rootName", offsetof(eAddFX, m_rootName), "");
    e->enumStringProp("nodeName", offsetof(eAddFX, m_nodeName), "");
    e->enumBoolProp("applyPlaySRP", offsetof(eAddFX, m_applyPlaySRP), true);
    e->enumBoolProp("ignoreScale", offsetof(eAddFX, m_ignoreScale), false);
#pragma GCC diagnostic pop
    e->enumMessage("attachAndPlayAtNode", eTransform::staticTypeInfo());
    e->enumMessage("restartTarget", nullptr);
    e->enumMessage("attachAndPlay", nullptr);
    e->enumMessage("disableTarget", nullptr);
    // An enumeration request ends here; what follows handles real messages, answering 1 for
    // handled and -1 for not handled.
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eAddFX>()) return defaultClassHandler(object, msg);
  auto* fx = static_cast<eAddFX*>(object);
  ePivot* effect = fx->m_effect.get();
  if (msg->is("attachAndPlayAtNode") && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (!v || !v->isKindOf<eTransform>()) return -1;
    // Comes before the null test on the effect because applySRP does its own; without an effect
    // the message still counts as handled.
    fx->applySRP(static_cast<eTransform*>(v)->world());
    return 1;
  }
  // The known commands are accepted quietly when there is no effect, so a missing root does not
  // turn them into unhandled messages.
  if (!effect) return msg->is("restartTarget") || msg->is("attachAndPlay") || msg->is("disableTarget") ? 1 : -1;
  if (msg->is("restartTarget")) {
    effect->anim().restart();
    // Rewinds but also hides the effect, unlike "attachAndPlay", which shows it and plays at once.
    effect->clearFlags(eNode::ENABLED);
    effect->anim().resume();
  } else if (msg->is("attachAndPlay")) {
    effect->setFlags(eNode::ENABLED);
    fx->play();
  } else if (msg->is("disableTarget")) {
    effect->clearFlags(eNode::ENABLED);
  } else {
    return -1;
  }
  return 1;
}
