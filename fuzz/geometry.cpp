// Loads arbitrary bytes as a mesh archive and walks what loaded: the triangles, the box tree, and copies
// of the vertex set stripified, destripified and de-indexed. Every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"

namespace {
// Reads one coordinate of each corner, so a bad vertex pointer shows up as a bad read.
struct SumTriangles : eTriAction {
  float sum = 0;
  void visitTriangle(eGeoSet*, const ePoint4* a, const ePoint4* b, const ePoint4* c) override {
    sum += a->x + b->y + c->z;
  }
};

void exercise(eGeoSet* set) {
  // A set can finish loading with a fault recorded in it instead of an exception; such a set is
  // not walked.
  if (!set->loadFault().isEmpty()) return;
  SumTriangles triangles;
  if (set->positions()) set->forEachTriangle(triangles);
  if (const eBoxTreeArray* tree = set->boxTree())
    for (int32_t i = 0; i < tree->count(); ++i) {
      const eABB& node = (*tree)[i];
      // A negative child is a leaf, with the triangle's index in the low 31 bits: 0x80000005 means
      // triangle 5. Other children are not followed, since the outer loop reaches each node by its
      // index, and links that form a cycle cannot trap it.
      for (int32_t child : {node.left, node.right})
        if (child < 0) set->getTriangleBox(child & 0x7FFFFFFF);
    }
  eBox3 box;
  set->computeBox(box);
  // Each pass converts a fresh clone, so no conversion starts from another's result, and then
  // builds a tree over the converted triangles.
  for (int step = 0; step < 3; ++step) {
    Cloner cloner;
    eRefPtr<eGeoSet> copy = cloner.cloneAs(set);
    if (step == 0) copy->stripify(nullptr);
    if (step == 1) copy->destripify();
    if (step == 2) copy->deindex();
    copy->buildAABBTree();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (eLogf_SetNoMessageBox(), true);
  (void)quiet;
  try {
    eObject* root = loadArchive(Archive::Source::memory(data, int32_t(size)), 0, Archive::SCENE_VERSION);
    // The cast below is valid only for a reference-counted root, so the type is tested first. From
    // then on keep holds the root and releases it on return or on an exception.
    if (!root || !root->isKindOf(eRefCounter::staticTypeInfo())) return 0;
    eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
    if (root->isKindOf<eTriMesh>()) {
      auto* mesh = static_cast<eTriMesh*>(root);
      eBox3 box = eBox3::empty();
      mesh->getBoxBound(box);
      if (mesh->geoSet()) exercise(mesh->geoSet());
    } else if (root->isKindOf<eGeoSet>()) {
      exercise(static_cast<eGeoSet*>(root));
    }
  } catch (const eException&) {
  }
  return 0;
}
