/*
 * Gives level makers three diagnostic gadgets and one pass over a scene graph. The plotter and the
 * jump finder both keep last time's value, compare it with the present one and then overwrite it,
 * so restart has to take a new baseline. The jump finder runs from the scene's post-update
 * callback as well as on the "check" command, and both share the same baseline. The material
 * converter and the collision mesh pass work once, through traverse actions that edit materials in
 * place or swap them.
 */
#include "engine/gadgets/DebugGadgets.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/anim/Ctrl.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Checkerboard.h"
#include "engine/material/Material.h"
#include "engine/material/SurfaceProps.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eYawPlotter, eYawPlotter, &eYawPlotter::classHandler)
E_IMPLEMENT_TABLE_CLASS(eBugFinder, eBugFinder, &eBugFinder::classHandler)
E_IMPLEMENT_TABLE_CLASS(eMtlConverter, eMtlConverter, &eMtlConverter::classHandler)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
constexpr const char* PLOT_LABEL = "velDegs + 80.f";
constexpr const char* SCALED_PLOT_LABEL = "velDegs * _velScale + 80.f";
constexpr int PLOT_CHANNEL = 0;
constexpr float TICKS_PER_SECOND = 30;
constexpr const char* VALUES_INDENT = "         ";
constexpr uint32_t CHECKER_WHITE = 0xFFFFFFFFu;
constexpr uint32_t CHECKER_BLACK = 0xFF000000u;

// Without an actor the heading is 0, so the plotter then shows no turning.
float headingOf(const Actor* actor) { return actor ? actor->local().rot.getHeading() : 0; }

std::string printPoint3(const ePoint3& p) {
  std::ostringstream os;
  os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return os.str();
}

std::string printAxisAngle16(const eAxisAngle16& a) {
  std::ostringstream os;
  // A 16-bit angle is printed in degrees: 16384 units give 16384 * 360 / 65536 = 90.
  os << "(" << printPoint3(a.axis) << ", " << float(a.angle) * 360.0f / 65536.0f << ")";
  return os.str();
}

// "P: ", ", R: " and ", S: " parts of a transform; the parts that jumped highlighted.
void printValues(const eSRP& srp, bool position, bool rotation, bool scale) {
  // The colour is set and reset around one part only, so the labels between the parts keep the
  // default colour.
  auto part = [](bool lit, int colour, const std::string& text) {
    if (lit) setConsoleColor(colour);
    printf("%s", text.c_str());
    if (lit) consoleColorDefault();
  };
  std::ostringstream scaleText;
  scaleText << srp.scale;
  printf("P: ");
  part(position, CONSOLE_WHITE, printPoint3(srp.pos));
  printf(", R: ");
  part(rotation, CONSOLE_LIGHT_GREEN, printAxisAngle16(axisAngleFromQuat(srp.rot)));
  printf(", S: ");
  part(scale, CONSOLE_WHITE, scaleText.str());
  printf("\n");
}

// The command "check", from a script's call or as a message: the line, then the check; it answers 1.
int checkCommand(eObject* object) {
  printf("[BF]: check.\n");
  static_cast<eBugFinder*>(object)->check();
  return 1;
}

ScriptCell nativeCheck(eObject* object, ScriptCell) { return cellFromInt(checkCommand(object)); }

// Paints every mesh of one surface code with the checker and names it.
class CvtToChk : public eTraverseAction {
 public:
  CvtToChk(int32_t code, eTexture* checker) : m_code(code), m_checker(checker) {}
  int visit(eNode* node) override {
    if (!node->isKindOf<eGeometry>()) return CONTINUE;
    auto* geometry = static_cast<eGeometry*>(node);
    eMaterial* material = geometry->material();
    if (!material) return CONTINUE;
    const int32_t code = material->surface().word;
    // Printed before the comparison, so the log also lists nonzero surface words that are not
    // converted.
    if (code != 0) printf("my: %x vs st: %x\n", unsigned(code), unsigned(m_code));
    // The whole surface word has to equal the code; a word with further bits set is left alone.
    if (code != m_code) return CONTINUE;
    // A material without layers first gets one, so that layer 0 exists for the checker. Layers
    // above 0 stay as they are. The material itself is edited, so other geometry that shares it
    // changes too.
    if (material->layerCount() == 0) material->setNumTextures(1);
    material->setLayer(0, m_checker);
    if (node->isKindOf<eTriMesh>()) {
      auto* mesh = static_cast<eTriMesh*>(node);
      mesh->setShowEdges(false);
      // A mesh without an ALBox is hidden rather than shown with the checker.
      if (!mesh->getALBox()) mesh->clearFlags(eNode::SHOWN);
    }
    printf("node: %s\n", node->getFullName().c_str());
    return CONTINUE;
  }

 private:
  int32_t m_code;
  // A plain pointer: the eRefPtr in eMtlConverter::begin keeps the texture alive during the
  // traversal.
  eTexture* m_checker;
};

