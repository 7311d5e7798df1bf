/*
 * Lets the scene be drawn into an off-screen buffer with a back and a front image, applies effects
 * there and copies the result to the window. An effect swaps the images, reads the finished one as
 * the front texture and draws into the back one. The buffer's sides are powers of two, so the
 * frame fills only its lower left part and texture coordinates are scaled to match. Set up the
 * buffer first; then, for each frame, make it current, draw the scene, run the effects and return
 * to the window.
 */
#include "engine/render/fullScreenEffects.h"

#include <cstdio>

#include "core/platform/Log.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/Extensions.h"
#include "port/gl/FrameBuffer.h"
#include "port/gl/GL.h"
#include "port/gl/GLUT.h"

namespace {
// The motion blur lays this much of the new frame over the previous output.
constexpr float MOTION_BLUR_ALPHA = 0.1f;
// The glow's blurred copies are offset by this many pixels.
constexpr float GLOW_TAP_PIXELS = 2;

// A null buffer means that no off-screen drawing is possible, and the drawing functions test for
// it. The effect pointers are only borrowed: nothing here deletes them, so they must be cleared
// before their objects go.
struct PixelBufferState {
  portFrameBuffer* buffer = nullptr;
  bool supported = false;
  bool created = false;
  int windowWidth = 0;
  int windowHeight = 0;
  int colourBits = 0;
  int depthBits = 0;
  eFSEffectCtrl* motionBlur = nullptr;
  eFSEffectCtrl* glow = nullptr;
  eFullScreenMesh* mesh = nullptr;
} s;

eFSDrawHook s_fsDrawHook = nullptr;

int bits(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// The share of the buffer the window covers; a buffer must exist. For a window of 800x600 the
// buffer is 1024x1024, giving 0.78125 across and about 0.586 up.
float frameU() { return float(s.windowWidth) / float(s.buffer->width); }
float frameV() { return float(s.windowHeight) / float(s.buffer->height); }

// Binds no material and leaves the 2D state the full-screen quads need.
void beginQuads() {
  if (eDrawContext* ctx = eDrawContext::global()) ctx->unbindMaterial();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
}

// Tells the draw context what changed behind it: texture, culling and depth test are back as it had them.
void endQuads() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  if (eDrawContext* ctx = eDrawContext::global()) {
    ctx->forgetTexture();
    // Culling follows the material flags the context believes are applied, so its record and GL
    // agree again.
    const bool twoSided = ctx->appliedFlags() & eMaterial::TWO_SIDED;
    twoSided ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
}

// Nearest filtering keeps full-frame copies exact, as one window pixel takes one texel.
void bindImage(uint32_t texture) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

bool createBuffer(int width, int height) {
  s.buffer = portCreateFrameBuffer(width, height);
  if (!s.buffer) return false;
  printf("Created pbufer: %ix%i\n", s.buffer->width, s.buffer->height);
  return true;
}
}  // namespace

// Subtracting 1 flips the lowest set bit and all below it: 8 & 7 is 0, but 12 & 11 is 8. Zero
// would pass that test, hence the first condition.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// 800 gives 1024, 1024 stays, and 0 or less gives 1. The argument must not exceed 2^30, the
// largest power of two an int holds.
int nextPowerOfTwo(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

bool arePBuffersSupported() { return s.supported; }
bool isTexEnvCombineSupported() { return isGLExtensionSupported("GL_ARB_texture_env_combine"); }
const portFrameBuffer* currentPBuffer() { return s.buffer; }

void saveWindowContext() {
  s.windowWidth = glutGet(GLUT_WINDOW_WIDTH);
  s.windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
  s.colourBits = bits(GL_RED_BITS) + bits(GL_GREEN_BITS) + bits(GL_BLUE_BITS) + bits(GL_ALPHA_BITS);
  s.depthBits = bits(GL_DEPTH_BITS);
}

void initFSMB(bool supported) {
  printf("Init FSMB....\n");
  s.supported = supported && portFrameBuffersSupported();
  if (!s.supported) {
    printf("P-Buffers not created\n");
    return;
  }
  saveWindowContext();
  const int width = nextPowerOfTwo(s.windowWidth);
  const int height = nextPowerOfTwo(s.windowHeight);
  printf(" * screen settings  %ix%ix%i DEPTH: %i\n", s.windowWidth, s.windowHeight, s.colourBits, s.depthBits);
  printf(" * pbuffer settings %ix%ix%i\n", width, height, s.colourBits);
  portBindFrameBuffer(nullptr);
  if (createBuffer(width, height)) {
    makePBufferCurrent();
    s.created = true;
  } else {
    releaseFSMB();
  }
}

// True means the old buffer is gone, even if no new one could be made, so textures taken from it
// are no longer valid. The new window size is recorded even when the buffer is kept: going from
// 800x600 to 900x700 still fits 1024x1024 and changes only the part in use. A new buffer is not
// made current here.
bool resizePBuffer(int windowWidth, int windowHeight) {
  checkGLError("resizePBuffer");
  if (!s.buffer) return false;
  s.windowWidth = windowWidth;
  s.windowHeight = windowHeight;
  const int width = nextPowerOfTwo(windowWidth);
  const int height = nextPowerOfTwo(windowHeight);
  if (width == s.buffer->width && height == s.buffer->height) return false;
  // The buffer is unbound before it is destroyed, so that drawing does not stay directed at it.
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(s.buffer);
  s.buffer = nullptr;
  if (!createBuffer(width, height)) {
    s.created = false;
    return true;
  }
  return true;
}

void releaseFSMB() {
  if (!s.supported || !s.buffer) return;
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(s.buffer);
  s.buffer = nullptr;
  printf("Released FSMB\n");
  s.created = false;
}

portFrameBuffer* makePBufferCurrent() {
  if (!s.buffer) return nullptr;
  checkGLError("B wglMakeCurrent");
  portBindFrameBuffer(s.buffer);
  checkGLError("A wglMakeCurrent");
  return s.buffer;
}

void swapPBuffer() {
  if (s.buffer) portSwapFrameBuffer(s.buffer);
}

void setPBufferViewport() {
  if (s.buffer) glViewport(0, 0, s.buffer->width, s.buffer->height);
}

void setWindowViewport() {
  if (s.buffer) glViewport(0, 0, s.windowWidth, s.windowHeight);
}

// Shows the back image, the one drawn last. The target changes before the copy, so the buffer is
// read as a texture and not drawn into at the same time.
void returnToWindowContext() {
  if (!s.buffer) return;
  beginQuads();
  portBindFrameBuffer(nullptr);
  glViewport(0, 0, s.windowWidth, s.windowHeight);
  bindImage(s.buffer->backTexture());
  pushOrtho2D(0, 1, 0, 1);
  glColor4f(1, 1, 1, 1);
  drawQuad2DUV(0, 0, 1, 1, 0, 0, frameU(), frameV());
  popOrtho2D();
  endQuads();
}

// Each pass works on the result of the one before, so the order shows: the glow also brightens the
// mesh effect, and the blur smears both. The hook draws last, over the finished effects.
void drawFullScreenEffects() {
  drawFSMeshFX();
  drawFSGlowFilter();
  drawFSMotionBlur();
  if (s_fsDrawHook)
    if (eDrawContext* ctx = eDrawContext::global()) s_fsDrawHook(*ctx);
}

void gleSetFSDrawHook(eFSDrawHook hook) { s_fsDrawHook = hook; }
eFSDrawHook currentFSDrawHook() { return s_fsDrawHook; }

void gleSetFSMotionBlurCtrl(eFSEffectCtrl* ctrl) { s.motionBlur = ctrl; }

void gleSetFSGlowFilterCtrl(eFSEffectCtrl* ctrl) {
  printf("gleSetFSGlowFilterCtrl\n");
  s.glow = ctrl;
}

// Pass null to release the current mesh before setting another. A non-null mesh set over another
// is still accepted, after a warning.
void gleSetCurrentFSMeshFX(eFullScreenMesh* effect) {
  if (s.mesh && effect)
    printf("Warning: gleSetCurrentFSMeshFX function call with new mesh, when CurrentFSMeshFX was not released\n");
  s.mesh = effect;
}

eFullScreenMesh* currentFSMeshFX() { return s.mesh; }

// The result is the texture minus the current colour, with negative values cut to 0. Call
// setTexEnvModulate afterwards, or later textures would be subtracted too.
void setTexEnvSubtract() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_SUBTRACT);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

void setTexEnvModulate() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }

