/*
 * Changes how actors look at run time: it plays an image list on a mesh, switches an actor off far
 * from the observer, and tints vertex colours to fade a sky effect in and out. Scripts reach the
 * gadgets through their class handlers, which publish properties by member offset and, for the
 * sky, also take messages. Frame steps come from the current scene's animation clock, and a
 * missing scene counts as no time passing. The sky gadget's update only sets a colour on its two
 * modifiers; the vertices are rewritten when apply runs on each mesh.
 */
#include "effects/MeshEffects.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/ScriptType.h"

// The comma expression sets the location before the error is logged, so the message carries the
// line where the macro is used. It also lets the macro stand as the single statement of an if.
#define skyFatal(...) (eLogf_SetLocation("skyColorModyfier", __LINE__), eLogf_Error(__VA_ARGS__))

E_IMPLEMENT_TABLE_CLASS(eIflWrapper, eIflWrapper, &eIflWrapper::classHandler)
E_IMPLEMENT_TABLE_CLASS(eDegradateActor, eDegradateActor, &eDegradateActor::classHandler)
E_IMPLEMENT_TABLE_CLASS(eVertexColorModyfier, eVertexColorModyfier, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eSkyColorModyfier, eSkyColorModyfier, &eSkyColorModyfier::classHandler)

namespace {
// A full turn is 65536 units: 65536 / 360 = 182.04445, so 90 degrees become 16384.
constexpr float ANGLE16_PER_DEGREE = 182.04445f;
const ePoint4 POTION_A{0.2f, 0.4f, 0.2f, 1.0f};
const ePoint4 WHITE{1, 1, 1, 1};
const ePoint4 GREEN{0, 1, 0, 0.7f};
const ePoint4 CLOUD_WHITE{1, 1, 1, 0.8f};

// The unchecked cast relies on classHandler registering this procedure with eIflWrapper's own type
// info. The 0 is a filler, as the signature declares no result.
ScriptCell nativeRestartTime(eObject* object, ScriptCell) {
  static_cast<eIflWrapper*>(object)->localTime = 0;
  return 0;
}
ScriptCell nativeGetLength(eObject* object, ScriptCell) {
  return cellFromInt(static_cast<eIflWrapper*>(object)->getLength());
}
ScriptCell nativeGetCurrentFrame(eObject* object, ScriptCell) {
  return cellFromInt(static_cast<eIflWrapper*>(object)->getCurrentFrame());
}
// Stops the distance test but restores nothing: the actor keeps the flag state that the last
// postUpdate left.
ScriptCell nativeDisableDegradation(eObject* object, ScriptCell) {
  static_cast<eDegradateActor*>(object)->enabled = false;
  return 0;
}
ScriptCell nativeEnableDegradation(eObject* object, ScriptCell) {
  static_cast<eDegradateActor*>(object)->enabled = true;
  return 0;
}

// The search is limited to eTriMesh, which is what makes the downcast valid. A null result passes
// through, so callers must test it.
eTriMesh* firstMeshBelow(eNode* node) {
  return static_cast<eTriMesh*>(findNodeByNameStartsWith(node, "", eTriMesh::staticTypeInfo()));
}

// Weights a by w and b by the rest, alpha included: w = 1 gives a, w = 0 gives b, and 0.2 mixed
// with 1 at w = 0.25 gives 0.8. Nothing is clamped here, so the caller keeps w within 0..1.
ePoint4 mix(const ePoint4& a, const ePoint4& b, float w) {
  return {w * a.x + (1 - w) * b.x, w * a.y + (1 - w) * b.y, w * a.z + (1 - w) * b.z, w * a.w + (1 - w) * b.w};
}
}  // namespace

// ---- eIflWrapper ----

eIflWrapper::eIflWrapper() = default;
eIflWrapper::~eIflWrapper() { m_ifl.release(); }

