// Debug drawing: the GL state report of eGLInfo and the lit shapes of rigid bodies, with a real context.
#include <gtest/gtest.h>

#include <string>

#include "engine/material/Material.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLInfo.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"

namespace {
// Kept at namespace scope so that the trace lambda, which captures nothing, can still append to
// it.
std::string s_report;
}  // namespace

TEST(GLInfo, ReportsTheStateAtItsDraw) {
  if (!portGlTestContext()) GTEST_SKIP() << "no display";
  eRefPtr<eGLInfo> info(new eGLInfo);
  EXPECT_EQ(info->flags() & (eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_DA),
            eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_DA);
  EXPECT_STREQ(info->name().c_str(), " *** eGLInfo *** ");
  EXPECT_EQ(eRefPtr<eGLInfo>(new eGLInfo(false, false))->flags() & eNode::DRAW_PASS_ALL, 0u);
  EXPECT_EQ(info->lastCullFrame(), -1);

  eDrawContext ctx;
  ctx.frameNumber = 7;
  // Two pass bits are set in the filter, yet the report below names one pass, 2.
  ctx.passFilter = eNode::DRAW_PASS_DA | eNode::DRAW_PASS_D2;
  EXPECT_EQ(info->cullTest(ctx), eObserver::VF_INSIDE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT2);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  // Red goes into the front diffuse colour alone. The emissive, ambient and specular lines
  // expected below are GL's default material values, so the test relies on nothing having changed
  // them earlier in this context.
  const GLfloat red[4] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
  s_report.clear();
  eGLInfo::traceHook = [](const char* line) { s_report += line; };
  info->innerDraw(ctx);
  // An empty lambda takes the hook's place, so later draws no longer add to s_report.
  eGLInfo::traceHook = [](const char*) {};
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT2);
  EXPECT_EQ(s_report,
            "pass: 2\n"
            "GLInfo: last vfCull frame:     7\n"
            "GL_FRONT / GL_EMMISIVE: 0.00, 0.00, 0.00, 1.00\n"
            "GL_FRONT / GL_AMBIENT: 0.20, 0.20, 0.20, 1.00\n"
            "GL_FRONT / GL_DIFfUSE: 1.00, 0.00, 0.00, 1.00\n"
            "GL_FRONT / GL_SPECULAR: 0.00, 0.00, 0.00, 1.00\n"
            "GL_COLOR_MATERIAL: 0\n"
            "GL_TEXTURE_2D:     0\n"
            "GL_LIGHTING:       1\n"
            "GL_LIGHT0: 0\nGL_LIGHT1: 0\nGL_LIGHT2: 1\nGL_LIGHT3: 0\nGL_LIGHT4: 0\nGL_LIGHT5: 0\nGL_LIGHT6: 0\n"
            "GL_LIGHT7: 0\n");
}

TEST(DebugDrawing, TranslucentBodyShapesDrawBlended) {
  if (!portGlTestContext()) GTEST_SKIP() << "no display";
  const float position[3] = {0, 0, 0};
  const float rotation[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float sides[3] = {1, 2, 3};
  setupDebugLighting();
  setDebugDrawColorAlpha(1, 0, 0, 0.5f);
  drawDebugBodyBox(position, rotation, sides);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLfloat diffuse[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  // The shape is drawn with its colour scaled and its alpha kept: red 1 becomes 0.7, while alpha
  // stays 0.5.
  EXPECT_FLOAT_EQ(diffuse[0], 0.7f);
  EXPECT_FLOAT_EQ(diffuse[3], 0.5f);
  // This colour has no alpha argument, and the two shapes drawn with it must leave blending off
  // again.
  setDebugDrawColor(1, 1, 1);
  drawDebugBodyCapsule(position, rotation, 2, 1);
  drawDebugSphereShaded(position, rotation, 1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
  // GL holds an error until it is read, so this one check covers every call since the last read.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
}

TEST(DebugDrawing, ATriangleMeshDrawsWithNoMaterialBound) {
  if (!portGlTestContext()) GTEST_SKIP() << "no display";
  eRefPtr<eDrawContext> ctx(new eDrawContext);
  eRefPtr<eMaterial> material(new eMaterial);
  // A material is bound first so that the null check below proves something. The mesh call takes
  // no context argument, yet it must leave this context with nothing bound.
  ctx->setMaterial(material.get(), 0);
  // Four points of three floats each. The triangle uses the first three, so (1, 0, 1) belongs to
  // no face.
  const float positions[12] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
  const int32_t triangles[3] = {0, 1, 2};
  drawDebugTriMesh({positions, triangles, 1});
  EXPECT_EQ(ctx->currentMaterial(), nullptr);
  glDisable(GL_BLEND);
}
