/*
 * Draws a view as a series of filtered walks over the same scene. runPasses turns the debug keys
 * into flag masks and hands each to a callback, which draws either the scene or the overlay with
 * that mask as the pass filter. Both view functions wrap their passes in beginFrame and endFrame
 * and in a push and pop of the matrix stack.
 */
#include "engine/levelcompile/drawSceneView.h"

#include <string>

#include "engine/geometry/Billboard.h"
#include "engine/input/FrameState.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"

namespace {
constexpr int KEY_SHOW_DISABLED = 'v';
constexpr int KEY_ONE_PASS = 34;
constexpr int KEY_PASS_3 = 'w';
constexpr int KEY_TRACE = '^';
constexpr uint32_t SHOWN_MASK = eNode::SHOWN;
constexpr uint32_t SHOWN_ENABLED_MASK = eNode::SHOWN | eNode::ENABLED;
constexpr int SEPARATOR_HYPHENS = 77;
constexpr const char* TRACE_END = "end of frame trace";

void traceLine(const std::string& text) {
  theIndentStream.write(text.c_str());
  theIndentStream.endLine();
}

void traceSeparator() { traceLine("// " + std::string(SEPARATOR_HYPHENS, '-') + " // "); }

void drawPass(eDrawContext& ctx, eScene* scene, uint32_t mask) {
  ctx.passFilter = mask;
  ctx.cullState = eObserver::VF_ISECT;
  scene->outerDraw(ctx);
  ctx.flushMultiXforms(nullptr);
}

// The passes the debug keys choose, each drawn by draw (the pass's mask).
template <typename Draw>
void runPasses(eDrawContext& ctx, bool trace, Draw draw) {
  // With 'v' off, pass 1 asks for DRAW_PASS_D1, SHOWN and ENABLED together; with it on, ENABLED is
  // dropped from the mask and disabled nodes qualify too.
  const uint32_t base = isKeyToggled(KEY_SHOW_DISABLED) ? SHOWN_MASK : SHOWN_ENABLED_MASK;
  if (isKeyToggled(KEY_ONE_PASS)) {
    draw(base);
  } else {
    if (trace) traceSeparator(), traceLine("pass#1");
    draw(eNode::DRAW_PASS_D1 | base);
    if (trace) traceSeparator(), traceLine("pass#2");
    draw(eNode::DRAW_PASS_D2 | base);
  }
  // Pass 3 comes on top of either choice above, the single pass included.
  if (isKeyToggled(KEY_PASS_3)) {
    ctx.setCullFace(eDrawContext::FACE_BACK);
    draw(eNode::DRAW_PASS_D3 | base);
  }
  ctx.setCullFace(eDrawContext::FACE_BACK);
}
}  // namespace

void drawScenePasses(eDrawContext& ctx, eScene* scene) {
  runPasses(ctx, isKeyToggled(KEY_TRACE), [&](uint32_t mask) { drawPass(ctx, scene, mask); });
}

void drawSceneOverlay(eDrawContext& ctx, eOrtho2D* overlay, eObserver* observer) {
  ctx.beginFrame(observer);
  ctx.matrixStack.push();
  overlay->setDrawingAlone(true);
  runPasses(ctx, false, [&](uint32_t mask) {
    // The overlay is the root of this walk, so its own visibility and flags are tested here, anew
    // for each pass.
    if (!overlay->isFrameVisible() || !overlay->hasFlags(mask)) return;
    ctx.passFilter = mask;
    ctx.cullState = eObserver::VF_INSIDE;
    overlay->outerDraw(ctx);
    ctx.flushMultiXforms(nullptr);
  });
  overlay->setDrawingAlone(false);
  ctx.matrixStack.pop();
  ctx.endFrame();
}

void drawSceneView(eDrawContext& ctx, eScene* scene, eObserver* observer) {
  ctx.scene = scene;
  eBillboard::setCamera(observer);
  ctx.setAmbientColor(scene->ambientColor());
  ctx.beginFrame(observer);
  // Set before the passes run; without the hook frameVisMask keeps the value it had.
  if (theLevelCompileHooks.visibleCellMask) frameVisMask = theLevelCompileHooks.visibleCellMask(scene, ctx);
  ctx.matrixStack.push();
  drawScenePasses(ctx, scene);
  ctx.matrixStack.pop();
  theTrash.draw(ctx);
  if (theLevelCompileHooks.showVisibleCells) theLevelCompileHooks.showVisibleCells();
  ctx.endFrame();
  if (isKeyToggled(KEY_TRACE)) {
    traceSeparator();
    traceLine(TRACE_END);
    // A count of 0 switches the key off again, so the trace ends with the view that has just been
    // drawn.
    setKeyPressCount(KEY_TRACE, 0);
  }
}
