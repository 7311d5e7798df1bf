/*
 * Holds a material's texture layers, flag byte and render state, and carries them through cloning,
 * upload, text dumps and archives. The flag byte mixes single-bit switches with a blend mode
 * field, so a setter changes its own bits and keeps the others. Layers can be null, for instance
 * after setNumTextures has grown the array, so code that uses a layer tests it first. Constructors
 * and destructor keep s_liveCount in step.
 */
#include "engine/material/Material.h"

#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/material/MaterialContext.h"

E_IMPLEMENT_TABLE_CLASS(eMaterial, eMaterial, &defaultClassHandler)

namespace {
// Debug key that lists a material's layers in its dump.
constexpr int DUMP_LAYERS_KEY = 'T';
// Bytes of the smallest object reference an archive holds.
constexpr int32_t REFERENCE_BYTES = 4;
}  // namespace

eMaterial::eMaterial() { ++s_liveCount; }

// The default constructor it delegates to does the counting, so s_liveCount must not be raised
// again here.
eMaterial::eMaterial(eTexture* texture) : eMaterial() {
  if (texture) appendTexture(texture);
}

eMaterial::eMaterial(eBitmap* bitmap) : eMaterial() {
  if (bitmap) appendTexture(new eTexture(bitmap));
}

// The layer references are copied, so both materials point at the same textures. This constructor
// does not delegate and has to count itself.
eMaterial::eMaterial(const eMaterial* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_layers(source->m_layers), m_flags(source->m_flags), m_state(source->m_state),
      m_surface(source->m_surface), m_name(source->m_name), m_transparentLayer(source->m_transparentLayer),
      m_alphaRef(source->m_alphaRef) {
  ++s_liveCount;
}

eMaterial::~eMaterial() {
  // The context must drop its record of this material before the memory goes; there may be no
  // context at all.
  if (eMaterialContext* ctx = eMaterialContext::global()) ctx->forgetMaterial(this);
  --s_liveCount;
}

eObject* eMaterial::clone(Cloner& cloner) { return new eMaterial(this, cloner); }

eTexture* eMaterial::layer(int index) const {
  return index >= 0 && index < m_layers.count() ? m_layers[index].get() : nullptr;
}

// A negative count is taken as 0. Shrinking drops layers from the end, growing adds null ones.
void eMaterial::setNumTextures(int n) {
  if (n < 0) n = 0;
  while (m_layers.count() > n) m_layers.pop();
  while (m_layers.count() < n) m_layers.append(eRefPtr<eTexture>());
}

void eMaterial::appendTexture(eTexture* texture) { m_layers.append(eRefPtr<eTexture>(texture)); }

void eMaterial::setLayer(int index, eTexture* texture) {
  if (index >= 0 && index < m_layers.count()) m_layers[index] = texture;
}

void eMaterial::setTwoSided(bool on) { m_flags = on ? (m_flags | TWO_SIDED) : (m_flags & ~TWO_SIDED); }

void eMaterial::setAlphaTest(bool on) { m_flags = on ? (m_flags | ALPHA_TEST) : (m_flags & ~ALPHA_TEST); }

void eMaterial::setBlend(bool on) {
  // The whole blend field is cleared before the new mode goes in, otherwise bits of the old mode
  // would mix with it.
  m_flags = uint8_t((m_flags & ~BLEND_MASK) | ((on ? TM_BLEND : TM_OPAQUE) << BLEND_SHIFT));
}

const char* eMaterial::blendModeName(int32_t mode) {
  switch (mode) {
    case TM_OPAQUE: return "TM_OPAQUE";
    case TM_BLEND: return "TM_BLEND";
    case TM_ADDITIVE: return "TM_ADDITIVE";
    default: return "TM_<unknown>";
  }
}

void eMaterial::removed() { eFatal("removed"); }

void eMaterial::releaseTextures() {
  for (eRefPtr<eTexture>& t : m_layers)
    if (t) t->releaseTexture();
}

void eMaterial::uploadTextures() {
  eMaterialContext* ctx = eMaterialContext::global();
  // Without a context nothing is sent.
  if (!ctx) return;
  for (eRefPtr<eTexture>& t : m_layers) {
    eBitmap* bitmap = t ? t->bitmap() : nullptr;
    if (bitmap && bitmap->width() > 0 && bitmap->height() > 0) t->apply(*ctx);
  }
}

eString eMaterial::toString() const {
  eString text;
  if (m_flags & TWO_SIDED) text += "2sided ";
  if (m_flags & ON_TOP) text += "onTop ";
  eTexture* first = layer(0);
  text += first ? first->toString() : eString("no texture");
  text += surfacePropsToTag(m_surface);
  return text;
}

void eMaterial::dump(std::ostream& os, int indent) const {
  const std::string pad(size_t(indent + 4), ' ');
  os << pad << " Material: " << eString::format("0x%08X", uint32_t(uintptr_t(this))).c_str() << " / rc: "
     << refCount() << ": " << m_layers.count() << " maps, ";
  if (m_flags & TWO_SIDED) os << "2sided, ";
  if (m_flags & ON_TOP) os << "onTop, ";
  if (isTransparent()) os << "transparent, ";
  if (m_flags & ALPHA_TEST) os << "alphaTest, ";
  os << blendModeName(blendMode()) << ", " << "transpLayer: " << m_transparentLayer << ", "
     << surfacePropsToTag(m_surface).c_str() << (m_state ? m_state->toString().c_str() : "<no MS>") << "\n";
  if (!isKeyToggled(DUMP_LAYERS_KEY)) return;
  const std::string layerPad(size_t(indent + 7), ' ');
  for (const eRefPtr<eTexture>& t : m_layers)
    os << layerPad << (t ? t->toString().c_str() : "<no texture>") << "\n";
}

void eMaterial::serialize(Archive& ar) {
  int32_t count = m_layers.count();
  ar.serializeCount(count, REFERENCE_BYTES);
  if (ar.isLoading()) {
    // On loading, the old layers go first and the array is sized to the count just read, so the
    // loop below has one empty slot per stored reference.
    m_layers.clear();
    setNumTextures(count);
  }
  for (eRefPtr<eTexture>& t : m_layers) ar.serializeRef(t);
  ar.serializeByte(m_flags);
  if (ar.version() >= VERSION_STATE_REFERENCE) {
    ar.serializeRef(m_state);
  } else {
    // Older archives hold the state's data inline. Loading fills a new state, because the present
    // one may be shared with other materials; saving without a state creates a default one so that
    // the data is still written.
    if (ar.isLoading() || !m_state) m_state = new eMaterialState;
    m_state->serialize(ar);
  }
  m_surface.serialize(ar);
  serializeString(ar, m_name);
  ar.serializeFloat(m_transparentLayer);
  ar.serializeFloat(m_alphaRef);
  // Comes last because it needs the loaded flags: in older archives a material with both blending
  // and alpha test keeps only the test.
  if (ar.isLoading() && ar.version() < VERSION_ALPHA_TEST_ALONE && blendMode() == TM_BLEND && hasAlphaTest())
    m_flags &= uint8_t(~BLEND_MASK);
}
