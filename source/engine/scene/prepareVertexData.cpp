/*
 * In the ambient and strip work, reference counts decide whether an array is changed in place or
 * copied first. Ambient conversion runs over one or more subtrees, reusing clones through a cache
 * that lives between calls, and ends with finishAmbientConversion. Coordinate work goes in two
 * stages: normalizeTexCoords bakes constant scales, then measures runs of vertices against the
 * texel limit, shifting them by whole repeats and splitting long strips. Static initialisation
 * also installs the overall-colour pass as the hook that prepareSceneForDrawing calls.
 */
#include "engine/scene/prepareVertexData.h"

#include <cmath>
#include <cstdio>

#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/WaterTexGen.h"
#include "engine/material/Bitmap.h"
#include "engine/material/MaterialState.h"
#include "engine/material/TexTransform.h"
#include "engine/material/Texture.h"
#include "engine/render/Light.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/sceneActions.h"

namespace {
// A set converted under one ambient colour, so that meshes sharing the source share the result.
class eGeoSetInfo : public eRefCounter {
 public:
  ePoint4 ambient;
  eGeoSet* source;     // not counted
  eGeoSet* converted;  // not counted
};

// Lives across calls of convertAmbientToVertexColor, so subtrees converted in a row share their
// clones until finishAmbientConversion empties it.
eArray<eRefPtr<eGeoSetInfo>> s_ambientCache;

bool sameColour(const ePoint4& a, const ePoint4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Every mesh below the node, those that scripted actors' gadgets hold included.
template <typename F>
void forEachMeshOf(eNode* node, F f) {
  forEachNodeAndState(node, [&f](eNode* n) {
    if (n->isKindOf<eTriMesh>()) f(static_cast<eTriMesh*>(n));
  });
}

eColourArray* newColours(int32_t n, const ePoint4& colour) {
  eColourArray* array = new eColourArray(n);
  for (int32_t v = 0; v < n; ++v) (*array)[v] = colour;
  return array;
}

// Returns the array itself when it is null or has fewer than two holders, otherwise a clone.
// Callers put the result into an eRefPtr before handing it to the set, which keeps it alive while
// the set swaps arrays.
template <typename A>
A* privateCopy(A* array) {
  if (!array || array->refCount() < 2) return array;
  Cloner cloner;
  return cloner.cloneAs(array);
}

// Writes to the set it is given, so a shared set must be cloned before the call; a colour array
// that is still shared is copied here. Nothing is clamped: 0.75 plus 0.5 gives 1.25.
void addAmbient(eTriMesh* mesh, eGeoSet* set, const ePoint4& ambient) {
  if (!set->colours()) {
    eRefPtr<eColourArray> colours(newColours(set->vertexCount(), getOverallColor(mesh)));
    set->setColorArray(colours.get());
  } else if (set->colours()->refCount() >= 2) {
    eRefPtr<eColourArray> colours(privateCopy(set->colours()));
    set->setColorArray(colours.get());
  }
  eColourArray& c = *set->colours();
  for (int32_t v = 0; v < c.count(); ++v) c[v] = c[v] + ambient;
}

// Sums the current scene's ambient and that of the lights of every environment on the way up to
// the root, not just the nearest. Without a current scene the sum starts at zero.
ePoint4 ambientAt(const eTriMesh* mesh) {
  ePoint4 ambient{0, 0, 0, 0};
  if (const eScene* scene = eScene::current()) {
    const float* a = scene->ambientColor();
    ambient = ePoint4{a[0], a[1], a[2], a[3]};
  }
  for (const eGroup* p = mesh->parent(); p; p = p->parent()) {
    if (!p->isKindOf<eEnvironment>()) continue;
    const eEnvironment* env = static_cast<const eEnvironment*>(static_cast<const eNode*>(p));
    for (int i = 0; i < env->lightCount(); ++i) {
      const float* a = env->light(i)->ambient;
      ambient = ambient + ePoint4{a[0], a[1], a[2], a[3]};
    }
  }
  return ambient;
}

// Skips meshes whose colours must stay or that are unlit, then chooses between reusing a cached
// clone, changing an unshared set in place and cloning a shared one. Sets flagged COLOUR_CLIP are
// turned away before ambient can be added.
void convertAmbient(eTriMesh* mesh) {
  eGeoSet* set = mesh->geoSet();
  if (!set || set->hasFlags(eGeoSet::COLOUR_CLIP)) return;
  if (mesh->hasFlags(eTriMesh::KEEP_COLOUR) || mesh->hasFlags(eTriMesh::INVISIBLE)) return;
  const eMaterial* m = mesh->material();
  if (!m || !m->state() || !m->state()->isLit()) return;
  ePoint4 ambient = ambientAt(mesh);
  if (ambient.x == 0 && ambient.y == 0 && ambient.z == 0) return;
  ambient.w = 0;
  if (set->hasFlags(eGeoSet::SKIN_KEEPS_ARRAYS)) return;
  // Searched before the reference count is tested: when earlier meshes have moved to the clone and
  // the source's count has dropped to 1, the last mesh still joins them on the clone.
  for (const eRefPtr<eGeoSetInfo>& info : s_ambientCache) {
    if (info->source == set && sameColour(info->ambient, ambient)) {
      mesh->setGeoSet(info->converted);
      return;
    }
  }
  bool water = mesh->modifier() && mesh->modifier()->getTypeInfo() == eWaterTexGen::staticTypeInfo();
  if (set->refCount() < 2) {
    addAmbient(mesh, set, ambient);
  } else if (!water) {
    eRefPtr<eGeoSet> clone;
    {
      Cloner cloner;
      cloner.add(mesh, mesh);
      clone = cloner.cloneAs(set);
    }
    eRefPtr<eGeoSetInfo> info(new eGeoSetInfo());
    info->ambient = ambient;
    info->source = set;
    info->converted = clone.get();
    mesh->setGeoSet(clone.get());
    addAmbient(mesh, clone.get(), ambient);
    s_ambientCache.append(info);
  }
  mesh->geoSet()->setColorClipFlag();
}

// A scale controller's constant value: 1 without a controller; false when it is animated.
bool constantScale(const eFloatCtrl* ctrl, float& value) {
  value = 1;
  if (!ctrl) return true;
  if (ctrl->isAnimated()) return false;
  value = ctrl->evaluate(0);
  return true;
}

// Moves constant scales out of the texture transforms and into the coordinates. A transform can
// serve several meshes, so one instance must see the whole subtree: m_done keeps the scale a
// transform had before its controllers were removed, for the meshes met later.
class UnscaleTexCoords {
 public:
  void visit(eTriMesh* mesh) {
    const eMaterial* m = mesh->material();
    eGeoSet* set = mesh->geoSet();
    if (!m || !set) return;
    for (int i = 0; i < set->texCoordSetCount() && i < m->layerCount(); ++i) {
      const eTexture* t = m->layer(i);
      eTexTransform* transform = t ? t->transform() : nullptr;
      if (!transform || !set->texCoords(i)) continue;
      if (const Done* d = findDone(transform)) {
        unscale(mesh, i, transform, d->su, d->sv);
        continue;
      }
      float su = 1;
      float sv = 1;
      if (!constantScale(transform->uScale(), su) || !constantScale(transform->vScale(), sv)) continue;
      if (su == 1 && sv == 1) continue;
      // Scaling shared coordinates would also alter their other users, so such a transform keeps
      // its scale and is noted as refused; unscale stops with a fatal error if another mesh later
      // removes that scale.
      if (set->refCount() == 1 && set->texCoords(i)->refCount() == 1) {
        m_done.append(Done{transform, su, sv});
        unscale(mesh, i, transform, su, sv);
      } else {
        m_refused.append(transform);
      }
    }
  }

 private:
  struct Done {
    eTexTransform* transform;
    float su;
    float sv;
  };

  const Done* findDone(const eTexTransform* t) const {
    for (const Done& d : m_done)
      if (d.transform == t) return &d;
    return nullptr;
  }

  void unscale(eTriMesh* mesh, int set, eTexTransform* t, float su, float sv) {
    for (eTexTransform* r : m_refused)
      if (r == t) eFatal("unscaleTexCoords: %s - not implemented.", mesh->getFullName().c_str());
    t->setUScale(nullptr);
    t->setVScale(nullptr);
    eTexCoordArray& uv = *mesh->geoSet()->texCoords(set);
    for (int32_t v = 0; v < uv.count(); ++v) {
      // Scales about the texture centre: with su 2, u 0.5 stays, 1 becomes 1.5 and 0 becomes -0.5.
      uv[v].x = (uv[v].x - 0.5f) * su + 0.5f;
      uv[v].y = (uv[v].y - 0.5f) * sv + 0.5f;
    }
  }

  eArray<Done> m_done;
  eArray<eTexTransform*> m_refused;
};

// Shifts and splits the strips of one mesh whose coordinates span too many texels.
class Normalizer {
 public:
  Normalizer(eTriMesh* mesh, int set, const eTexture* t) : m_mesh(mesh), m_set(mesh->geoSet()), m_index(set), m_t(t) {}

  // Loose triangles are shifted one by one, and indexed ones without strips are left alone. For
  // strips, s is the first entry of strip j; after a split both stay put, so the shortened first
  // part is measured again until it fits or is too short to split.
  void run() {
    if (!m_set->texCoords(m_index)) return;
    if (!m_set->hasStrips()) {
      if (m_set->isIndexed()) return;
      for (int32_t s = 0; s + 3 <= m_set->vertexCount(); s += 3) normalizeRun(s, 3);
      return;
    }
    bool split = false;
    int32_t s = 0;
    for (int32_t j = 0; j < m_set->stripCount();) {
      int32_t length = (*m_set->strips())[j];
      if (normalizeRun(s, length)) {
        s += length;
        ++j;
        continue;
      }
      if (eModifier* modifier = m_mesh->modifier()) {
        printf("%s: strip not broken, because modifier present (%s).\n", m_mesh->name().c_str(),
               modifier->getTypeInfo()->name);
      } else if (splitStrip(j, s)) {
        split = true;
        continue;
      }
      s += length;
      ++j;
    }
    if (split) m_set->rebuildAABBTree();
  }

 private:
  bool clamps(int32_t bit) const { return m_t && (m_t->flags() & bit); }
  float scale(bool u) const {
    const eTexTransform* tt = m_t ? m_t->transform() : nullptr;
    if (!tt) return 1;
    return u ? tt->getUScale(0) : tt->getVScale(0);
  }

  // Answers false when the run spans too many texels, and true when it fits or cannot be measured.
  // With u from 5.25 to 8.5, scale 1 and a width of 512, 5 is taken off and 3.5 * 512 = 1792
  // reaches the limit, so the run does not fit.
  bool normalizeRun(int32_t start, int32_t n) {
    eTexCoordArray& uv = *m_set->texCoords(m_index);
    bool indexed = m_set->isIndexed();
    int32_t entries = m_set->entryCount();
    if (n <= 0 || start < 0 || start + n > entries) return true;
    auto vertex = [&](int32_t k) { return indexed ? int32_t((*m_set->indices())[start + k]) : start + k; };
    float minU = 1e30f, minV = 1e30f, maxU = -1e30f, maxV = -1e30f;
    for (int32_t k = 0; k < n; ++k) {
      int32_t v = vertex(k);
      if (v >= uv.count()) return true;
      minU = std::fmin(minU, uv[v].x);
      maxU = std::fmax(maxU, uv[v].x);
      minV = std::fmin(minV, uv[v].y);
      maxV = std::fmax(maxV, uv[v].y);
    }
    // Whole repeats can be dropped without a visible change on a repeating axis; on a clamped one
    // they would move the image.
    float du = clamps(eTexture::CLAMP_S) ? 0 : std::floor(minU);
    float dv = clamps(eTexture::CLAMP_T) ? 0 : std::floor(minV);
    if (!indexed && (du != 0 || dv != 0)) {
      eRefPtr<eTexCoordArray> own(privateCopy(&uv));
      m_set->setTexCoordArray(m_index, own.get());
      for (int32_t k = 0; k < n; ++k) {
        (*own)[start + k].x -= du;
        (*own)[start + k].y -= dv;
      }
    }
    float eu = (maxU - du) * scale(true);
    float ev = (maxV - dv) * scale(false);
    const eBitmap* b = m_t ? m_t->bitmap() : nullptr;
    return !(b && (std::fabs(eu * float(b->width())) >= MAX_STRIP_TEXEL_SPAN ||
                   std::fabs(ev * float(b->height())) >= MAX_STRIP_TEXEL_SPAN));
  }

  // Entries from p - 2 on move up by 2, so the two before p appear twice.
  template <typename A>
  static void duplicateBefore(A& array, int32_t p) {
    int32_t n = array.count();
    array.resize(n + 2);
    // Runs backwards so that no entry is overwritten before it moves: a b c d e f with p 4 becomes
    // a b c d c d e f.
    for (int32_t k = n - 1; k >= p - 2; --k) array[k + 2] = array[k];
  }

  template <typename A>
  static A* ownGrown(A* array, int32_t p) {
    if (!array) return nullptr;
    A* own = privateCopy(array);
    duplicateBefore(*own, p);
    return own;
  }

  bool splitStrip(int32_t j, int32_t a) {
    int32_t b = (*m_set->strips())[j];
    if (b <= MIN_SPLIT_LENGTH) return false;
    // Always even, which keeps the winding of the second part, while the two repeated entries keep
    // the triangles across the cut. A strip of 8 becomes 4 and 6, with 2 + 4 triangles for the 6
    // before.
    int32_t c = (b + 1) / 4 * 2;
    int32_t p = a + c;
    if (m_set->isIndexed()) {
      eRefPtr<eIndexArray> indices(ownGrown(m_set->indices(), p));
      m_set->setIndexArray(indices.get());
    } else {
      int32_t n = m_set->vertexCount();
      eRefPtr<e3fXArray> positions(ownGrown(m_set->positions(), p));
      eRefPtr<e3fXArray> normals(ownGrown(m_set->normals(), p));
      eRefPtr<eColourArray> colours(ownGrown(m_set->colours(), p));
      if (positions) m_set->setPositionArray(positions.get());
      if (normals) m_set->setNormalArray(normals.get());
      if (colours) m_set->setColorArray(colours.get());
      for (int i = 0; i < m_set->texCoordSetCount(); ++i) {
        eRefPtr<eTexCoordArray> uv(ownGrown(m_set->texCoords(i), p));
        if (uv) m_set->setTexCoordArray(i, uv.get());
      }
      m_set->setNumVertices(n + 2);
    }
    eRefPtr<eIndexArray> strips(privateCopy(m_set->strips()));
    int32_t count = strips->count();
    strips->resize(count + 1);
    for (int32_t k = count - 1; k > j; --k) (*strips)[k + 1] = (*strips)[k];
    (*strips)[j] = uint16_t(c);
    (*strips)[j + 1] = uint16_t(b - c + 2);
    m_set->setStripArray(strips.get());
    return true;
  }

  static constexpr int32_t MIN_SPLIT_LENGTH = 6;

  eTriMesh* m_mesh;
  eGeoSet* m_set;
  int m_index;
  const eTexture* m_t;
};

void overallColourPass(eNode* node) { convertOverallColorToPerVertexColor(node, ePoint4{1, 1, 1, 1}); }

const bool s_passInstalled = (convertOverallColorPass = &overallColourPass, true);
}  // namespace

ePoint4 getOverallColor(const eTriMesh* mesh) {
  const eMaterial* m = mesh->material();
  if (m && m->state()) return m->state()->emissive;
  uint32_t c = mesh->colorMask();
  return ePoint4{float(c & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float((c >> 16) & 0xFF) / 255, 1};
}

void convertOverallColorToPerVertexColor(eNode* node, const ePoint4&) {
  forEachMeshOf(node, [](eTriMesh* mesh) {
    eGeoSet* set = mesh->geoSet();
    if (!set || mesh->hasFlags(eTriMesh::KEEP_COLOUR) || set->colours()) return;
    set->addArrays(eGeoSet::HAS_COLOURS);
    if (eColourArray* c = set->colours()) {
      ePoint4 colour = getOverallColor(mesh);
      for (int32_t v = 0; v < c->count(); ++v) (*c)[v] = colour;
    }
  });
}

void convertAmbientToVertexColor(eNode* node) { forEachMeshOf(node, convertAmbient); }

// Call it after the last conversion: the scene's ambient now sits in the vertices and would count
// twice, and later conversions would read black.
void finishAmbientConversion() {
  s_ambientCache.freeStorage();
  if (eScene* scene = eScene::current()) scene->setAmbientColor(0, 0, 0, 1);
}

void unscaleTexCoords(eNode* node) {
  UnscaleTexCoords action;
  forEachMeshOf(node, [&action](eTriMesh* mesh) { action.visit(mesh); });
}

// Scales are baked first so that spans are measured and shifted on the final coordinates. Sets
// that already have a display list are skipped.
void normalizeTexCoords(eNode* node) {
  unscaleTexCoords(node);
  forEachMeshOf(node, [](eTriMesh* mesh) {
    const eMaterial* m = mesh->material();
    eGeoSet* set = mesh->geoSet();
    if (!m || !set || set->displayListBase() != 0) return;
    for (int i = 0; i < set->texCoordSetCount(); ++i) Normalizer(mesh, i, m->layer(i)).run();
  });
}
