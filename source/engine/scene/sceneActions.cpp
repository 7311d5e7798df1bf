/*
 * Operations on a scene subtree: searching it, changing its flags, geometry, textures or scripts,
 * and printing statistics. Many hand a small function to a walk over the nodes; a search stops at
 * the first hit, and the removal of lighting uses a traverse action that can detach the node it
 * visits. Filters pick out meshes, materials or distinct bitmaps, so that a bitmap shared by
 * several materials is converted or counted once. Scripts, sound and skinning are reached through
 * theSceneActionHooks, whose entries may be null. prepareSceneForDrawing joins the steps that come
 * before drawing, in a fixed order.
 */
#include "engine/scene/sceneActions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <iostream>
#include <ostream>
#include <vector>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"

// Calls into scripts, sound and skinning. The passes below test the entry they need and skip the
// step when it is null.
eSceneActionHooks theSceneActionHooks;

namespace {

constexpr const char* AMBIENT_EMITTER_NAME = "&SceneAmbSndEmtr";
constexpr const char* GLOBAL_ENV_NAME = "global_env";

template <typename F>
void forEachMesh(eNode* root, F f) {
  forEachNode(root, [&](eNode* node) {
    if (node->isKindOf<eTriMesh>()) f(static_cast<eTriMesh*>(node));
  });
}

// The first node that answers true, depth first.
template <typename P>
class Find : public eTraverseAction {
 public:
  explicit Find(P p) : m_p(p) {}
  int visit(eNode* node) override {
    if (!m_p(node)) return CONTINUE;
    found = node;
    return STOP;
  }
  eNode* found = nullptr;

 private:
  P m_p;
};

template <typename P>
eNode* findFirst(eNode* root, P p) {
  // A null root finds nothing, so the searches built on this accept a null node.
  if (!root) return nullptr;
  Find<P> action(p);
  root->accept(action);
  return action.found;
}

bool isSoundEmitter(const eNode* node) { return node->isKindOf(&eClassTable::record(eClassRow::eSndEmiter)); }

void removeBox(eNode* node) {
  if (eALBox* box = node->getALBox()) {
    // Unregistered while the node still holds the box, since clearing the node's pointer may drop
    // its last reference.
    box->unregister();
    node->setALBox(nullptr);
  }
}

}  // namespace

// ---- searches and counts ----

eNode* findNode(eNode* node, const eString& name) {
  return findFirst(node, [&](eNode* n) { return n->name() == name; });
}

// Also accepts classes derived from the type, unlike findNodeById, which compares the uid of the
// node's own class.
eNode* findNodeOfType(eNode* node, const eTypeInfo* type) {
  return findFirst(node, [&](eNode* n) { return n->isKindOf(type); });
}

eNode* findNodeById(eNode* node, uint32_t classUid) {
  return findFirst(node, [&](eNode* n) { return n->getTypeInfo()->uid == classUid; });
}

// The prefix is compared without regard to case; a null type admits nodes of any class.
eNode* findNodeByNameStartsWith(eNode* node, const char* prefix, const eTypeInfo* type) {
  if (!type) type = eNode::staticTypeInfo();
  return findFirst(node, [&](eNode* n) { return n->name().startsWithNoCase(prefix) && n->isKindOf(type); });
}

// Appends to the array without clearing it, so the results of several calls can be gathered in
// one.
void collectNodesByNameStartsWith(eArray<eNode*>& nodes, eNode* node, const char* prefix, const eTypeInfo* type) {
  if (!type) type = eNode::staticTypeInfo();
  forEachNode(node, [&](eNode* n) {
    if (n->name().startsWithNoCase(prefix) && n->isKindOf(type)) nodes.append(n);
  });
}

eNode* findNodeByNameAndType(eNode* node, const eString& name, const eTypeInfo* type) {
  if (!type) return nullptr;
  return findFirst(node, [&](eNode* n) { return n->name() == name && n->isKindOf(type); });
}

int countNodes(eNode* group) {
  int n = 0;
  forEachNode(group, [&](eNode*) { ++n; });
  return n;
}

// Counts a set once for each mesh that uses it: two meshes sharing a set of 100 triangles give
// 200.
int computeNumTrisInSubScene(eNode* node) {
  int n = 0;
  forEachMesh(node, [&](eTriMesh* mesh) {
    if (mesh->geoSet()) n += mesh->geoSet()->getNumTriangles();
  });
  return n;
}

