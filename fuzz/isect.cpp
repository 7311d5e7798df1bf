// Reads a surface record of either archive form from the first bytes and loads the rest as an archive; a
// loaded box tree is walked by segment and sphere queries over a fixed grid mesh, a loaded mesh over its own
// tree. Every fault must end in a fatal error.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/SurfaceProps.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/physics/Tracer.h"

namespace {
// Byte 0 picks the record's form by its low bit, bytes 1 to 8 are the record and the archive
// starts at byte 9: a 20-byte input leaves 11 bytes for it.
constexpr size_t SURFACE_BYTES = 8;
constexpr int GRID = 8;

// Wraps the raw bytes in an archive saved with the chosen version, then reads them back through
// serialize. The old form uses the last version before the split.
void readSurface(const uint8_t* data, bool oldForm) {
  const int32_t version = oldForm ? eSurfaceProps::VERSION_SPLIT - 1 : Archive::SCENE_VERSION;
  Archive out;
  out.SaveOpen(version);
  uint8_t raw[SURFACE_BYTES];
  for (size_t i = 0; i < SURFACE_BYTES; ++i) raw[i] = data[i];
  out.SerializeBytes(raw, int32_t(SURFACE_BYTES));
  out.SaveClose();
  Archive in;
  in.Open(Archive::Source::memory(out.buffer(), out.length()));
  in.LoadOpen(0, Archive::SCENE_VERSION);
  eSurfaceProps props;
  props.serialize(in);
  surfacePropsToTag(props);
  in.LoadClose();
}

eRefPtr<eTriMesh> gridMesh() {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  // Each cell is two triangles with their own six vertices, no indices: 8 * 8 * 6 = 384 vertices,
  // 128 triangles. Height depends on the cell alone, so cells are flat with steps between them:
  // cell (1, 2) starts at (10, 20, 2).
  set->setNumVertices(GRID * GRID * 6);
  int v = 0;
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x)
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
        set->positions()->set(v++, {float(x + dx) * 10, float(y + dy) * 10, float((x * y) % 3), 1});
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set.get());
  mesh->setCollisionMask(0);
  return mesh;
}

class CountingTracer : public eTracer {
 public:
  // Finding all hits and answering GO_ON keeps the trace going past the first triangle, so more of
  // the tree is visited.
  CountingTracer() { setFindAll(true); }
  int onTriangleHit(const ePoint3&, eNode*, int32_t, const ePoint4&) override { return GO_ON; }
};

void walk(eTriMesh* mesh) {
  CountingTracer tracer;
  // The segment falls diagonally through the mesh's middle, crossing height 0 at (45, 45), within
  // the grid's 0 to 80 span.
  tracer.traceInNode(mesh, {-5, -5, 50}, {95, 95, -50});
  eSphereResponseIA response;
  // The query must begin before the mesh is visited, and contacts are resolved once the visit has
  // gathered them.
  response.beginQuery(15, 40, 40, 2);
  mesh->acceptIsect(response);
  response.resolveContacts();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (eLogf_SetNoMessageBox(), true);
  (void)quiet;
  // Guarantees the form byte and the whole record, and keeps the subtraction below from wrapping.
  // Exactly 9 bytes leave an empty archive.
  if (size < SURFACE_BYTES + 1) return 0;
  try {
    readSurface(data + 1, (data[0] & 1) != 0);
    eObject* root = loadArchive(Archive::Source::memory(data + SURFACE_BYTES + 1, int32_t(size - SURFACE_BYTES - 1)),
                                0, Archive::SCENE_VERSION);
    if (!root) return 0;
    if (!root->isKindOf(eRefCounter::staticTypeInfo())) {
      // A root without a reference count cannot be held by eRefPtr, so it is deleted by hand.
      delete root;
      return 0;
    }
    eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
    if (root->isKindOf<eBoxTreeArray>()) {
      // The loaded tree is laid over the grid, so its leaves may name triangles beyond the grid's
      // 128.
      eRefPtr<eTriMesh> mesh = gridMesh();
      mesh->geoSet()->setAABBTree(static_cast<eBoxTreeArray*>(root));
      walk(mesh.get());
    } else if (root->isKindOf<eTriMesh>()) {
      auto* mesh = static_cast<eTriMesh*>(root);
      // Mask and flags are set here so that the walk does not depend on the values in the archive.
      mesh->setCollisionMask(0);
      mesh->setFlags(eNode::ENABLED);
      if (mesh->geoSet() && mesh->geoSet()->loadFault().isEmpty()) walk(mesh);
    }
  } catch (const eException&) {
  }
  return 0;
}