// Only a triangle mesh can be collision-only; other geometry counts as drawn, whatever its flags.
bool isCollisionOnly(const eNode* node) {
  return node->isKindOf<eTriMesh>() && (node->flags() & eTriMesh::INVISIBLE);
}

// The materials of the geometry that is drawn.
class CollectDrawnMaterials : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (!node->isKindOf<eGeometry>() || isCollisionOnly(node)) return CONTINUE;
    if (eMaterial* material = static_cast<eGeometry*>(node)->material())
      if (drawn.indexOf(material) < 0) drawn.append(material);
    return CONTINUE;
  }
  eArray<eMaterial*> drawn;
};

// A material that drawn geometry shares keeps its textures: the collision-only mesh takes a plain copy.
class Convert : public eTraverseAction {
 public:
  explicit Convert(const eArray<eMaterial*>& drawn) : m_drawn(drawn) {}

  int visit(eNode* node) override {
    if (!isCollisionOnly(node)) return CONTINUE;
    auto* mesh = static_cast<eTriMesh*>(node);
    eMaterial* material = mesh->material();
    if (!material) return CONTINUE;
    // No drawn geometry under the root uses this material, so its textures can be dropped in place
    // without a copy.
    if (m_drawn.indexOf(material) < 0) {
      material->setNumTextures(0);
      return CONTINUE;
    }
    // m_shared and m_plain run in parallel: the copy of m_shared[i] is m_plain[i]. Three collision
    // meshes that share one drawn material therefore get one copy between them, made at the first
    // mesh and found again by index for the other two.
    int known = m_shared.indexOf(material);
    if (known < 0) {
      Cloner cloner;
      eRefPtr<eMaterial> plain = cloner.cloneAs(material);
      plain->setNumTextures(0);
      m_shared.append(material);
      m_plain.append(plain);
      known = m_plain.count() - 1;
    }
    mesh->setMaterial(m_plain[known].get());
    return CONTINUE;
  }

 private:
  // A reference to the caller's list, which has to outlive this action.
  const eArray<eMaterial*>& m_drawn;
  eArray<eMaterial*> m_shared;
  eArray<eRefPtr<eMaterial>> m_plain;
};
}  // namespace

// ---- eYawPlotter ----

int eYawPlotter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("cout", offsetof(eYawPlotter, cout), false);
    e->enumIntProp("mode", offsetof(eYawPlotter, mode), 2);
    e->enumFloatProp("accScale", offsetof(eYawPlotter, accScale), 1);
    e->enumFloatProp("velScale", offsetof(eYawPlotter, velScale), 1);
  }
  return defaultClassHandler(object, msg);
}

void eYawPlotter::restart() {
  Gadget::restart();
  // Taking the present heading as the baseline keeps a turn made by the reset itself out of the
  // next velocity.
  m_previousHeading = headingOf(owner());
  m_velocity = 0;
}

void eYawPlotter::update(eAnimate* anim) {
  Gadget::update(anim);
  const float heading = headingOf(owner());
  const eScene* scene = eScene::current();
  const float seconds = scene ? scene->lastStep() / TICKS_PER_SECOND : 0;
  // A zero step, or no current scene, gives velocity 0 instead of a division by zero. A turn of
  // 0.1 radians in a step of 1 tick is 0.1 / (1/30) = 3 radians a second, about 171.9 degrees, and
  // is plotted unscaled at about 251.9.
  m_velocity = seconds > 0 ? wrapAngle(heading - m_previousHeading) / seconds : 0;
  const float degrees = m_velocity * DEGREES_PER_RADIAN;
  if (cout) printf("velDegs = %g\n", double(degrees));
  // Key presses cycle through the graph pages, and the value is plotted only while the page equals
  // mode. A mode of DEBUG_GRAPH_PAGES or more never matches.
  if (getKeyPressCount(DEBUG_GRAPH_KEY) % DEBUG_GRAPH_PAGES == mode) {
    if (velScale == 1)
      setDebugGraphChannel(PLOT_CHANNEL, PLOT_LABEL, degrees + PLOT_OFFSET);
    else
      setDebugGraphChannel(PLOT_CHANNEL, SCALED_PLOT_LABEL, degrees * velScale + PLOT_OFFSET);
  }
  // Stored on every update, plotted or not, so that turning back to the page does not show a
  // spike.
  m_previousHeading = heading;
}

// ---- eBugFinder ----

int eBugFinder::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("xformName", offsetof(eBugFinder, xformName), "");
    e->enumFloatProp("yawLimit", offsetof(eBugFinder, yawLimit), 0);
    e->enumFloatProp("posLimit", offsetof(eBugFinder, posLimit), 0);
    // Scripts can call "check" as a procedure or send it as a message; both end in checkCommand,
    // which prints its line and answers 1 whether or not a jump was found.
    e->enumSimpleProc("check", &nativeCheck, staticTypeInfo(), nativeSignature(TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eBugFinder>() && msg->is("check")) return checkCommand(object);
  return defaultClassHandler(object, msg);
}

