#pragma once
// The GL window of the light tests, archive round trips in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/io/Archive.h"
#include "engine/input/FrameState.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"
#include "core/ArchiveBytes.h"

// Each test starts in the test window with the window as the viewport and GL's default 3D state.
class LightsGLTest : public testing::Test {
 protected:
  LightsGLTest() : m_hasContext(portGlTestContext()) {}

  void SetUp() override {
    ASSERT_TRUE(m_hasContext) << "the GL tests need an X display (run them under xvfb-run)";
    viewportWidthPixels = PORT_GL_TEST_WINDOW_SIZE;
    viewportHeightPixels = PORT_GL_TEST_WINDOW_SIZE;
    glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    while (glGetError() != GL_NO_ERROR) {
    }
  }

 private:
  bool m_hasContext;
};

