#pragma once
// The GL utility layer: 2D overlays and quads, full-screen pictures, GL state helpers, bitmap text and
// the debug text box, projections, SRPs on the GL matrix, small vector helpers and the texture overview.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class eMaterial;

// The virtual screen of 2D overlays: VIRTUAL_SCREEN_HEIGHT units high, that times the aspect wide, y down.
constexpr float VIRTUAL_SCREEN_HEIGHT = 448;
float virtualScreenWidth();
float virtualScreenHeight();

void pushOrtho2D(float left, float right, float bottom, float top);
void popOrtho2D();
// Triangle strips with texture coordinates (0, 0) at (x, y) and (1, 1) at (x + w, y + h).
void drawQuad2D(float x, float y, float w, float h);
void drawQuad2DUV(float x, float y, float w, float h, float ua, float va, float ub, float vb);
// One (u, v) pair per corner: (x, y), (x + w, y), (x, y + h), (x + w, y + h).
void drawQuad2DCorners(float x, float y, float w, float h, const float uv[8]);
void drawTintedQuad2D(float x, float y, float w, float h, const float rgb[3], float alpha);
// Mode 0 to 7 flips the picture: 1 vertically, 2 and 7 horizontally, 3 and 5 both ways, others not.
void drawColoredQuad2DMode(float x, float y, float w, float h, const float rgb[3], float alpha, int mode);

// Full-screen pictures sit in the top-left corner of a square buffer; the screen shows the part below.
constexpr int32_t FULL_SCREEN_PICTURE_SIZE = 512;
constexpr float FULL_SCREEN_PICTURE_U = 0.9375f;
constexpr float FULL_SCREEN_PICTURE_V = 0.53125f;
// Draws layer 0 over the virtual screen, then drops the reference.
void drawFullScreenPicture(eRefPtr<eMaterial> picture);
// A two-sided, clamped, unlit material holding the BMP file; larger files are cut to the buffer.
eRefPtr<eMaterial> loadFullScreenPicture(const eString& path);

// Reports one pending GL error with the label ("?" without one); always answers true.
bool checkGLError(const char* label);
void clearDepthAndStencil();
// Set while the 2D overlay group draws: depth functions then restore to GL_ALWAYS.
inline bool depthFuncOverride = false;
// The model-view matrix under which the 2D overlay group draws; read while depthFuncOverride is set.
inline eMatrix4 overlayModelview = eMatrix4::identity();
// Sets the depth function; answers the one to restore afterwards.
uint32_t setDepthFunc(uint32_t func);
void enableObjectLinearTexGen(const float sPlane[4], const float tPlane[4]);
void disableTexGen();

// A GLUT bitmap font handle; null selects the default 8 x 13 font.
void setBitmapFont(void* font);
// The text size of printfAt, from the smallest font (1) to the largest (DEBUG_TEXT_SIZES); 0 gives the default.
constexpr int DEFAULT_DEBUG_TEXT_SIZE = 3;
constexpr int DEBUG_TEXT_SIZES = 6;
void setDebugTextSize(int size);
void drawBitmapText(int x, int y, const char* text);
void drawBitmapText(const ePoint3& position, const char* text);
constexpr int TEXT_BOX_CHAR_WIDTH = 8;
constexpr int PRINTF_AT_BUFFER_SIZE = 1024;
// Yellow text on a black box; y in pixels from the bottom of the view.
void drawTextBox(int x, int y, const char* text);
void printfAt(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Load the projection, read it back into out and answer it; GL_MODELVIEW stays current.
eMatrix4& setPerspective(float fovy, float aspect, float nearDistance, float farDistance, eMatrix4& out);
eMatrix4& setOrthoProjection(float left, float right, float bottom, float top, float nearDistance,
                             float farDistance, eMatrix4& out);
eMatrix4& getModelviewMatrix(eMatrix4& out);
eMatrix4& getProjectionMatrix(eMatrix4& out);
void applyQuatRotation(const eQuat& rotation);
// Multiplies the GL matrix by the SRP: translate, rotate, scale.
void applySRP(const eSRP& srp);
void loadSRP(const eSRP& srp);
// The draw statistics of SRP applications and loads; no operation counts multi loads.
inline int32_t srpApplicationCount = 0;
inline int32_t srpLoadCount = 0;
inline int32_t multiLoadCount = 0;

// The index of the component of largest magnitude; ties keep the lower index.
int majorAxis(const ePoint3& v);
float powFloat(float base, float exponent);

// Weight 3 * (dx + 1) + (dy + 1) belongs to the neighbour dx columns and dy rows away.
struct eConvolutionKernel {
  float weights[9];
  float scale;
};
// Filters RGBA8 pixels in place, edge pixels standing in for neighbours outside the image.
void convolve3x3(uint8_t* pixels, int32_t width, int32_t height, const eConvolutionKernel& kernel);

// Every GL texture as a tile of a grid; the "T" debug key's press count picks the grid and blending.
void drawTextureOverview();
