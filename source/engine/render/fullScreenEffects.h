#pragma once
// The frame drawn off-screen so that it can be read back in the same frame: the pixel buffer (a framebuffer
// object with a front and a back colour texture), its copy to the window, and the full-screen effects that
// read it: the mesh effect, the glow filter and the motion blur.
#include <cstdint>

class eDrawContext;
struct portFrameBuffer;

// The animated value that switches an effect on (not 0) and sets its strength: the operator gadget's alpha.
class eFSEffectCtrl {
 public:
  virtual float effectValue() = 0;

 protected:
  ~eFSEffectCtrl() = default;
};

// What the mesh effect draws over the frame image.
class eFullScreenMesh {
 public:
  virtual ~eFullScreenMesh() = default;
  // The material whose first layer the frame image takes the place of.
  virtual class eMaterial* effectMaterial() const = 0;
  virtual bool isClearAllowed() const = 0;
  virtual const float* clearColour() const = 0;
  virtual void drawScene(eDrawContext& ctx) = 0;
};

// The pixel buffer's size per window size: each side rounded up to a power of two.
bool isPowerOfTwo(int n);
int nextPowerOfTwo(int n);

// Creates the buffer for the window when supported (the window system's extensions and no "-nopb").
void initFSMB(bool supported);
// Re-creates the buffer when the rounded window size changed; answers whether it did.
bool resizePBuffer(int windowWidth, int windowHeight);
void releaseFSMB();
// Drawing goes to the buffer; answers it, or null without one.
portFrameBuffer* makePBufferCurrent();
// The image drawn so far becomes the front buffer; the back buffer holds the previous output.
void swapPBuffer();
void setPBufferViewport();
void setWindowViewport();
// Draws the buffer's back image into the window and makes the window current.
void returnToWindowContext();
// Records the window's size.
void saveWindowContext();
bool arePBuffersSupported();
bool isTexEnvCombineSupported();
// The buffer, or null.
const portFrameBuffer* currentPBuffer();

// The mesh effect, the glow and the motion blur, then the full-screen hook.
void drawFullScreenEffects();
// The one routine the frame calls after the scene and the effects (the full-screen sprite's); null for none.
using eFSDrawHook = void (*)(eDrawContext& ctx);
void gleSetFSDrawHook(eFSDrawHook hook);
eFSDrawHook currentFSDrawHook();
void drawFSMeshFX();
void drawFSGlowFilter();
void drawFSMotionBlur();
void gleSetFSMotionBlurCtrl(eFSEffectCtrl* ctrl);
void gleSetFSGlowFilterCtrl(eFSEffectCtrl* ctrl);
void gleSetCurrentFSMeshFX(eFullScreenMesh* effect);
eFullScreenMesh* currentFSMeshFX();

// Texture minus vertex colour, clamped at 0; and back to modulation.
void setTexEnvSubtract();
void setTexEnvModulate();
