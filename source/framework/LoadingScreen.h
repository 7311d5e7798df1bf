#pragma once
// eLoadingScreen: the picture, level name and progress bar drawn while a level loads. It listens to the file layer
// (stream progress while packed streams are read, file opens otherwise) and draws one whole frame per
// notification, pumping the window's events so that it stays responsive. Games replace it with their own.
#include <cstdint>

#include "core/io/FS.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eBitmap;
class eDrawContext;
class eMaterial;

// The 2D UI screen's rectangle of the background picture.
struct eScreenRect {
  float x, y, w, h;
  float u, v;  // texture coordinates at the far corner; (0, 0) at the near one
};

class eLoadingScreen : public eRefCounter, public eFS::FileOpenCallback, public eFS::StreamProgressCallback {
  E_DECLARE_CLASS(eLoadingScreen)
 public:
  static constexpr int32_t WIDE_PICTURE_WIDTH = 512;
  static constexpr int32_t WIDE_PICTURE_HEIGHT = 256;
  static constexpr float TEXT_X = 25;
  static constexpr float TEXT_BOTTOM_OFFSET = 45;
  static constexpr float TEXT_SCALE = 0.75f;
  static constexpr float BAR_X = 29;
  static constexpr float BAR_BOTTOM_OFFSET = 16;
  static constexpr float BAR_HEIGHT = 3;
  // File opens per drawn frame, and the sweep's half period in drawn frames.
  static constexpr int OPENS_PER_FRAME = 10;
  static constexpr int SWEEP_FRAMES = 40;
  static constexpr int32_t CHECKER_SIZE = 32;
  static constexpr int32_t CHECKER_CELL = 4;
  static constexpr const char* BAR_TEXTURE = "misc/powerBars/loading_bar.tga";
  static constexpr const char* DEFAULT_PICTURE = "levels/loading.bmp";

  eLoadingScreen();
  ~eLoadingScreen() override;

  virtual void begin(const char* name, int levelIndex);
  virtual void end();
  virtual eRefPtr<eBitmap> loadBackground(const char* name, int levelIndex);
  virtual void drawProgress(eDrawContext& ctx, float fraction, float brightness);
  virtual void drawBackground(eDrawContext& ctx);
  virtual void drawText(eDrawContext& ctx, float fraction, float brightness);
  virtual void drawBar(eDrawContext& ctx, float fraction);
  virtual eWString getText();
  virtual void loadBarMaterial();
  virtual void releaseBarMaterial();

  void prepare(eBitmap* bitmap);
  // One whole frame; a negative fraction draws the background alone at the brightness.
  void draw(float fraction, bool runHook, float brightness, int spare, bool wholePicture);
  void drawBackgroundPicture(eDrawContext& ctx, bool full, bool wholePicture);

  void fileOpened() override;
  void progress(int32_t bytesDone, int32_t bytesTotal) override;

  void setDisabled(bool on) { m_disabled = on; }
  bool isDisabled() const { return m_disabled; }
  void requestPrepare() { m_prepareRequested = true; }
  bool isActive() const { return m_active; }
  void setDrawBackground(bool on) { m_drawBackground = on; }
  int levelIndex() const { return m_levelIndex; }
  eMaterial* backgroundMaterial() const { return m_background.get(); }
  eMaterial* checkerMaterial() const { return m_checker.get(); }

  // The geometry, for the drawing and the tests.
  static eScreenRect backgroundRect(int32_t pictureWidth, int32_t pictureHeight, float screenWidth,
                                    float screenHeight, bool full, bool wholePicture);
  // Units of the bar's length covered in black at the fraction.
  static int barCover(float fraction, float barLength);
  // The fraction that the n-th file open draws, or a negative value when it draws nothing.
  static float openFraction(int openCount);
  // Done over total; a total of 0 counts as done.
  static float streamFraction(int32_t done, int32_t total);

 protected:
  bool m_disabled = false;
  bool m_active = false;
  int m_openCount = 0;
  bool m_prepareRequested = true;
  bool m_drawBackground = true;
  int m_levelIndex = -1;
  eRefPtr<eMaterial> m_background;
  eRefPtr<eMaterial> m_checker;
  eRefPtr<eMaterial> m_bar;
};

// A BMP file, or null when it cannot be read.
eRefPtr<eBitmap> loadPicture(const char* path);
