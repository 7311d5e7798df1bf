/*
 * Builds an off-screen render target whose colour attachment alternates between two textures, so
 * that the finished image can be used while the next one is drawn. Creation makes both textures
 * and one shared depth-stencil buffer, then attaches the texture at index 0; a swap flips the
 * index and attaches the other texture to the same framebuffer object. Callers need the GL context
 * current.
 */
#include "port/gl/FrameBuffer.h"

#include "port/gl/Extensions.h"
#include "port/gl/GL.h"

namespace {
// Acts on whichever framebuffer is bound, so b's own must be bound first.
void attachBack(portFrameBuffer* b) {
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b->backTexture(), 0);
}
}  // namespace

bool portFrameBuffersSupported() { return isGLExtensionSupported("GL_ARB_framebuffer_object"); }

portFrameBuffer* portCreateFrameBuffer(int width, int height) {
  if (!portFrameBuffersSupported()) return nullptr;
  auto* b = new portFrameBuffer;
  b->width = width;
  b->height = height;
  GLint previous = 0;
  // The caller's texture binding is put back after the loop; the renderbuffer and framebuffer
  // bindings end at 0 instead.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenTextures(2, b->textures);
  for (uint32_t texture : b->textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  glGenRenderbuffers(1, &b->depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, b->depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &b->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, b->framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, b->depthStencil);
  attachBack(b);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || glGetError() != GL_NO_ERROR) {
    portDestroyFrameBuffer(b);
    return nullptr;
  }
  return b;
}

void portDestroyFrameBuffer(portFrameBuffer* b) {
  if (!b) return;
  if (b->framebuffer) glDeleteFramebuffers(1, &b->framebuffer);
  if (b->depthStencil) glDeleteRenderbuffers(1, &b->depthStencil);
  glDeleteTextures(2, b->textures);
  delete b;
}

void portBindFrameBuffer(portFrameBuffer* b) { glBindFramebuffer(GL_FRAMEBUFFER, b ? b->framebuffer : 0); }

void portSwapFrameBuffer(portFrameBuffer* b) {
  // The binding found on entry is restored, so a swap may happen while drawing goes elsewhere.
  // Only colour is exchanged: the depth-stencil contents carry over.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  b->back = 1 - b->back;
  glBindFramebuffer(GL_FRAMEBUFFER, b->framebuffer);
  attachBack(b);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}
