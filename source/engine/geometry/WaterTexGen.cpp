/*
 * Animates water meshes by blending noise frames, and rewrites texture alpha from luminance or a
 * ring pattern. Construction keeps the set's undisturbed arrays and samples the noise once into
 * the frames; each later apply blends two neighbouring frames and writes positions, normals and
 * colours into the set, starting from the kept arrays. attachWaterModifiers walks a subtree and
 * installs generators on the meshes that qualify. The alpha functions work on bitmaps alone and
 * share no state with the generator.
 */
#include "engine/geometry/WaterTexGen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/Noise.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"

E_IMPLEMENT_TABLE_CLASS(eWaterTexGen, eWaterTexGen, &defaultClassHandler)

namespace {
// Frames per unit of draw-context time, 0.125: the inverse of TIME_PER_FRAME, so the two must
// change together.
constexpr float TIME_SCALE = 0.5f * 0.25f;
constexpr float HEIGHT_NOISE_SCALE = 0.5f;
constexpr float HEIGHT_DIVISOR = 6;
constexpr float NORMAL_KEEP = 0.6f;
constexpr float NORMAL_BEND = 0.4f;
constexpr float BRIGHTNESS_BASE = 0.4f;
constexpr float LUMINANCE_RED = 0.257f;
constexpr float LUMINANCE_GREEN = 0.504f;
constexpr float LUMINANCE_BLUE = 0.098f;
constexpr int RIPPLE_LAYER = 1;
constexpr int RIPPLE_ALPHA_BASE = 32;
constexpr float RIPPLE_ALPHA_RANGE = 64;

template <typename A>
void detachIfShared(eRefPtr<A>& ref) {
  // Writing into a shared array would move the other sets that hold it, so a shared one is
  // detached first.
  if (ref && isGeoArrayShared(ref)) cowDetach(ref);
}

class AttachWaterModifiers : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (!node->isKindOf<eTriMesh>()) return CONTINUE;
    auto* mesh = static_cast<eTriMesh*>(node);
    eMaterial* material = mesh->material();
    // A mesh that already has a modifier is skipped, so walking the same subtree twice adds no
    // second generator.
    if (material && (material->surface().word & eSurfaceProps::WATER) && !mesh->modifier() && mesh->geoSet())
      mesh->setModifier(new eWaterTexGen(mesh, mesh->geoSet(), 0));
    return CONTINUE;
  }
};
}  // namespace

eWaterTexGen::eWaterTexGen(eTriMesh* mesh, eGeoSet* set, int32_t index) : m_mesh(mesh), m_set(set), m_index(index) {
  {
    Cloner cloner;
    m_texCoords = cloner.cloneAs(index >= 0 && index < eGeoSet::MAX_TEXCOORD_SETS ? set->texCoords(index) : nullptr);
    m_basePositions = cloner.cloneAs(set->positions());
  }
  set->setFlags(eGeoSet::DEFORMED);
  // The normals must exist before they are cloned below: apply displaces along the clone and does
  // nothing for a set without normals.
  if (!set->normals()) {
    auto* normals = new e3fXArray(set->vertexCount());
    for (int32_t v = 0; v < normals->count(); ++v) normals->set(v, ePoint4{0, 0, 1, 0});
    set->setNormalArray(normals);
  }
  {
    Cloner cloner;
    m_baseNormals = cloner.cloneAs(set->normals());
  }
  // The old colours are kept by reference, not cloned, because the set gets a new white array to
  // write to. They must be fetched before setColorArray replaces them.
  m_baseColours = set->colours();
  auto* colours = new eColourArray(set->vertexCount());
  for (int32_t v = 0; v < colours->count(); ++v) colours->set(v, ePoint4{1, 1, 1, 1});
  set->setColorArray(colours);
  set->rebuildAABBTree();
  if (mesh) mesh->invalidateBoxBound();
  computeFrames();
}