int eIflWrapper::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The defaults given here repeat the member initialisers in the header; change both together.
    // The warning is silenced because offsetof on a class with virtual methods is only
    // conditionally supported by the language.
    e->enumStringProp("nameBegining", offsetof(eIflWrapper, nameBegining), "<unspecified .nameBegining>");
    e->enumBoolProp("useLocalSearch", offsetof(eIflWrapper, useLocalSearch), true);
    e->enumBoolProp("useLocalTime", offsetof(eIflWrapper, useLocalTime), true);
#pragma GCC diagnostic pop
    e->enumSimpleProc("restartTime", &nativeRestartTime, staticTypeInfo(), nativeSignature(TYPE_VOID));
    e->enumSimpleProc("getLength", &nativeGetLength, staticTypeInfo(), nativeSignature(TYPE_INT));
    e->enumSimpleProc("getCurrentFrame", &nativeGetCurrentFrame, staticTypeInfo(), nativeSignature(TYPE_INT));
  }
  return defaultClassHandler(object, msg);
}

void eIflWrapper::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A local search covers the owning actor's subtree; otherwise the whole current scene is
  // searched, and the mesh may then belong to another actor.
  eNode* root = useLocalSearch ? static_cast<eNode*>(actor) : static_cast<eNode*>(eScene::current());
  eNode* found = root ? findNodeByNameStartsWith(root, nameBegining.c_str(), eTriMesh::staticTypeInfo()) : nullptr;
  if (!found) error("triMesh '%s*' not found", nameBegining.c_str());
  m_mesh = static_cast<eTriMesh*>(found);
  eMaterial* material = m_mesh->material();
  // The image list is found through the mesh's existing material: the bitmap of layer 0 supplies
  // the name to load, so all three parts must be present.
  if (!material || material->layerCount() == 0 || !material->layer(0)->bitmap())
    error("needs .ifl material at '%s'.", m_mesh->name().c_str());
  m_ifl = new eIfl;
  // The blend mode and alpha test of the original material are handed on to the loader along with
  // the name.
  m_ifl->load(material->layer(0)->bitmap()->name(), material->blendMode(),
              (material->flags() & eMaterial::ALPHA_TEST) != 0);
  // Puts the image for time 0 on the mesh at once, without waiting for the first update.
  m_ifl->applyFrameMaterial(m_mesh, 0);
}

void eIflWrapper::update(eAnimate*) {
  if (!m_ifl || !m_mesh) return;
  float t;
  // The local clock adds up frame steps and starts again at 0 on restart or restartTime. The other
  // choice reads the scene's outer time, so wrappers using it share one clock.
  if (useLocalTime) {
    localTime += eScene::current() ? eScene::current()->anim().lastStep() : 0;
    t = localTime;
  } else {
    t = eScene::current() ? eScene::current()->anim().outerTime() : 0;
  }
  m_ifl->applyFrameMaterial(m_mesh, t);
}

int eIflWrapper::getLength() const { return m_ifl ? m_ifl->frameCount() : 0; }

int eIflWrapper::getCurrentFrame() const {
  const int n = getLength();
  // Wraps the whole part of localTime into the list: with 3 frames, 7.9 becomes 7 and then frame
  // 1. The test on n prevents a modulo by zero when no list is loaded.
  return n > 0 ? int(localTime) % n : 0;
}

// ---- eDegradateActor ----

int eDegradateActor::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("distant", offsetof(eDegradateActor, distant), 5000);
    e->enumSimpleProc("disableDegradation", &nativeDisableDegradation, staticTypeInfo(), nativeSignature(TYPE_VOID));
    e->enumSimpleProc("enableDegradation", &nativeEnableDegradation, staticTypeInfo(), nativeSignature(TYPE_VOID));
    e->enumBoolProp("useVisible", offsetof(eDegradateActor, useVisible), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eDegradateActor::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Must be paired with the removal in end, since the scene calls postUpdate through this
  // registration.
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
}

void eDegradateActor::end() {
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  Gadget::end();
}

