#pragma once
// The stand-in for a double-buffered pixel buffer with render-to-texture: a framebuffer object over two colour
// textures, front and back, and one depth-stencil buffer. Drawing goes to the back texture; a swap makes the
// image drawn so far the front one and hands the previous front back for drawing.
#include <cstdint>

struct portFrameBuffer {
  uint32_t framebuffer = 0;
  uint32_t depthStencil = 0;
  uint32_t textures[2] = {0, 0};
  int width = 0;
  int height = 0;
  int back = 0;

  uint32_t backTexture() const { return textures[back]; }
  uint32_t frontTexture() const { return textures[1 - back]; }
};

// True when the current context offers framebuffer objects.
bool portFrameBuffersSupported();
// A buffer of the size with nearest filtering and clamped edges; null when the driver refuses it.
portFrameBuffer* portCreateFrameBuffer(int width, int height);
void portDestroyFrameBuffer(portFrameBuffer* buffer);
// Drawing goes to the buffer's back texture; null draws to the window again.
void portBindFrameBuffer(portFrameBuffer* buffer);
void portSwapFrameBuffer(portFrameBuffer* buffer);
