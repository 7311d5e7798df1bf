#pragma once
// The GL window of the render tests, pixel read-back and small textured materials.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"
#include "core/FatalMessage.h"

using Rgba = std::array<int, 4>;

// Each test starts in the test window with plain 2D state and the window as the viewport.
// The window opens before the members of derived fixtures are built, so they may issue GL calls.
class GLTest : public testing::Test {
 protected:
  GLTest() : m_hasContext(portGlTestContext()) {}

  void SetUp() override {
    ASSERT_TRUE(m_hasContext) << "the GL tests need an X display (run them under xvfb-run)";
    viewportWidthPixels = PORT_GL_TEST_WINDOW_SIZE;
    viewportHeightPixels = PORT_GL_TEST_WINDOW_SIZE;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDepthMask(GL_TRUE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  // (x, y) from the window's top-left corner.
  static Rgba pixelAt(int x, int y) {
    uint8_t p[4];
    glReadPixels(x, PORT_GL_TEST_WINDOW_SIZE - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  static bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
  static GLint intState(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
  }

 private:
  bool m_hasContext;
};

// A material over an image of size x size pixels of one colour (R | G << 8 | B << 16 | A << 24).
inline eRefPtr<eMaterial> plainMaterial(uint32_t colour, int layers = 1, int32_t size = 4) {
  eRefPtr<eMaterial> material(new eMaterial);
  for (int i = 0; i < layers; ++i) {
    eBitmap* bitmap = new eBitmap(size, size, eBitmap::RGBX8);
    bitmap->clear(colour);
    bitmap->setNoMipmaps(true);
    eTexture* texture = new eTexture(bitmap);
    texture->setFlags(eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS);
    material->appendTexture(texture);
  }
  return material;
}

inline std::string capturedStdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