void drawFSMeshFX() {
  if (!s.buffer || !s.mesh) return;
  eDrawContext* ctx = eDrawContext::global();
  swapPBuffer();
  if (s.mesh->isClearAllowed()) {
    const float* c = s.mesh->clearColour();
    glClearColor(c[0], c[1], c[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Turns the image upside down within the used part: v = 0 reads the frame's top edge at frameV()
  // and v = 1 reads 0.
  glTranslatef(0, frameV(), 0);
  glScalef(frameU(), -frameV(), 1);
  glMatrixMode(GL_MODELVIEW);
  if (ctx) ctx->setMaterial(s.mesh->effectMaterial(), 0);
  // Bound after the material, so that the scene's image takes the place of the material's own
  // texture.
  glBindTexture(GL_TEXTURE_2D, s.buffer->frontTexture());
  if (ctx) s.mesh->drawScene(*ctx);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  if (ctx) {
    ctx->setTexTransform(nullptr);
    ctx->unbindMaterial();
    // The texture was bound behind the context's back; without this it could take a stale binding
    // for current.
    ctx->forgetTexture();
  }
}

// Works in two steps: a darkened half-size copy keeps only the bright parts, then four shifted
// copies of it are added to the scene. With an effect value of 0.25 the first step subtracts 0.75,
// so 0.9 becomes 0.15 and 0.5 becomes 0; each copy then adds a quarter of that, 0.15 in all where
// the four overlap.
void drawFSGlowFilter() {
  if (!s.buffer || !s.glow || !isTexEnvCombineSupported()) return;
  const float a = s.glow->effectValue();
  if (a == 0) return;
  beginQuads();
  swapPBuffer();
  glViewport(0, 0, s.windowWidth / 2, s.windowHeight / 2);
  bindImage(s.buffer->frontTexture());
  pushOrtho2D(0, 1, 0, 1);
  setTexEnvSubtract();
  glColor4f(1 - a, 1 - a, 1 - a, 1);
  drawQuad2DUV(0, 0, 1, 1, 0, 0, frameU(), frameV());
  setTexEnvModulate();
  popOrtho2D();

  glViewport(0, 0, s.windowWidth, s.windowHeight);
  // The second swap makes the small copy readable and brings the untouched scene back as the
  // target.
  swapPBuffer();
  bindImage(s.buffer->frontTexture());
  // Adds the quad's colour and multiplies what lies beneath by the quad's alpha, so opaque texels
  // leave the scene at full strength.
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  pushOrtho2D(0, 1, 0, 1);
  glEnable(GL_BLEND);
  glColor4f(a, a, a, 1);
  const float dx = GLOW_TAP_PIXELS / float(s.windowWidth);
  const float dy = GLOW_TAP_PIXELS / float(s.windowHeight);
  const float offsets[4][2] = {{-dx, dy}, {dx, dy}, {-dx, -dy}, {dx, -dy}};
  // The copy covers half the frame each way, hence the halved coordinates.
  for (const auto& o : offsets) drawQuad2DUV(o[0], o[1], 1, 1, 0, 0, frameU() / 2, frameV() / 2);
  popOrtho2D();
  endQuads();
  glEnable(GL_ALPHA_TEST);
  if (eDrawContext* ctx = eDrawContext::global()) ctx->noteAlphaTestOn();
}

// The image that becomes the target keeps nine tenths of its content and takes one tenth of the
// new frame: a white pixel over black comes out at 0.1. The effect value only switches the blur
// on; the strength is fixed.
void drawFSMotionBlur() {
  if (!s.motionBlur || !s.supported || !s.created || !s.buffer) return;
  if (s.motionBlur->effectValue() == 0) return;
  beginQuads();
  swapPBuffer();
  bindImage(s.buffer->frontTexture());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  pushOrtho2D(0, 1, 0, 1);
  glColor4f(1, 1, 1, MOTION_BLUR_ALPHA);
  drawQuad2DUV(0, 0, 1, 1, 0, 0, frameU(), frameV());
  popOrtho2D();
  endQuads();
}