// Every mesh is counted, but the vertices, faces and bytes of a shared set enter the totals with
// its first mesh alone.
int computeGeometrySize(eNode* group, bool verbose) {
  std::vector<const eGeoSet*> seen;
  int meshes = 0, vertices = 0, faces = 0, bytes = 0;
  forEachMesh(group, [&](eTriMesh* mesh) {
    ++meshes;
    const eGeoSet* set = mesh->geoSet();
    if (!set || std::find(seen.begin(), seen.end(), set) != seen.end()) return;
    seen.push_back(set);
    vertices += set->vertexCount();
    faces += set->getNumTriangles();
    bytes += set->getMemorySize();
  });
  if (verbose) printf("%i meshes, %i verts, %i faces, %i bytes\n", meshes, vertices, faces, bytes);
  return bytes;
}

// Looks at the direct children of the current scene and falls back to the scene itself; null means
// that no scene is current.
eNode* getGlobalEnvironment() {
  eScene* scene = eScene::current();
  if (!scene) return nullptr;
  for (int i = 0; i < scene->childCount(); ++i) {
    eNode* c = scene->child(i);
    if (c->isKindOf<eEnvironment>() && c->name().equals(GLOBAL_ENV_NAME)) return c;
  }
  return scene;
}

// Searches the given group, but a new emitter is attached to the current scene, at index 0.
// Returns null without a scene or when the class table creates no instance.
eNode* getSceneAmbientSoundEmitter(eNode* group) {
  if (eNode* found = findNode(group, AMBIENT_EMITTER_NAME)) return found;
  eScene* scene = eScene::current();
  eObject* created = scene ? eClassTable::record(eClassRow::eSndEmiterAmb).createInstance() : nullptr;
  if (!created) return nullptr;
  auto* emitter = static_cast<eNode*>(static_cast<eRefCounter*>(created));
  emitter->setName(AMBIENT_EMITTER_NAME);
  scene->attachChild(emitter, 0);
  return emitter;
}

// ---- flags, visibility and bookkeeping ----

void hideNodes(eNode* node) {
  // Clears the flag on the descendants too, so showing the root again does not bring them back.
  // unhideNodes sets it throughout and does not restore which nodes were hidden before.
  forEachNode(node, [](eNode* n) { n->clearFlags(eNode::SHOWN); });
}
void hideAll(eNode* group) { hideNodes(group); }
void unhideNodes(eNode* node) {
  forEachNode(node, [](eNode* n) { n->setFlags(eNode::SHOWN); });
}
void showAll(eNode* group) { unhideNodes(group); }

int setWSCDirty(eNode* group) {
  return forEachNode(group, [](eNode* n) { n->setFlags(eNode::WORLD_CHANGED); });
}

// Stores in each node the nearest transform above it, never the node itself, or null when there is
// none. The pointer reflects the parents at the time of the call.
void validateTriMeshes(eNode* node) {
  forEachNode(node, [](eNode* n) {
    eTransform* above = nullptr;
    for (eGroup* p = n->parent(); p && !above; p = p->parent())
      if (p->isKindOf<eTransform>()) above = static_cast<eTransform*>(static_cast<eNode*>(p));
    n->setCachedTransform(above);
  });
}

// Setting a geometry's own material again changes no material; it serves to run the setter. Other
// nodes are announced to their parent, and a root without one is passed over.
void validatePassMasks(eNode* node) {
  forEachNode(node, [](eNode* n) {
    if (n->isKindOf<eGeometry>()) {
      auto* geometry = static_cast<eGeometry*>(n);
      geometry->setMaterial(geometry->material());
    } else if (n->parent()) {
      n->parent()->childPassBitsChanged(n);
    }
  });
}

void dumpRefCounts(eNode* group) {
  forEachNode(group, [](eNode* n) { std::clog << n->name().c_str() << " has " << n->refCount() << " refs\n"; });
}

// ---- collision ----

void turnCollisionOff(eNode* group, bool skipRoot, bool) {
  forEachNode(group, [&](eNode* n) {
    // Zones keep their mask and box, though nodes below them are still handled; skipRoot spares
    // the group itself in the same way.
    if (n->isKindOf<eZone>() || (skipRoot && n == group)) return;
    n->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
    removeBox(n);
  });
}