// Compares the distance between the world positions of actor and observer with distant, and sets
// or clears one flag to match. With nothing to compare, or while disabled, the flags stay
// untouched.
void eDegradateActor::postUpdate() {
  Actor* actor = owner();
  eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
  if (!enabled || !actor || !observer) return;
  const ePoint3 d = actor->world().pos - observer->world().pos;
  // The limit itself counts as near: an offset of (3000, 4000, 0) is 5000 long and passes the
  // default limit.
  const bool near = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= distant;
  // Only the chosen flag is ever written, so the other one remains free for other code to control.
  const uint32_t flag = useVisible ? eNode::SHOWN : eNode::ENABLED;
  near ? actor->setFlags(flag) : actor->clearFlags(flag);
}

// ---- eVertexColorModyfier ----

eVertexColorModyfier::eVertexColorModyfier(const eVertexColorModyfier* source, Cloner& cloner)
    : eModifier(source, cloner), colour(source->colour) {}

// Does its work only when colour differs from lastApplied, so repeated draws with the same colour
// cost one comparison. A clone copies colour but not lastApplied, and therefore paints its own set
// afresh.
void eVertexColorModyfier::apply(eGeoSet* set, eDrawContext&) {
  if (colour == lastApplied || !set || !set->colours()) return;
  eColourArray& colours = *set->colours();
  // Vertices with zero alpha are skipped, so fully transparent parts do not appear when the rest
  // is tinted.
  for (int i = 0; i < colours.count(); ++i)
    if (colours[i].w > 0) colours[i] = colour;
  // Recorded only after painting: a call that found no colour array leaves the change pending for
  // a later draw.
  lastApplied = colour;
}

// ---- eSkyColorModyfier ----

eSkyColorModyfier::eSkyColorModyfier() { setColours(POTION_A, WHITE, GREEN, CLOUD_WHITE); }

eSkyColorModyfier::~eSkyColorModyfier() {
  m_cloudsTransform.release();
  m_skyTransform.release();
  m_cloudModifier.release();
  m_skyModifier.release();
}

// The first pair belongs to the sky and the second to the clouds; in each pair the full effect
// colour comes first and the resting colour second.
void eSkyColorModyfier::setColours(const ePoint4& a, const ePoint4& b, const ePoint4& c, const ePoint4& d) {
  m_a = a;
  m_b = b;
  m_c = c;
  m_d = d;
}

