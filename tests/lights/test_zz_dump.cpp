/*
 * Draws one frame of the demo level and writes it as a binary PPM picture for viewing by eye, with
 * no check on its pixels.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>
#include "DemoLevel.h"
#include "LightsTestUtil.h"
#include "drawSceneFrame.h"
TEST(Dump, Frame) {
  ASSERT_TRUE(portGlTestContext());
  viewportWidthPixels = 256; viewportHeightPixels = 256;
  eRefPtr<eScene> scene = loadFromBytes<eScene>(saveToBytes(buildDemoLevel().get()));
  eObserver* o = static_cast<eObserver*>(scene->findChild(DEMO_OBSERVER_NAME));
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  drawSceneFrame(*ctx, scene.get(), o);
  std::vector<uint8_t> p(256*256*3);
  glReadPixels(0,0,256,256,GL_RGB,GL_UNSIGNED_BYTE,p.data());
  FILE* f = fopen("/tmp/lights_frame.ppm","wb"); fprintf(f,"P6 256 256 255\n");
  // GL's first row is the bottom one and a PPM starts at the top, so rows are written from 255
  // down.
  for (int y=255;y>=0;--y) fwrite(&p[y*256*3],1,256*3,f);
  fclose(f);
}
