/*
 * Binds a shared bitmap with wrap and filter flags and an optional coordinate transform for
 * drawing, and reads the same bitmap for colour sampling. The flags drive apply, sample and
 * toString alike, while serialize translates them to and from the older archive form. Constructors
 * and the destructor keep s_liveCount in step.
 */
#include "engine/material/Texture.h"

#include <cstdint>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/material/MaterialContext.h"

E_IMPLEMENT_TABLE_CLASS(eTexture, eTexture, &defaultClassHandler)

eTexture::eTexture() { ++s_liveCount; }

eTexture::eTexture(eBitmap* bitmap) : m_bitmap(bitmap) { ++s_liveCount; }

eTexture::eTexture(const eTexture* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_flags(source->m_flags), m_transform(source->m_transform),
      m_parameter(source->m_parameter) {
  ++s_liveCount;
  // In a nonzero mode the copy shares the bitmap; in mode 0 the cloner supplies it. The transform
  // is shared in both.
  m_bitmap = cloner.mode() != 0 ? source->m_bitmap.get() : cloner.cloneAs(source->m_bitmap.get());
}

eTexture::~eTexture() { --s_liveCount; }

eObject* eTexture::clone(Cloner& cloner) { return new eTexture(this, cloner); }

void eTexture::serialize(Archive& ar) {
  ar.serializeRef(m_bitmap);
  if (ar.version() >= VERSION_FLAGS) {
    ar.serializeInt(m_flags);
  } else {
    int32_t repeatU = (m_flags & CLAMP_S) ? 0 : 1;
    int32_t repeatV = (m_flags & CLAMP_T) ? 0 : 1;
    ar.serializeInt(repeatU);
    ar.serializeInt(repeatV);
    // Loading rebuilds the flags from the defaults, so only the clamp bits come from the archive:
    // repeatU 0 and repeatV 1 give LINEAR_MAG | CLAMP_S, which is 5.
    if (ar.isLoading()) m_flags = DEFAULT_FLAGS | (repeatU == 0 ? CLAMP_S : 0) | (repeatV == 0 ? CLAMP_T : 0);
  }
  ar.serializeRef(m_transform);
  if (ar.version() >= VERSION_PARAMETER) ar.serializeFloat(m_parameter);
  else if (ar.isLoading()) m_parameter = 0;
}

eString eTexture::toString() const {
  eString text = eString::format("0x%08X ", uint32_t(uintptr_t(this)));
  if (m_bitmap) text += m_bitmap->toString();
  text += (m_flags & CLAMP_S) ? " CLAMP" : " REPEAT";
  text += " / ";
  text += (m_flags & CLAMP_T) ? " CLAMP" : " REPEAT";
  return text;
}

void eTexture::apply(eMaterialContext& ctx) {
  if (m_bitmap) m_bitmap->bind(ctx);
  ctx.setTextureParams(m_flags);
  ctx.setTexTransform(m_transform.get());
}

void eTexture::releaseTexture() {
  if (m_bitmap) m_bitmap->releaseTexture();
}

void eTexture::sample(float u, float v, uint8_t rgba[4]) const {
  // Opaque white is the answer without a bitmap.
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
  if (m_bitmap) m_bitmap->getPixelUV(u, v, !(m_flags & CLAMP_S), !(m_flags & CLAMP_T), rgba);
}
