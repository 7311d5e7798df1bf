#pragma once
// One frame of a scene as the application draws it: the opaque pass, then the blended pass, through the draw context.
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "port/gl/GL.h"

inline void drawSceneFrame(eDrawContext& ctx, eScene* scene, eObserver* observer) {
  static constexpr uint32_t PASSES[] = {eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA,
                                        eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_DA};
  const float* bg = scene->backgroundColor();
  glClearColor(bg[0], bg[1], bg[2], 1);
  // As the game's frame clear: a blended draw of the last frame may have left depth writes off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  ctx.setAmbientColor(scene->ambientColor());
  ctx.beginFrame(observer);
  ctx.matrixStack.push();
  for (uint32_t pass : PASSES) {
    ctx.passFilter = pass;
    scene->outerDraw(ctx);
    ctx.flushMultiXforms(nullptr);
  }
  ctx.matrixStack.pop();
  ctx.endFrame();
}