void eBugFinder::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The scene is remembered so that end unregisters from the one that was registered with, even if
  // another has become current.
  m_scene = eScene::current();
  if (m_scene) m_scene->addUpdateListener(this);
  // The name is matched as a prefix, and the search is limited to eTransform, which the cast below
  // relies on.
  eNode* node = actor ? findNodeByNameStartsWith(actor, xformName.c_str(), eTransform::staticTypeInfo()) : nullptr;
  if (!node) error("no xform.");
  m_watched = static_cast<eTransform*>(node);
  if (const eSRPCtrl* ctrl = m_watched->getCtrl()) {
    std::ostringstream text;
    ctrl->print(text, 0);
    printf("%s", text.str().c_str());
  } else {
    warning("no srp ");
  }
}

void eBugFinder::end() {
  if (m_scene) m_scene->removeUpdateListener(this);
  // With both pointers cleared, a later check answers false and a second end does not unregister
  // again.
  m_scene = nullptr;
  m_watched = nullptr;
  Gadget::end();
}

void eBugFinder::restart() {
  Gadget::restart();
  if (!m_watched) return;
  // The pose after the restart becomes the baseline, so the reset is not reported as a jump.
  m_remembered = m_watched->local();
  printf("[BF]: restart: ");
  printValues(m_remembered, false, false, false);
}

void eBugFinder::postUpdate() { check(); }

// Compares with the pose of the last check, not with a fixed one: a slow drift that stays under
// the limits at each check is never reported. A "check" from a script also moves the baseline for
// the next post-update.
bool eBugFinder::check() {
  if (!m_watched) return false;
  const eSRP current = m_watched->local();
  const bool scale = current.scale != m_remembered.scale;
  bool rotation, position;
  if (yawLimit > 0) {
    const float now = float(axisAngleFromQuat(current.rot).angle) * RADIANS_PER_ANGLE_UNIT;
    const float before = float(axisAngleFromQuat(m_remembered.rot).angle) * RADIANS_PER_ANGLE_UNIT;
    // A yawLimit of 10 is about 0.17453 radians; a change of 1820 angle units stays just below it
    // and 1821 reaches it.
    rotation = std::fabs(wrapAngle(now - before)) >= yawLimit * RADIANS_PER_DEGREE;
  } else {
    // Without a positive limit the comparison is exact, so the smallest difference counts. Scale
    // has no limit and is compared this way in both cases.
    rotation = !(current.rot == m_remembered.rot);
  }
  if (posLimit > 0)
    position = current.pos.distance(m_remembered.pos) >= posLimit;
  else
    position = !(current.pos == m_remembered.pos);
  const bool jumped = scale || rotation || position;
  if (jumped) {
    const eDrawContext* ctx = eDrawContext::global();
    printf("[BF]: frm #%i: ", ctx ? int(ctx->frameNumber) : 0);
    // When a limit is set the remembered values are printed above the new ones, so the size of the
    // jump can be read off.
    if (yawLimit > 0 || posLimit > 0) {
      printf("\n%s", VALUES_INDENT);
      printValues(m_remembered, position, rotation, scale);
      printf("%s", VALUES_INDENT);
    }
    printValues(current, position, rotation, scale);
  }
  // Updated even when nothing jumped, which keeps the comparison between neighbouring checks.
  m_remembered = current;
  return jumped;
}

// ---- eMtlConverter ----

int eMtlConverter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) e->enumStringProp("type", offsetof(eMtlConverter, type), "");
  return defaultClassHandler(object, msg);
}

int32_t eMtlConverter::surfaceCode() {
  if (type.isEmpty()) return EARWALK_CODE;
  for (const eSurfaceKind& kind : surfaceKinds)
    if (kind.name && type.equals(kind.name)) return kind.code;
  warning("unknown surface '%s': using EARWALK.", type.c_str());
  return EARWALK_CODE;
}

void eMtlConverter::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  printf("converting material: %s\n", type.c_str());
  const int32_t code = surfaceCode();
  eRefPtr<eBitmap> checker(new eCheckerboard(CHECKER_SIZE, CHECKER_SIZE, CHECKER_SQUARE, CHECKER_SQUARE,
                                             eBitmap::RGBX8, CHECKER_WHITE, CHECKER_BLACK));
  eRefPtr<eTexture> texture(new eTexture(checker.get()));
  CvtToChk convert(code, texture.get());
  // The traversal covers the whole current scene, not just the nodes of the gadget's actor.
  if (eScene* scene = eScene::current()) scene->accept(convert);
}

#pragma GCC diagnostic pop

void applyGrayMaterialToCollisionOnlyMeshes(eNode* root) {
  if (!root) return;
  // Two passes are needed: the list of drawn materials has to be complete before anything is
  // stripped. In a single pass, a collision mesh visited ahead of a drawn one would take the
  // textures off the material they share.
  CollectDrawnMaterials collect;
  root->accept(collect);
  Convert convert(collect.drawn);
  root->accept(convert);
}