void removeALBoxes(eNode* group, bool skipRoot) {
  forEachNode(group, [&](eNode* n) {
    if (n->isKindOf<eZone>() || (skipRoot && n == group)) return;
    removeBox(n);
  });
}

// Clears the mask completely, including bits added by propagateNoCollideFlags; boxes dropped by
// turnCollisionOff are not made again here.
void turnCollisionOn(eNode* group) {
  forEachNode(group, [](eNode* n) { n->setCollisionMask(0); });
}

// Adds bits and keeps those already set: a mask of 1 with 4 added becomes 5.
void propagateNoCollideFlags(eNode* group, uint16_t mask) {
  forEachNode(group, [&](eNode* n) { n->setCollisionMask(uint16_t(n->collisionMask() | mask)); });
}

void dumpValidALBoxes(eNode* node) {
  forEachNode(node, [](eNode* n) {
    eALBox* box = n->getALBox();
    if (!box || !box->isRegistered()) return;
    const eALBoxCoords c = box->getBox();
    printf("alive albox at node %s %i (%g, %g, %g) (%g, %g, %g)\n", n->name().c_str(), box->id(), c.v[0], c.v[1],
           c.v[2], c.v[3], c.v[4], c.v[5]);
  });
}

// ---- detaching ----

void detachNode(eNode* group, const eString& name) {
  // Several children of one group may carry the name, so a group is asked again until it has none
  // left.
  forEachNode(group, [&](eNode* n) {
    if (!n->isKindOf<eGroup>()) return;
    auto* g = static_cast<eGroup*>(n);
    while (eNode* child = g->findChild(name)) g->detachChild(child);
  });
}

// ---- geometry ----

void stripify(eNode* group) {
  forEachMesh(group, [](eTriMesh* mesh) { mesh->stripify(); });
}

void destripify(eNode* node) {
  forEachMesh(node, [](eTriMesh* mesh) {
    if (eGeoSet* set = mesh->geoSet()) {
      set->destripify();
      set->rebuildAABBTree();
    }
  });
}

void deindexGeometry(eNode* node) {
  forEachMesh(node, [](eTriMesh* mesh) { mesh->deindex(); });
}

void checkStrips(eNode* node) {
  forEachMesh(node, [](eTriMesh*) {});
}

void setConstantVertexColors(eNode* node, const float rgba[4]) {
  forEachMesh(node, [&](eTriMesh* mesh) {
    eGeoSet* set = mesh->geoSet();
    if (!set) return;
    // A new array replaces the old one instead of the old one being written over, so other holders
    // of the old array keep their colours.
    eRefPtr<eColourArray> colours(new eColourArray(set->vertexCount()));
    for (int32_t i = 0; i < colours->count(); ++i) (*colours)[i] = ePoint4{rgba[0], rgba[1], rgba[2], rgba[3]};
    set->setColorArray(colours.get());
    set->rebuildAABBTree();
  });
}

void setConstantVertexColors(eNode* node) {
  const float white[4] = {1, 1, 1, 1};
  setConstantVertexColors(node, white);
}

void stripColorArrays(eNode* node) {
  forEachMesh(node, [](eTriMesh* mesh) {
    if (mesh->geoSet()) mesh->geoSet()->setColorArray(nullptr);
  });
}

// The nearest environment alone decides: a lit one further out does not count if the nearest has
// no lights. The flag sits on the set, so among meshes sharing one the last visited has its way.
void setupLightEnableOnGeoSets(eNode* node) {
  forEachMesh(node, [](eTriMesh* mesh) {
    eGeoSet* set = mesh->geoSet();
    if (!set) return;
    const eEnvironment* env = nullptr;
    for (eGroup* p = mesh->parent(); p && !env; p = p->parent())
      if (p->isKindOf<eEnvironment>()) env = static_cast<const eEnvironment*>(static_cast<const eNode*>(p));
    set->setLitFlag(env && env->lightCount() > 0);
  });
}

void disableMXPath(eNode* node) {
  forEachMesh(node, [](eTriMesh* mesh) { mesh->setNoMaterialColor(); });
}

