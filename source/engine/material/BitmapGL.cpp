// The GL side of bitmaps: the texture object, made and filled on first bind.
#include <cstring>

#include "core/lang/Array.h"
#include "engine/material/Bitmap.h"
#include "port/gl/GL.h"

namespace {
// Formats whose bytes GL cannot take as pixels: they draw as the fallback.
bool isDrawable(int32_t format) {
  return eBitmap::bytesPerPixel(format) > 0 && format != eBitmap::CMPR && format != eBitmap::DXT1;
}

// Row alignment and length of the pixel buffer for the duration of one upload.
class UnpackRows {
 public:
  // Both old values are read before either is replaced, so the destructor can put them back.
  // Alignment 1 lets a row start at any byte: five RGB8 pixels take 15 bytes, and with an
  // alignment of 4 GL would look for the next row at byte 16.
  explicit UnpackRows(int32_t rowLength) {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &m_rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  }
  ~UnpackRows() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, m_alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, m_rowLength);
  }

 private:
  GLint m_alignment = 4;
  GLint m_rowLength = 0;
};
}  // namespace

void eBitmap::bind(eMaterialContext&) {
  if (m_width == 0 || m_height == 0) return;
  ++s_bindCount;
  // Without a texture name this is the first bind, or the first since releaseTexture. A bitmap
  // that cannot be drawn is turned into the fallback in place, so its own size is lost, and its
  // format too if GL cannot take it.
  if (!m_textureName) {
    compact();
    if (!isValid() || !isDrawable(m_format) || (isPalettized() && !m_palette)) {
      if (!isDrawable(m_format)) {
        freeBuffers();
        m_format = RGBA8;
      }
      resize(FALLBACK_SIZE, FALLBACK_SIZE);
      clear(FALLBACK_COLOUR);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    m_textureName = name;
  }
  // The upload goes to whichever texture is bound, so the bind has to come first.
  glBindTexture(GL_TEXTURE_2D, m_textureName);
  if (!m_uploaded) upload();
}

void eBitmap::upload() {
  // Leaving here keeps m_uploaded false, so the next bind tries again.
  if (!m_pixels || !isDrawable(m_format) || (isPalettized() && !m_palette)) return;
  if (isPalettized()) {
    // Indices are looked up here and GL gets plain RGBA: index 3 copies palette bytes 12 to 15.
    // Source rows are m_bufferWidth apart but only m_width pixels are copied, so the result is
    // tightly packed and uses row length 0.
    eArray<uint32_t> expanded(m_width * m_height);
    uint32_t* out = expanded.data();
    for (int32_t y = 0; y < m_height; ++y) {
      const uint8_t* row = m_pixels + int64_t(y) * m_bufferWidth;
      for (int32_t x = 0; x < m_width; ++x) memcpy(out++, m_palette + row[x] * 4, 4);
    }
    UnpackRows rows(0);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, expanded.data());
  } else {
    UnpackRows rows(m_bufferWidth);
    const GLenum external = m_format == RGB8 ? GL_RGB : GL_RGBA;
    if (m_noMipmaps)
      glTexImage2D(GL_TEXTURE_2D, 0, getBytesPerPixel(), m_width, m_height, 0, external, GL_UNSIGNED_BYTE,
                   m_pixels);
    else
      gluBuild2DMipmaps(GL_TEXTURE_2D, m_format == RGBA8 ? 4 : 3, m_width, m_height, external, GL_UNSIGNED_BYTE,
                        m_pixels);
  }
  m_uploaded = true;
}

// The previous binding is restored, so a caller's bound texture survives the call. Before the
// first bind only m_dirty changes, since that bind sends the current pixels anyway.
void eBitmap::updateTexture() {
  if (m_textureName && m_pixels) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    upload();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  }
  m_dirty = false;
}

// Abandoned GL objects are forgotten without a delete call. Clearing both fields makes the next
// bind create and fill a new texture.
void eBitmap::releaseTexture() {
  if (m_textureName && !glObjectsAbandoned) {
    GLuint name = m_textureName;
    glDeleteTextures(1, &name);
  }
  m_textureName = 0;
  m_uploaded = false;
}