int eSkyColorModyfier::classHandler(eObject* object, eMsg* msg) {
  static const char* const MESSAGES[] = {"enableEffect",    "disableEffect",  "setPotionColor",    "setNormalColor",
                                         "setTwisterColor", "setSphereColor", "setMenhirRainColor"};
  if (eEnumMsg* e = enumRequest(msg)) {
    // Enumeration is answered before object is looked at, so it also works without an instance.
    for (const char* name : MESSAGES) e->enumMessage(name, nullptr);
    return defaultClassHandler(object, msg);
  }
  auto* sky = static_cast<eSkyColorModyfier*>(object);
  if (!sky) return defaultClassHandler(object, msg);
  // Colour messages swap the end points without touching the fade, so a running effect shows the
  // new colours at its next update.
  if (msg->is("setPotionColor")) return sky->setColours(POTION_A, WHITE, GREEN, CLOUD_WHITE), 1;
  if (msg->is("setTwisterColor"))
    return sky->setColours({0.21f, 0.1f, 0.03f, 0.7f}, POTION_A, {0.62f, 0.3f, 0.1f, 1.0f}, GREEN), 1;
  if (msg->is("setSphereColor"))
    return sky->setColours({0.9f, 0.1f, 0.9f, 0.7f}, POTION_A, {0.47f, 0.69f, 0.7f, 1.0f}, GREEN), 1;
  if (msg->is("setMenhirRainColor"))
    return sky->setColours({0.55f, 0.15f, 0, 1.0f}, POTION_A, {1.0f, 0.35f, 0, 1.0f}, GREEN), 1;
  // Acknowledged without changing any colour; the return to white is made by disableEffect.
  if (msg->is("setNormalColor")) return 1;
  if (msg->is("enableEffect")) {
    // The fade in starts from zero even if the effect is already running.
    sky->m_fade = 0;
    sky->m_effectOn = true;
    sky->m_running = true;
    return 1;
  }
  if (msg->is("disableEffect")) {
    // The fade out starts at full strength. Resting colours become white first, so an effect that
    // rested on the potion colours still ends on a neutral sky. m_running stays as it is, because
    // update clears it when the fade is done.
    sky->m_fade = FADE_FRAMES;
    sky->m_effectOn = false;
    sky->m_b = WHITE;
    sky->m_d = CLOUD_WHITE;
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eSkyColorModyfier::restart() {
  Gadget::restart();
  m_effectOn = true;
  m_running = false;
  m_fade = 0;
  m_angle = 0;
  setColours(POTION_A, WHITE, GREEN, CLOUD_WHITE);
}

void eSkyColorModyfier::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_cloudsTransform = new eTransform("+UUUcloudsTransform", nullptr);
  m_skyTransform = new eTransform("+XXXkyTransform", nullptr);
  eNode* clouds = actor->findByName("+chmurki");
  if (!clouds) skyFatal("Cannot find object +clouds !");
  eNode* sky = actor->findByName("+niebo");
  if (!sky) skyFatal("Cannot find object +niebo !");
  eTriMesh* cloudMesh = firstMeshBelow(clouds);
  if (!cloudMesh) skyFatal("Cannot find trimMesh under +chmurki");
  eTriMesh* skyMesh = firstMeshBelow(sky);
  // A sky without a mesh has nothing to paint: no modifier goes on a missing mesh.
  if (!skyMesh) error("Cannot find trimMesh under +niebo");
  // Each node moves under a transform of its own, so update can turn the layer without overwriting
  // the node's own placement. The counted reference keeps the node alive between detach and
  // attachChild.
  for (auto [node, xform] : {std::pair{clouds, m_cloudsTransform.get()}, std::pair{sky, m_skyTransform.get()}}) {
    eRefPtr<eNode> keep(node);
    node->detach();
    xform->attachChild(node);
  }
  actor->attachChild(m_cloudsTransform.get());
  actor->attachChild(m_skyTransform.get());
  m_cloudModifier = new eVertexColorModyfier;
  cloudMesh->setModifier(m_cloudModifier.get());
  m_skyModifier = new eVertexColorModyfier;
  skyMesh->setModifier(m_skyModifier.get());
}

void eSkyColorModyfier::update(eAnimate*) {
  if (!m_cloudModifier || !m_skyModifier) return;
  const float dt = eScene::current() ? eScene::current()->anim().lastStep() : 0;
  // At rest the resting colours are still assigned, so a colour message takes effect without a
  // fade.
  if (!m_running) {
    m_cloudModifier->colour = m_d;
    m_skyModifier->colour = m_b;
    return;
  }
  // w is the strength of the effect, taken before m_fade moves: a fade of 5 out of 20 frames gives
  // 0.25, and the first update after enableEffect gives 0.
  float w = m_fade / FADE_FRAMES;
  if (m_effectOn) {
    // m_fade keeps growing while the effect stays on; only the strength is capped.
    if (w > 1) w = 1;
    m_fade += dt;
  } else {
    // The update that reaches zero still runs to the end with w = 0, so the exact resting colours
    // are set before the effect stops.
    if (w <= 0) {
      m_running = false;
      w = 0;
    }
    m_fade -= dt;
  }
  // Strength scales the speed and not the angle, so the layers slow to a halt where they are and
  // do not swing back. At full strength a step of 1 adds 3.5 degrees.
  m_angle += w * TURN_RATE * dt;
  const int32_t turn = int32_t(m_angle * ANGLE16_PER_DEGREE);
  eQuat q;
  // Clouds and sky turn by the same angle in opposite directions about the z axis.
  m_cloudsTransform->setRotation(q.setAxisAngle16(ePoint3{0, 0, 1}, turn));
  m_skyTransform->setRotation(q.setAxisAngle16(ePoint3{0, 0, 1}, -turn));
  m_cloudModifier->colour = mix(m_c, m_d, w);
  m_skyModifier->colour = mix(m_a, m_b, w);
}