void removeCompositeMaterialMaps(eNode* node, int maxMaps) {
  printf(" removeCompositeMaterialMaps: %s to %i maps\n", node ? node->name().c_str() : "", maxMaps);
  forEachMesh(node, [&](eTriMesh* mesh) {
    eMaterial* material = mesh->material();
    if (!material) return;
    if (material->layerCount() > maxMaps) material->setNumTextures(maxMaps);
    eGeoSet* set = mesh->geoSet();
    // Tested after the material has been cut, so the coordinate sets follow its new count: with
    // maxMaps 2, four layers and four coordinate sets both come down to two.
    if (set && set->texCoordSetCount() > material->layerCount()) set->setNumTexCoordSets(material->layerCount());
  });
}

void dlistScene(eNode* node) {
  forEachNodeAndState(node, [](eNode* n) {
    if (n->isKindOf<eGeometry>()) static_cast<eGeometry*>(n)->createDisplayLists();
  });
}

void uploadTextures(eNode* node) {
  forEachNodeAndState(node, [](eNode* n) {
    if (n->isKindOf<eMultiTransform>()) {
      auto* multi = static_cast<eMultiTransform*>(n);
      findSingleMaterials(multi->singleMaterials, multi);
    }
    if (!n->isKindOf<eGeometry>()) return;
    if (eMaterial* material = static_cast<eGeometry*>(n)->material()) material->uploadTextures();
  });
}

void unloadMaterials(eNode* node) {
  forEachNodeAndState(node, [](eNode* n) {
    if (!n->isKindOf<eGeometry>()) return;
    if (eMaterial* material = static_cast<eGeometry*>(n)->material()) material->releaseTextures();
  });
}

// Finds the one single-layer material used by the opaque meshes below the node (entry 0) and by
// the transparent ones (entry 1). An entry is null when there are no such meshes, when two
// materials differ or when one has several layers: opaque meshes with A, A and B give null.
void findSingleMaterials(eMaterial* pair[2], eNode* node) {
  eMaterial* stored[2] = {nullptr, nullptr};
  bool multi[2] = {false, false};
  forEachMesh(node, [&](eTriMesh* mesh) {
    eMaterial* material = mesh->material();
    if (!material) return;
    const int slot = material->isTransparent() ? 1 : 0;
    if (material == stored[slot]) return;
    if (stored[slot] || material->layerCount() > 1)
      multi[slot] = true;
    else
      stored[slot] = material;
  });
  for (int i = 0; i < 2; ++i) pair[i] = multi[i] ? nullptr : stored[i];
  if (!node) return;
  // Bits 28 to 30 of the flags; 0x30000000 gives 3, so both passes are printed.
  const uint32_t passBits = (node->flags() >> 28) & 7;
  std::clog << node->name().c_str() << ": DPM=" << passBits;
  for (int i = 0; i < 2; ++i)
    if (passBits & (1u << i)) std::clog << " - D" << i << "/" << (pair[i] ? "single" : "multi");
  std::clog << "\n";
}

// Colours must be in place before display lists are made, because a compiled list keeps the vertex
// data it was given.
void prepareSceneForDrawing(eNode* node) {
  if (convertOverallColorPass) convertOverallColorPass(node);
  uploadTextures(node);
  dlistScene(node);
}

// ---- textures ----

namespace {

constexpr int32_t PALETTE_OVERHEAD = 1024;
constexpr int32_t CLAMP_WIDTH = 128;
constexpr int32_t CLAMP_HEIGHT = 64;
constexpr float QUANTIZE_CENTRE_WEIGHT = 0.5f;
// Written in lower case because they are compared with a path normalised to lower case.
constexpr const char* UNSMOOTHED_PREFIXES[] = {"..\\menu", "..\\localization"};

template <typename F>
void forEachMaterial(eNode* root, F f) {
  forEachNode(root, [&](eNode* node) {
    if (!node->isKindOf<eGeometry>()) return;
    if (eMaterial* material = static_cast<eGeometry*>(node)->material()) f(material);
  });
}

// Every distinct layer bitmap in first-seen order, with the material that showed it first.
template <typename F>
void forEachBitmap(eNode* root, F f) {
  std::vector<const eBitmap*> seen;
  forEachMaterial(root, [&](eMaterial* material) {
    for (int i = 0; i < material->layerCount(); ++i) {
      eTexture* texture = material->layer(i);
      eBitmap* bitmap = texture ? texture->bitmap() : nullptr;
      if (!bitmap || std::find(seen.begin(), seen.end(), bitmap) != seen.end()) continue;
      seen.push_back(bitmap);
      f(bitmap, material);
    }
  });
}

// Rounds up, so 1025 bytes are 2 kB; megaBytes rounds the kilobytes up again.
int32_t kiloBytes(int64_t bytes) { return int32_t((bytes + 1023) / 1024); }
int32_t megaBytes(int64_t bytes) { return (kiloBytes(bytes) + 1023) / 1024; }

void printSizes(const char* label, int64_t rgba, int64_t pal) {
  printf("%s  RGBA: %5i kB [%5i mB]  PAL: %5i kB [%5i mB]\n", label, kiloBytes(rgba), megaBytes(rgba), kiloBytes(pal),
         megaBytes(pal));
}

}  // namespace

