/*
 * Shares equal bitmaps, textures, material states and materials across a scene. A run function
 * builds one combiner, runCombiner sends it through the tree, visit hands the material of a
 * geometry to process, and process asks findOrAdd for the stored equal of what it met. Storage and
 * count last for one run. Textures are compared by bitmap pointer and materials by texture
 * pointer, so the bitmap pass must come before the texture pass, and that one before the material
 * pass.
 */
#include "engine/scene/ResourceCombiners.h"

#include <strings.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "engine/geometry/Geometry.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/material/Texture.h"
#include "engine/scene/ActorHooks.h"

namespace {
// Texture flags that must agree: clamp S, clamp T, linear magnification.
constexpr int32_t COMPARED_TEXTURE_FLAGS = 0x7;
constexpr uint8_t COMPARED_MATERIAL_FLAGS = eMaterial::TWO_SIDED | eMaterial::BLEND_MASK | eMaterial::ALPHA_TEST |
                                            eMaterial::ON_TOP;
const char* const SEPARATOR = " ---------------------------------------- ";
const char* const MATERIAL_SEPARATOR = " --------------------------------------- ";

void logEquals(const char* kind, const eString& a, const void* pa, const eString& b, const void* pb) {
  char line[64];
  std::snprintf(line, sizeof line, "[%p] ", pa);
  std::clog << " " << kind << " " << a.c_str() << line << " equals " << b.c_str();
  std::snprintf(line, sizeof line, "[%p] ", pb);
  std::clog << line << "\n";
}

std::string address(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "[%p]", p);
  return text;
}

// Storage of the distinct objects met, in the order first met.
template <typename T>
class Combiner : public eCombineAction {
 public:
  explicit Combiner(bool verbose) : m_verbose(verbose) {}

  int combined() const { return m_combined; }

 protected:
  virtual bool equal(const T* a, const T* b) const = 0;
  virtual void logAdding(const T* object) const = 0;

  // Answers the first stored object equal to the given one, or else stores the object and answers
  // it. Callers take a pointer other than the one passed in as the sign of a duplicate.
  T* findOrAdd(T* object) {
    for (const eRefPtr<T>& stored : m_storage)
      if (equal(stored.get(), object)) return stored.get();
    // The counted reference keeps the object alive for later comparisons and the report, even if
    // the scene lets go of it during the run.
    m_storage.append(eRefPtr<T>(object));
    if (m_verbose) logAdding(object);
    return object;
  }

  bool m_verbose;
  // Counts redirected uses, not distinct duplicates: one duplicate bitmap shared by two textures
  // counts 2.
  int m_combined = 0;
  eArray<eRefPtr<T>> m_storage;
};

class ImgCombiner : public Combiner<eBitmap> {
 public:
  using Combiner::Combiner;

  eMaterial* process(eMaterial* m) override {
    for (int i = 0; i < m->layerCount(); ++i) {
      eTexture* t = m->layer(i);
      if (!t || !t->bitmap()) continue;
      eBitmap* b = findOrAdd(t->bitmap());
      if (b != t->bitmap()) {
        // Changes the texture itself, so other materials that share it see the kept bitmap too.
        // When the walk meets the texture again, the search answers the bitmap it already has and
        // nothing is counted twice.
        t->setBitmap(b);
        ++m_combined;
      }
    }
    return m;
  }
  void report() const {
    std::clog << m_combined << "   bitmaps combined\n" << SEPARATOR << "\n";
    for (const eRefPtr<eBitmap>& b : m_storage)
      std::clog << address(b.get()) << " -- <" << b->name().c_str() << ">  == " << b->toString().c_str() << "\n";
  }

 protected:
  bool equal(const eBitmap* a, const eBitmap* b) const override { return bitmapsCombine(a, b, m_verbose); }
  void logAdding(const eBitmap* b) const override {
    std::clog << "adding bitmap to storage: " << b->name().c_str() << " -- size " << b->getTotalSize() << "\n";
  }
};