// Samples the noise at each vertex's world position, so neighbouring meshes continue one another's
// waves. The parent transform is read here only; moving the mesh later leaves the frames as they
// are.
void eWaterTexGen::computeFrames() {
  eMatrix4 s = eMatrix4::identity();
  if (m_mesh)
    if (eTransform* t = m_mesh->getParentTransform()) t->world().writeMatrix(s);
  int32_t n = m_basePositions ? m_basePositions->count() : 0;
  auto h = [](float a, float b, float t) { return HEIGHT_NOISE_SCALE * noise3(ePoint3{a, b, t}); };
  for (int i = 0; i < FRAME_COUNT; ++i) {
    float t = float(i) * FRAME_TIME_STEP;
    auto* frame = new eGeoArray<ePoint4>(n);
    for (int32_t v = 0; v < n; ++v) {
      const ePoint4& p = (*m_basePositions)[v];
      ePoint3 w = s.transformPointCopy(ePoint3{p.x, p.y, p.z});
      float x = w.x / WORLD_PER_NOISE;
      float y = w.y / WORLD_PER_NOISE;
      float h0 = h(x, y, t);
      // The slope comes from two more samples one noise unit away along x and y. The cross product
      // is proportional to (h0 - h1, h0 - h2, 1), so level noise gives the normal (0, 0, 1).
      ePoint3 p0{WORLD_PER_NOISE * x, WORLD_PER_NOISE * y, WORLD_PER_NOISE * h0};
      ePoint3 p1{WORLD_PER_NOISE * (x + 1), WORLD_PER_NOISE * y, WORLD_PER_NOISE * h(x + 1, y, t)};
      ePoint3 p2{WORLD_PER_NOISE * x, WORLD_PER_NOISE * (y + 1), WORLD_PER_NOISE * h(x, y + 1, t)};
      ePoint3 normal = (p1 - p0).cross(p2 - p0);
      if (normal.squaredLength() != 0) normal.normalize();
      // The fourth component carries the displacement: a height of 0.3 is stored as 1024 * 0.3 / 6
      // = 51.2 units.
      frame->set(v, ePoint4{normal.x, normal.y, normal.z, WORLD_PER_NOISE * h0 / HEIGHT_DIVISOR});
    }
    m_frames[i] = frame;
  }
}

void eWaterTexGen::apply(eGeoSet*, eDrawContext& ctx) {
  if (!m_set || !m_set->normals()) return;
  double t = double(ctx.currentTime * TIME_SCALE);
  // The whole part picks the frame and the fraction is the blend weight. Time 124 gives 15.5:
  // frames 15 and 0, half of each.
  double whole = std::trunc(t);
  float f = float(t - whole);
  int a = int(std::fmod(whole, double(FRAME_COUNT)));
  // fmod keeps the sign of its first operand, so a whole part of -3 gives -3 and becomes frame 13.
  if (a < 0) a += FRAME_COUNT;
  int b = (a + 1) % FRAME_COUNT;
  const eGeoArray<ePoint4>* frameA = m_frames[a].get();
  const eGeoArray<ePoint4>* frameB = m_frames[b].get();
  if (!frameA || !frameB) return;
  detachIfShared(m_set->normalsRef());
  detachIfShared(m_set->positionsRef());
  eRefPtr<eColourArray> colours = m_set->colours();
  // The set's reference and this local one make two; a third means someone else holds the array,
  // so the set gets its own copy.
  if (colours && colours->refCount() > 2) {
    Cloner cloner;
    colours = cloner.cloneAs(colours.get());
    m_set->setColorArray(colours.get());
  }
  // Fetched only now, since detaching may have put other arrays in the set.
  e3fXArray* normals = m_set->normals();
  e3fXArray* positions = m_set->positions();
  // The shortest array bounds the loop, and a missing base array makes it zero, which leaves the
  // set unchanged.
  int32_t n = std::min({m_set->vertexCount(), frameA->count(), frameB->count(), normals->count(),
                        m_basePositions ? m_basePositions->count() : 0, m_baseNormals ? m_baseNormals->count() : 0});
  if (positions) n = std::min(n, positions->count());
  if (colours) n = std::min(n, colours->count());
  if (m_baseColours) n = std::min(n, m_baseColours->count());
  for (int32_t v = 0; v < n; ++v) {
    ePoint4 k = (*frameA)[v] * (1 - f) + (*frameB)[v] * f;
    // Mixing x and z tilts the normal towards x: level water, (0, 0, 1), becomes (0.4, 0, 0.6).
    ePoint4 normal{NORMAL_KEEP * k.x + NORMAL_BEND * k.z, k.y, NORMAL_BEND * k.x + NORMAL_KEEP * k.z,
                   (*normals)[v].w};
    normals->set(v, normal);
    if (positions) {
      // Displacing the kept position rather than the current one stops the offsets from adding up
      // from call to call.
      const ePoint4& p = (*m_basePositions)[v];
      const ePoint4& d = (*m_baseNormals)[v];
      positions->set(v, ePoint4{p.x + d.x * k.w, p.y + d.y * k.w, p.z + d.z * k.w, p.w});
    }
    if (colours) {
      // The bent normal's x acts as the light: level water gets 0.4 + 0.4 = 0.8 of its base
      // colour.
      float c = BRIGHTNESS_BASE + normal.x;
      if (m_baseColours) {
        const ePoint4& base = (*m_baseColours)[v];
        colours->set(v, ePoint4{c * base.x, c * base.y, c * base.z, base.w});
      } else {
        colours->set(v, ePoint4{c, c, c, 1});
      }
    }
  }
}