// Blends a pixel with its eight neighbours, which share 1 - centreWeight evenly: with 0.5 they
// weigh 0.0625 apiece. Bitmaps that do not have four bytes per pixel are left unchanged.
void smoothBitmap(eBitmap* bitmap, float centreWeight, float multiplier) {
  if (bitmap->getBytesPerPixel() != 4 || bitmap->width() <= 0 || bitmap->height() <= 0) return;
  const int w = bitmap->width();
  const int h = bitmap->height();
  const int row = bitmap->rowSize();
  const float side = (1 - centreWeight) / 8;
  const uint8_t* in = bitmap->pixels();
  // Results go to a separate buffer, so that pixels already smoothed do not feed into their
  // neighbours.
  std::vector<uint8_t> out(size_t(row) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            // Outside the image the nearest edge pixel is repeated, so in a corner with centre
            // weight 0.5 the pixel itself counts for 0.5 + 3 * 0.0625 = 0.6875.
            const int sx = std::clamp(x + dx, 0, w - 1);
            const int sy = std::clamp(y + dy, 0, h - 1);
            sum += in[sy * row + sx * 4 + c] * (dx == 0 && dy == 0 ? centreWeight : side);
          }
        }
        out[size_t(y) * size_t(row) + size_t(x) * 4 + size_t(c)] = uint8_t(std::clamp(sum * multiplier, 0.0f, 255.0f));
      }
    }
  }
  // Copies the pixels row by row and leaves padding at the row ends as it was.
  for (int y = 0; y < h; ++y) memcpy(bitmap->pixels() + y * row, out.data() + size_t(y) * size_t(row), size_t(w) * 4);
}

void quantizeTextures(eNode* group) {
  forEachBitmap(group, [](eBitmap* bitmap, eMaterial*) {
    if (bitmap->width() == 0 || bitmap->height() == 0 || bitmap->isPalettized()) return;
    // Skipped when a palette would save nothing: 16 x 16 at four bytes per pixel is 1024 bytes
    // against an estimated 256 + 1024 = 1280, while 32 x 32 goes from 4096 to 2048.
    if (int64_t(bitmap->width()) * bitmap->height() + PALETTE_OVERHEAD >= bitmap->getDataSize()) {
      printf("not quantizing: %s\n", bitmap->name().c_str());
      return;
    }
    const eString path = normalizePath(bitmap->name(), PATH_LOWER);
    bool smooth = true;
    for (const char* prefix : UNSMOOTHED_PREFIXES) smooth = smooth && !path.startsWith(prefix);
    if (bitmap->hasAlpha()) {
      if (smooth) smoothBitmap(bitmap, QUANTIZE_CENTRE_WEIGHT, 1);
      bitmap->convertTo(eBitmap::PAL8_RGBA8);
    } else {
      // Converted first because smoothBitmap works on four bytes per pixel; smoothing in turn has
      // to come before the palette is built.
      bitmap->convertTo(eBitmap::RGBX8);
      if (smooth) smoothBitmap(bitmap, QUANTIZE_CENTRE_WEIGHT, 1);
      bitmap->convertTo(eBitmap::PAL8_RGBX8);
    }
  });
}

void makeTexturesOpaque(eNode* group) {
  forEachMaterial(group, [](eMaterial* material) { material->setFlags(uint8_t(material->flags() & ~eMaterial::BLEND_MASK)); });
  forEachBitmap(group, [](eBitmap* bitmap, eMaterial*) {
    if (bitmap->hasAlpha()) bitmap->convertTo(eBitmap::RGBX8);
  });
}