class TexCombiner : public Combiner<eTexture> {
 public:
  using Combiner::Combiner;

  eMaterial* process(eMaterial* m) override {
    for (int i = 0; i < m->layerCount(); ++i) {
      eTexture* t = m->layer(i);
      if (!t) continue;
      eTexture* kept = findOrAdd(t);
      if (kept != t) {
        m->setLayer(i, kept);
        ++m_combined;
      }
    }
    return m;
  }
  void report(const char* what) const {
    std::clog << m_combined << what << "\n" << SEPARATOR << "\n";
    for (const eRefPtr<eTexture>& t : m_storage)
      std::clog << address(t.get()) << " -- <" << t->toString().c_str() << ">  == \n";
  }

 protected:
  bool equal(const eTexture* a, const eTexture* b) const override { return texturesCombine(a, b, m_verbose); }
  void logAdding(const eTexture* t) const override {
    std::clog << "adding tex to storage: " << t->toString().c_str() << "\n";
  }
};

class MaterialStateCombiner : public Combiner<eMaterialState> {
 public:
  using Combiner::Combiner;

  eMaterial* process(eMaterial* m) override {
    if (!m->state()) return m;
    eMaterialState* kept = findOrAdd(m->state());
    if (kept != m->state()) {
      m->setState(kept);
      ++m_combined;
    }
    return m;
  }
  void report() const {
    std::clog << m_combined << "   material states combined\n" << SEPARATOR << "\n";
    for (const eRefPtr<eMaterialState>& s : m_storage)
      std::clog << address(s.get()) << " -- <" << s->toString().c_str() << ">  == \n";
  }

 protected:
  bool equal(const eMaterialState* a, const eMaterialState* b) const override {
    return materialStatesCombine(a, b, m_verbose);
  }
  void logAdding(const eMaterialState* s) const override {
    std::clog << "adding ms to storage: " << s->toString().c_str() << "\n";
  }
};

class MtlCombiner : public Combiner<eMaterial> {
 public:
  using Combiner::Combiner;

  eMaterial* process(eMaterial* m) override {
    // Here the answer can be another material; the combiner changes nothing itself and leaves it
    // to the caller to put the answer in place.
    eMaterial* kept = findOrAdd(m);
    if (kept != m) ++m_combined;
    return kept;
  }
  void report() const {
    std::clog << m_combined << "   materials combined\n" << MATERIAL_SEPARATOR << "\n";
    for (const eRefPtr<eMaterial>& m : m_storage)
      std::clog << address(m.get()) << " -- <" << m->name().c_str() << ">\n";
  }

 protected:
  bool equal(const eMaterial* a, const eMaterial* b) const override { return materialsCombine(a, b, m_verbose); }
  void logAdding(const eMaterial* m) const override {
    std::clog << "adding mtl to storage: " << m->name().c_str() << "\n";
  }
};

template <typename C>
int runCombiner(C& combiner, eNode* node) {
  // A null node skips just the walk: with the hook installed, it still gets this combiner, with
  // the same storage and count.
  if (node) node->accept(combiner);
  if (remapCachedModelMaterials) remapCachedModelMaterials(combiner);
  return combiner.combined();
}
}  // namespace

int eCombineAction::visit(eNode* node) {
  if (isActor(node)) walkActorStates(node);
  // Skips the subtree as well as the node. The actor call stands above this return, so it is made
  // for a skipped node too.
  if (node->getTypeInfo()->uid == DEPTHLESS_UID) return SKIP_CHILDREN;
  if (node->isKindOf<eGeometry>()) {
    eGeometry* geometry = static_cast<eGeometry*>(node);
    if (eMaterial* m = geometry->material()) {
      eMaterial* replacement = process(m);
      if (replacement != m) geometry->setMaterial(replacement);
    }
  }
  return CONTINUE;
}