void attachWaterModifiers(eNode* root) {
  if (!root) return;
  AttachWaterModifiers action;
  root->accept(action);
}

namespace {
uint8_t luminance(const uint8_t* rgb) {
  // The weights sum to 0.859, so white gives 219 and the result fits a byte.
  return uint8_t(int(LUMINANCE_RED * rgb[0] + LUMINANCE_GREEN * rgb[1] + LUMINANCE_BLUE * rgb[2]));
}
}  // namespace

void setAlphaFromLuminance(eBitmap* bitmap) {
  if (bitmap->isPalettized()) {
    // Converted first so that each palette entry has four bytes, the last for alpha. The pixels'
    // indices need no change.
    bitmap->convertTo(eBitmap::PAL8_RGBA8);
    uint8_t* entry = bitmap->palette();
    for (int i = 0; i < eBitmap::PALETTE_ENTRIES; ++i, entry += 4) entry[3] = luminance(entry);
    return;
  }
  bitmap->convertTo(eBitmap::RGBA8);
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    uint8_t* pixel = bitmap->pixels() + y * bitmap->rowSize();
    for (int32_t x = 0; x < bitmap->width(); ++x, pixel += 4) pixel[3] = luminance(pixel);
  }
}

void setRippleAlpha(eTriMesh* mesh) {
  eMaterial* material = mesh ? mesh->material() : nullptr;
  eTexture* layer = material ? material->layer(RIPPLE_LAYER) : nullptr;
  if (!layer || !layer->bitmap()) return;
  eRefPtr<eBitmap> bitmap;
  {
    // The picture may serve other materials, so the rings are drawn into a clone.
    Cloner cloner;
    bitmap = cloner.cloneAs(layer->bitmap());
  }
  bitmap->convertTo(eBitmap::RGBA8);
  const int32_t cx = bitmap->width() / 2;
  const int32_t cy = bitmap->height() / 2;
  for (int32_t j = 0; j < bitmap->height(); ++j) {
    uint8_t* pixel = bitmap->pixels() + j * bitmap->rowSize();
    for (int32_t i = 0; i < bitmap->width(); ++i, pixel += 4) {
      const float d = std::hypot(float(i - cx), float(j - cy));
      // The wave lies in 0 to 1, so alpha runs from 32 to 96: 64 at the centre, a first crest
      // about 5 pixels out, and a new ring about every 20 pixels.
      const float wave = 0.5f + 0.5f * std::sin(d / std::numbers::pi_v<float>);
      pixel[3] = uint8_t(RIPPLE_ALPHA_BASE + int(RIPPLE_ALPHA_RANGE * wave));
    }
  }
  bitmap->convertTo(eBitmap::PAL8_RGBA8);
  eRefPtr<eTexture> texture(new eTexture(bitmap.get()));
  material->setLayer(RIPPLE_LAYER, texture.get());
}