// Treats the first layer alone, so bitmaps used just in higher layers keep their picture; a
// paletted bitmap stays paletted.
void makeTexturesWhite(eNode* group) {
  std::vector<const eBitmap*> seen;
  forEachMaterial(group, [&](eMaterial* material) {
    eTexture* texture = material->layerCount() > 0 ? material->layer(0) : nullptr;
    eBitmap* bitmap = texture ? texture->bitmap() : nullptr;
    if (!bitmap || std::find(seen.begin(), seen.end(), bitmap) != seen.end()) return;
    seen.push_back(bitmap);
    bitmap->convertTo(bitmap->isPalettized() ? eBitmap::PAL8_RGBX8 : eBitmap::RGBX8);
    bitmap->clear(255, 255, 255, 255);
  });
}

// Shrinks but never enlarges, with the sides treated apart: 512 x 128 limited to 256 x 256 becomes
// 256 x 128. Paletted bitmaps are left as they are, so call it before quantizeTextures.
void scaleTextures(eNode* group, int width, int height) {
  forEachBitmap(group, [&](eBitmap* bitmap, eMaterial*) {
    if (!bitmap->isPalettized())
      bitmap->resize(std::min(bitmap->width(), int32_t(width)), std::min(bitmap->height(), int32_t(height)));
  });
}

int totalTexturesSize(eNode* group, bool verbose) {
  int total = 0;
  forEachBitmap(group, [&](eBitmap* bitmap, eMaterial* material) {
    total += bitmap->getTotalSize();
    if (verbose) printf("%s image-size: %i\n", material->toString().c_str(), bitmap->getDataSize());
  });
  return total;
}

namespace {
// Runs a pass over the materials of the cached models, changing none of them.
template <typename F>
class MaterialVisit : public eMaterialProcessor {
 public:
  explicit MaterialVisit(F f) : m_f(f) {}
  eMaterial* process(eMaterial* material) override {
    if (material) m_f(material);
    return material;
  }

 private:
  F m_f;
};
}  // namespace

int totalTexturesInfo(eNode* group, bool verbose) {
  int count = 0;
  int64_t rgba = 0, pal = 0, clampRgba = 0, clampPal = 0, halfRgba = 0, halfPal = 0, full = 0;
  // Shared by the scene walk and the cached models, so a bitmap found in both is counted once.
  std::vector<const eBitmap*> seen;
  auto addBitmaps = [&](eMaterial* material) {
    for (int i = 0; i < material->layerCount(); ++i) {
      eTexture* texture = material->layer(i);
      eBitmap* bitmap = texture ? texture->bitmap() : nullptr;
      if (!bitmap || std::find(seen.begin(), seen.end(), bitmap) != seen.end()) continue;
      seen.push_back(bitmap);
      const int64_t w = bitmap->width();
      const int64_t h = bitmap->height();
      const int64_t size = bitmap->getDataSize();
      if (verbose) printf("%s %ix%i\n", bitmap->name().c_str(), int(w), int(h));
      ++count;
      rgba += size;
      // The smaller of the present size and the paletted estimate: 64 x 64 at four bytes per pixel
      // is 16384 against 4096 + 1024 = 5120, so 5120 is added.
      pal += std::min(size, w * h + PALETTE_OVERHEAD);
      const int64_t clampPixels = std::min<int64_t>(w, CLAMP_WIDTH) * std::min<int64_t>(h, CLAMP_HEIGHT);
      clampRgba += 4 * clampPixels;
      clampPal += std::min(4 * clampPixels, clampPixels + PALETTE_OVERHEAD);
      // Halving stops at 1, so a side of one pixel does not make the size zero.
      const int64_t halfPixels = std::max<int64_t>(w / 2, 1) * std::max<int64_t>(h / 2, 1);
      halfRgba += 4 * halfPixels;
      halfPal += std::min(4 * halfPixels, halfPixels + PALETTE_OVERHEAD);
      full += size;
    }
  };
  forEachMaterial(group, addBitmaps);
  if (remapCachedModelMaterials) {
    MaterialVisit cached(addBitmaps);
    remapCachedModelMaterials(cached);
  }
  printf("\n\n---= Textures stats: =--- \n");
  printSizes("      size:", rgba, pal);
  printSizes(" 128 clamp:", clampRgba, clampPal);
  printSizes(" after 1/2:", halfRgba, halfPal);
  printf("     count:  %i\n\n", count);
  printf(" oryginal size: %5i kB [%5i mB]\n", kiloBytes(full), megaBytes(full));
  return count;
}

