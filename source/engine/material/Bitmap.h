#pragma once
// eBitmap: an in-memory image in one of the pixel formats, with an optional palette and its GL texture.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class eMaterialContext;

class eBitmap : public eRefCounter {
  E_DECLARE_CLASS(eBitmap)
 public:
  enum Format : int32_t {
    RGBA8 = 0,
    RGB8 = 1,
    PAL8_RGBA8 = 2,
    PAL8_RGBX8 = 3,
    RGBX8 = 4,
    PAL8_RGBA8_IDTEX8 = 5,
    PAL8_RGBX8_IDTEX8 = 6,
    RGBA8_SWIZZLED = 44,
    RGBX8_SWIZZLED = 45,
    PAL8_SWIZZLED_A = 46,
    PAL8_SWIZZLED_X = 47,
    CMPR = 77,
    DXT1 = 78,
  };
  static constexpr int32_t PALETTE_ENTRIES = 256;
  static constexpr int32_t PALETTE_BYTES = PALETTE_ENTRIES * 4;
  static constexpr int32_t MAX_TEXTURE_SIZE = 2048;
  // What an unusable image is drawn as.
  static constexpr int32_t FALLBACK_SIZE = 32;
  static constexpr uint32_t FALLBACK_COLOUR = 0xFF0000FFu;  // opaque red, R | G << 8 | B << 16 | A << 24
  // Archives from this version on store the buffer size apart from the logical size.
  static constexpr int32_t VERSION_BUFFER_SIZE = 107;

  eBitmap();
  // Allocates the pixels (contents undefined) and, for palettised formats, the palette.
  eBitmap(int32_t width, int32_t height, int32_t format);
  // Takes ownership of the buffers (allocated with new[]).
  eBitmap(int32_t width, int32_t height, uint8_t* pixels, int32_t format);
  eBitmap(int32_t width, int32_t height, uint8_t* pixels, uint8_t* palette, int32_t format);
  eBitmap(const eBitmap* source, Cloner& cloner);
  ~eBitmap() override;
  eBitmap(const eBitmap&) = delete;
  eBitmap& operator=(const eBitmap&) = delete;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override;
  eString toString() const override;
  // True for a power-of-two size from 1 to MAX_TEXTURE_SIZE with pixels.
  virtual bool isValid() const;

  static int32_t bytesPerPixel(int32_t format);
  static const char* formatName(int32_t format);
  static bool isPalettized(int32_t format);
  static bool hasAlpha(int32_t format);
  // Pixel bytes of a buffer of that size; INT64_MAX when that does not fit in 64 bits, so that sizes read
  // from files cannot wrap.
  static int64_t dataSize(int64_t bufferWidth, int64_t bufferHeight, int32_t format);

  int32_t getBytesPerPixel() const { return bytesPerPixel(m_format); }
  int32_t getDataSize() const { return int32_t(dataSize(m_bufferWidth, m_bufferHeight, m_format)); }
  int32_t getTotalSize() const { return getDataSize() + (isPalettized() ? PALETTE_BYTES : 0); }
  const char* getFormatName() const { return formatName(m_format); }
  bool isPalettized() const { return isPalettized(m_format); }
  bool hasAlpha() const { return hasAlpha(m_format); }

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  int32_t bufferWidth() const { return m_bufferWidth; }
  int32_t bufferHeight() const { return m_bufferHeight; }
  int32_t format() const { return m_format; }
  int32_t rowSize() const { return getBytesPerPixel() * m_bufferWidth; }
  uint8_t* pixels() { return m_pixels; }
  const uint8_t* pixels() const { return m_pixels; }
  uint8_t* palette() { return m_palette; }
  const uint8_t* palette() const { return m_palette; }
  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  uint32_t textureName() const { return m_textureName; }
  bool isUploaded() const { return m_uploaded; }
  bool noMipmaps() const { return m_noMipmaps; }
  void setNoMipmaps(bool on) { m_noMipmaps = on; }
  bool isDirty() const { return m_dirty; }

  // RGBA bytes of a pixel; a wrapped coordinate is masked with size - 1, else clamped.
  void getPixel(int32_t x, int32_t y, bool wrapX, bool wrapY, uint8_t rgba[4]) const;
  void getPixelUV(float u, float v, bool wrapU, bool wrapV, uint8_t rgba[4]) const;
  // Colours are R | G << 8 | B << 16 | A << 24.
  void setPixel(int32_t x, int32_t y, uint32_t colour);
  void clear(uint32_t colour);
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void setBorders(uint32_t colour);

  // Takes ownership of the buffer (new[]); the old one is freed.
  void setData(uint8_t* pixels);
  void setPalette(uint8_t* palette);
  // Relabels the pixels without converting them.
  void setFormatCode(int32_t format) { m_format = format; }
  void setSize(int32_t width, int32_t height);
  // Copies the top-left width x height pixels into a tight buffer when the buffer is larger.
  void compact();
  void resize(int32_t width, int32_t height);
  void transpose();
  void copy(const eBitmap& other);
  void convertTo(int32_t target);
  // Every block of 32 palette entries exchanges entries 8-15 with 16-23.
  void swizzlePalette();
  // Widens the buffer and places up to MAX_ATLAS_LEVELS halved copies beside the image.
  void buildMipAtlas();
  static constexpr int32_t MAX_ATLAS_LEVELS = 6;
  static constexpr int32_t MIN_ATLAS_SIZE = 16;

  // Reads an image file chosen by its extension: "tga", "bmp" or "ifl".
  static eRefPtr<eBitmap> load(const eString& name);

  // Makes the texture current, creating and uploading it on first use.
  void bind(eMaterialContext& ctx);
  // Re-uploads changed pixels without disturbing the current binding.
  void updateTexture();
  void releaseTexture();
  void lock() {}
  void markDirty() { m_dirty = true; }

  static int liveCount() { return s_liveCount; }
  // Texture binds since the draw statistics were last reset.
  static int32_t bindCount() { return s_bindCount; }
  static void resetBindCount() { s_bindCount = 0; }

 private:
  // Sends the pixels to the bound texture.
  void upload();
  void freeBuffers();

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bufferWidth = 0;
  int32_t m_bufferHeight = 0;
  uint32_t m_textureName = 0;
  uint8_t* m_pixels = nullptr;
  uint8_t* m_palette = nullptr;
  int32_t m_format = RGBA8;
  eString m_name;
  bool m_uploaded = false;
  bool m_noMipmaps = false;
  bool m_dirty = false;

  static inline int s_liveCount = 0;
  static inline int32_t s_bindCount = 0;
};