// Goes by name alone, ignoring case: "Wood.tga" and "wood.TGA" match whatever their contents.
// Unnamed bitmaps match nothing but themselves.
bool bitmapsCombine(const eBitmap* a, const eBitmap* b, bool verbose) {
  // Identity is tested first so that an unnamed bitmap met again finds its own entry instead of
  // being stored twice.
  if (a == b) return true;
  if (a->name().isEmpty() || b->name().isEmpty() || strcasecmp(a->name().c_str(), b->name().c_str()) != 0) return false;
  if (verbose) logEquals("bitmap", a->name(), a, b->name(), b);
  return true;
}

bool texturesCombine(const eTexture* a, const eTexture* b, bool verbose) {
  if (a == b) return true;
  // The exclusive or leaves the bits that differ, and the mask drops those that do not count: 0x5
  // and 0xD differ by 0x8, which the mask 0x7 removes, so they agree; 0x5 and 0x4 leave 0x1 and do
  // not.
  if (((a->flags() ^ b->flags()) & COMPARED_TEXTURE_FLAGS) != 0 || a->bitmap() != b->bitmap() ||
      a->transform() != b->transform())
    return false;
  if (verbose) logEquals("texture", a->toString(), a, b->toString(), b);
  return true;
}

bool materialStatesCombine(const eMaterialState* a, const eMaterialState* b, bool verbose) {
  if (a == b) return true;
  if (!a->equals(b)) return false;
  if (verbose) logEquals("ms", a->toString(), a, b->toString(), b);
  return true;
}

// Names take no part, so a geometry can end up with a material of another name.
bool materialsCombine(const eMaterial* a, const eMaterial* b, bool verbose) {
  if (a == b) return true;
  if (((a->flags() ^ b->flags()) & COMPARED_MATERIAL_FLAGS) != 0) return false;
  // The ALPHA_TEST flags already agree here. Without alpha testing the reference values are not
  // compared, so they may differ.
  if (a->hasAlphaTest() && a->alphaRef() != b->alphaRef()) return false;
  // Equal counts are needed before the loop below may use one index for both materials.
  if (a->layerCount() != b->layerCount()) return false;
  if (a->state() && (!b->state() || !a->state()->equals(b->state()))) return false;
  if (!(a->surface() == b->surface())) return false;
  for (int i = 0; i < a->layerCount(); ++i)
    if (a->layer(i) != b->layer(i)) return false;
  if (verbose) logEquals("material", a->name(), a, b->name(), b);
  return true;
}

int runImageCombiner(eNode* node, bool verbose) {
  ImgCombiner combiner(verbose);
  int n = runCombiner(combiner, node);
  if (verbose) combiner.report();
  return n;
}

int runTextureCombiner(eNode* node, bool verbose) {
  TexCombiner combiner(verbose);
  int n = runCombiner(combiner, node);
  if (verbose) combiner.report("   textures combined");
  return n;
}

int runMaterialStateCombiner(eNode* node, bool verbose) {
  MaterialStateCombiner combiner(verbose);
  int n = runCombiner(combiner, node);
  if (verbose) combiner.report();
  return n;
}

int runMaterialCombiner(eNode* node, bool verbose) {
  MtlCombiner combiner(verbose);
  int n = runCombiner(combiner, node);
  if (verbose) combiner.report();
  return n;
}

// An example: textures T1 and T2 differ just in their bitmaps B1 and B2, both named "wood". The
// image run points T2 at B1, the texture run then finds T2 equal to T1 and swaps it in the
// material layers, and the material run sees identical layers.
void combineSceneResources(eNode* node, bool verbose) {
  if (verbose) printf("combine: ");
  int b = runImageCombiner(node, verbose);
  int t = runTextureCombiner(node, verbose);
  int s = runMaterialStateCombiner(node, verbose);
  int m = runMaterialCombiner(node, verbose);
  if (verbose) printf("%i bitmaps / %i textures / %i material states / %i materials combined...\n", b, t, s, m);
}