void countMaterialsWithTexTransform(eNode* node) {
  std::vector<const eMaterial*> seen;
  int materials = 0, transformed = 0, passes = 0;
  auto countIn = [&](eNode* root) {
    forEachNodeAndState(root, [&](eNode* n) {
      if (!n->isKindOf<eGeometry>()) return;
      eMaterial* material = static_cast<eGeometry*>(n)->material();
      if (!material || std::find(seen.begin(), seen.end(), material) != seen.end()) return;
      seen.push_back(material);
      ++materials;
      passes += material->layerCount();
      for (int i = 0; i < material->layerCount(); ++i)
        if (material->layer(i) && material->layer(i)->transform()) ++transformed;
    });
  };
  countIn(node);
  // Scenes held as reference targets are walked as well; the list of seen materials is common to
  // them, so shared materials count once.
  forEachNode(node, [&](eNode* n) {
    if (!n->isKindOf<eXRefManager>()) return;
    auto* manager = static_cast<eXRefManager*>(n);
    for (int i = 0; i < manager->targetCount(); ++i) countIn(manager->target(i)->root());
  });
  printf("%10i materials in scene\n%10i texXformed passes\n%10i passes total\n", materials, transformed, passes);
  if (passes > 0) printf("ratio: %g%%\n", 100.0f * float(transformed) / float(passes));
}

// ---- geoset dumps ----

namespace {

constexpr const char* DUMP_RULE = " // ---------------------------------------------------------------";

template <typename Array>
void dumpList(std::ostream& os, const Array* list) {
  const int32_t n = list ? list->count() : 0;
  os << n << " items\n";
  for (int32_t i = 0; i < n; ++i) os << "#" << i << ": " << (*list)[i] << "\n";
}

}  // namespace

// Accepts a null set and then prints just the modifier, if there is one, between the rules.
void dumpGeoSet(std::ostream& os, eGeoSet* set, eModifier* modifier) {
  os << DUMP_RULE << "\n\n";
  if (modifier) os << "has " << modifier->getTypeInfo()->name << " mod.\n";
  if (!set) {
    os << "\n" << DUMP_RULE << "\n";
    return;
  }
  os << set->vertexCount() << " verts\n" << set->getNumTriangles() << " tris\n";
  if (set->hasStrips()) {
    os << (set->isIndexed() ? "type: IndexedStripSet" : "type: LinearStripSet") << " - sla: ";
    dumpList(os, set->strips());
  } else {
    os << (set->isIndexed() ? "type: IndexedTriSet" : "type: LinearTriSet") << "\n";
  }
  for (int i = 0; i < set->texCoordSetCount(); ++i) {
    // The address shows which sets hold the same array.
    os << " - texcoord array #" << i << ": " << static_cast<const void*>(set->texCoords(i)) << " ";
    dumpList(os, set->texCoords(i));
  }
  os << " - point array: ";
  dumpList(os, set->positions());
  os << "\n" << DUMP_RULE << "\n";
}

void dumpNodeGeoSet(std::ostream& os, eTriMesh* mesh, const char* label) {
  os << "\n\n";
  if (label) os << label << ": ";
  os << mesh->getFullName().c_str() << "\n";
  dumpGeoSet(os, mesh->geoSet(), mesh->modifier());
}

void dumpGeoSetToFile(const char* fileName, eTriMesh* mesh, const char* label) {
  std::ostringstream out;
  dumpNodeGeoSet(out, mesh, label);
  const std::string text = out.str();
  writeFileOrWarn(fileName, text.data(), int32_t(text.size()));
}

// ---- scripts and sound ----

void reloadScripts(eNode* group) {
  forEachNode(group, [](eNode* n) {
    if (!isActor(n) || !theSceneActionHooks.reloadScript) return;
    // Errors become exceptions for this one call, so a failing script is reported and the walk
    // goes on to the next actor. The switch is set back to false after success and after a caught
    // error alike.
    eLogf_SetThrowExceptions(true);
    try {
      theSceneActionHooks.reloadScript(n);
    } catch (const eException& e) {
      printf("%s\n", e.getMessage().c_str());
      std::clog << e.getMessage().c_str() << "\n";
    }
    eLogf_SetThrowExceptions(false);
  });
}

