#include "engine/levelcompile/drawSceneView.h"

#include <string>

#include "engine/geometry/Billboard.h"
#include "engine/input/FrameState.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/render/DrawContext.h"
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
}  // namespace

void drawScenePasses(eDrawContext& ctx, eScene* scene) {
  const uint32_t base = isKeyToggled(KEY_SHOW_DISABLED) ? SHOWN_MASK : SHOWN_ENABLED_MASK;
  const bool trace = isKeyToggled(KEY_TRACE);
  if (isKeyToggled(KEY_ONE_PASS)) {
    drawPass(ctx, scene, base);
  } else {
    if (trace) traceSeparator(), traceLine("pass#1");
    drawPass(ctx, scene, eNode::DRAW_PASS_D1 | base);
    if (trace) traceSeparator(), traceLine("pass#2");
    drawPass(ctx, scene, eNode::DRAW_PASS_D2 | base);
  }
  if (isKeyToggled(KEY_PASS_3)) {
    ctx.setCullFace(eDrawContext::FACE_BACK);
    drawPass(ctx, scene, eNode::DRAW_PASS_D3 | base);
  }
  ctx.setCullFace(eDrawContext::FACE_BACK);
}

void drawSceneView(eDrawContext& ctx, eScene* scene, eObserver* observer) {
  ctx.scene = scene;
  eBillboard::setCamera(observer);
  ctx.setAmbientColor(scene->ambientColor());
  ctx.beginFrame(observer);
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
    setKeyPressCount(KEY_TRACE, 0);
  }
}