void removeScriptsNames(eNode* node) {
  forEachNode(node, [](eNode* n) {
    if (isActor(n) && theSceneActionHooks.removeScriptName) theSceneActionHooks.removeScriptName(n);
  });
}

void removeSoundKeys(eNode* group) {
  forEachNode(group, [](eNode* n) {
    if (isSoundEmitter(n) && theSceneActionHooks.clearSoundKeys) theSceneActionHooks.clearSoundKeys(n);
  });
}

// Goes further than finishAmbientConversion, which blackens the scene's ambient but leaves the
// lights of the environments.
void removeAmbientFromLights(eScene* scene) {
  if (!scene) return;
  forEachNode(scene, [](eNode* n) {
    if (!n->isKindOf<eEnvironment>()) return;
    auto* env = static_cast<eEnvironment*>(n);
    for (int i = 0; i < env->lightCount(); ++i) {
      float* a = env->light(i)->ambient;
      a[0] = a[1] = a[2] = 0;
      a[3] = 1;
    }
  });
  scene->setAmbientColor(0, 0, 0, 1);
}

// ---- what external references strip ----

int findMaxBonesInSkinning(eNode* node) {
  int most = 0;
  // Without the hook bones cannot be counted, and the answer is 0.
  if (!theSceneActionHooks.skinningBoneCount) return most;
  forEachMesh(node, [&](eTriMesh* mesh) {
    if (!mesh->modifier()) return;
    const int bones = theSceneActionHooks.skinningBoneCount(mesh->modifier());
    if (bones > most) most = bones;
  });
  return most;
}

namespace {

// Dissolves environments and detaches lights. An environment's children take its place in the
// parent: A, env, B with x and y inside env becomes A, x, y, B. An environment without a parent
// has nowhere to put its children and stays.
class RemoveLighting : public eTraverseAction {
 public:
  explicit RemoveLighting(const eString& file) : m_file(file) {}
  int visit(eNode* node) override {
    if (node->isKindOf<eEnvironment>() && node->parent()) {
      auto* env = static_cast<eEnvironment*>(node);
      eGroup* parent = env->parent();
      int index = parent->indexOfChild(env) + 1;
      while (env->childCount() > 0) {
        // Holds the child while it belongs to neither group, since detaching may release the last
        // other reference.
        eRefPtr<eNode> child(env->child(0));
        env->detachChild(child.get());
        parent->attachChild(child.get(), index++);
      }
      printf("ta_killing %s from %s\n", env->getFullName().c_str(), m_file.c_str());
      return DETACH;
    }
    if (node->isKindOf<eLight>()) {
      if (node->isKindOf<eDirectionalLight>()) static_cast<eDirectionalLight*>(node)->setTarget(nullptr);
      return DETACH;
    }
    return CONTINUE;
  }

 private:
  eString m_file;
};

}  // namespace

void removeLighting(eNode* node, const eString& file) {
  if (!node) return;
  RemoveLighting action(file);
  node->accept(action);
}

// Replaces a multi-controller by its first sub-controller, or by none when it has no parts. This
// applies to transforms and to visibility; a scene node itself is passed over.
void removeMultiCtrls(eNode* node) {
  forEachNode(node, [](eNode* n) {
    if (n->isKindOf<eScene>()) return;
    if (n->isKindOf<eTransform>()) {
      auto* transform = static_cast<eTransform*>(n);
      eSRPCtrl* ctrl = transform->getCtrl();
      if (ctrl && ctrl->isKindOf<eMultiSRPCtrl>()) {
        auto* multi = static_cast<eMultiSRPCtrl*>(ctrl);
        // The counted pointer keeps the sub-controller alive when setCtrl releases the
        // multi-controller that held it.
        eRefPtr<eSRPCtrl> first(multi->subCtrls.isEmpty() ? nullptr : multi->subCtrls[0].get());
        transform->setCtrl(first.get());
      }
    }
    eFloatCtrl* vis = n->visibilityCtrl();
    if (vis && vis->isKindOf<eMultiFloatCtrl>()) {
      auto* multi = static_cast<eMultiFloatCtrl*>(vis);
      eRefPtr<eFloatCtrl> first(multi->subCtrls.isEmpty() ? nullptr : multi->subCtrls[0].get());
      n->setVisibilityCtrl(first.get());
    }
  });
}
