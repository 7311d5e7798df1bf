/*
 * Replaces the many proxies that load the same small model with one batched node per group: an
 * eMultiTransform for grass, an eForest for trees. The entry points read a list of names, add the
 * archive extension and send one scan through the scene for each. In a group the first matching
 * proxy gives its children to the new node, and the others give their transforms before they are
 * removed. Grass also gets a ground colour from a vertical trace, while a forest gets lighting
 * gathered from its ancestors. A group that holds an unresolved proxy of the file is left alone.
 */
#include "engine/levelcompile/ProxyConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/lang/Array.h"
#include "core/math/Random.h"
#include "core/platform/Log.h"
#include "core/text/TextFileReader.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/model/Skin.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

#define forestFatal(...) (eLogf_SetLocation("convertProxiesToForest", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr uint32_t COLLISION_ONLY = eTriMesh::INVISIBLE;
constexpr float PROBE_HALF_WIDTH = 10;
constexpr float PROBE_HALF_HEIGHT = 500;
constexpr float TRACE_REACH = 500;
constexpr float TRACE_SPLIT = 100;
constexpr uint32_t SWAPPED_CORNERS = 0x40000000;
constexpr int FRACTION_BITS = 11;
constexpr int FRACTION_ONE = 1 << FRACTION_BITS;
constexpr int BLEND_SHIFT = 2 * FRACTION_BITS;
constexpr float LIGHTEN = 0.05f;
constexpr float MIN_DIRECTION_LENGTH2 = 0.5f;
constexpr int MAX_FOREST_LIGHTS = 3;
constexpr const char* GRASS_PREFIX = "MX-";
constexpr const char* FOREST_PREFIX = "FT-";
constexpr const char* ARCHIVE_EXTENSION = ".ar";

struct Colour {
  float r, g, b, a;
};

// The barycentric weights of p in the triangle; false for a degenerate one.
bool barycentric(const ePoint3& p, const ePoint3& a, const ePoint3& b, const ePoint3& c, float w[3]) {
  const ePoint3 e0 = b - a, e1 = c - a, e2 = p - a;
  const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
  // The weights come from Cramer's rule; a determinant of zero means the corners lie on a line.
  // For corners (0,0,0), (1,0,0), (0,1,0) and p (0.25,0.5,0), w is 0.25, 0.25, 0.5.
  const float det = d00 * d11 - d01 * d01;
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  w[1] = (d11 * d20 - d01 * d21) / det;
  w[2] = (d00 * d21 - d01 * d20) / det;
  w[0] = 1 - w[1] - w[2];
  return std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]);
}

// Bilinear sample in 11-bit fixed point: with width 64, u = 0.5078125 lands at 32.5 texels, so x
// is 32, ax is 1024 and columns 32 and 33 count half each. Without usable pixels the answer is
// opaque white. texture must not be null.
Colour texel(const eTexture* texture, float u, float v) {
  const eBitmap* bitmap = texture->bitmap();
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0 || !bitmap->pixels()) return {1, 1, 1, 1};
  const bool wrapU = !(texture->flags() & 1), wrapV = !(texture->flags() & 2);
  const int fu = int(std::floor(u * float(bitmap->width()) * FRACTION_ONE));
  const int fv = int(std::floor(v * float(bitmap->height()) * FRACTION_ONE));
  const int x = fu >> FRACTION_BITS, y = fv >> FRACTION_BITS;
  const int64_t ax = fu & (FRACTION_ONE - 1), ay = fv & (FRACTION_ONE - 1);
  uint8_t t[4][4];
  bitmap->getPixel(x, y, wrapU, wrapV, t[0]);
  bitmap->getPixel(x + 1, y, wrapU, wrapV, t[1]);
  bitmap->getPixel(x, y + 1, wrapU, wrapV, t[2]);
  bitmap->getPixel(x + 1, y + 1, wrapU, wrapV, t[3]);
  float out[4];
  for (int c = 0; c < 4; ++c) {
    const int64_t sum = t[0][c] * (FRACTION_ONE - ax) * (FRACTION_ONE - ay) + t[1][c] * ax * (FRACTION_ONE - ay) +
                        t[2][c] * (FRACTION_ONE - ax) * ay + t[3][c] * ax * ay;
    out[c] = float(sum >> BLEND_SHIFT) / 255.0f;
  }
  return {out[0], out[1], out[2], out[3]};
}

// As t goes from 0 to 1 the channel climbs from p to q in the first sixth, holds q up to a half,
// falls back by two thirds and then stays at p.
float hueToChannel(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

// Lightness raised by 0.05 and a random 0.05 at most, in HSL.
void lighten(float rgb[3]) {
  // (0.2, 0.4, 0.2) has lightness 0.3, saturation 1/3 and hue 1/3; with a random part of 0 the
  // lightness becomes 0.35 and the result about (0.233, 0.467, 0.233).
  const float mx = std::max({rgb[0], rgb[1], rgb[2]}), mn = std::min({rgb[0], rgb[1], rgb[2]});
  float l = (mx + mn) / 2, h = 0, s = 0;
  const float d = mx - mn;
  if (d > 0) {
    s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == rgb[0])
      h = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
    else if (mx == rgb[1])
      h = (rgb[2] - rgb[0]) / d + 2;
    else
      h = (rgb[0] - rgb[1]) / d + 4;
    h /= 6;
  }
  l = std::min(1.0f, l + LIGHTEN + LIGHTEN * nextRandom());
  if (s == 0) {
    rgb[0] = rgb[1] = rgb[2] = l;
    return;
  }
  const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  rgb[0] = hueToChannel(p, q, h + 1.0f / 3);
  rgb[1] = hueToChannel(p, q, h);
  rgb[2] = hueToChannel(p, q, h - 1.0f / 3);
}

// Red goes in the lowest byte and the top byte stays 0. Fractions are cut, so (1, 0.5, 0) gives
// 0x00007FFF.
uint32_t packColour(const float rgb[3]) {
  uint32_t c = 0;
  for (int i = 0; i < 3; ++i) c |= uint32_t(int(std::clamp(rgb[i], 0.0f, 1.0f) * 255)) << (8 * i);
  return c;
}

}  // namespace

// Combines vertex colour and second texture layer at the hit, which is given in world space. A
// triangle that cannot be resolved yields NO_GROUND_COLOUR, while missing colours or a missing
// texture count as white.
uint32_t groundColourOfHit(eTriMesh* mesh, int32_t triangle, const ePoint3& point) {
  eGeoSet* set = mesh->geoSet();
  if (!set || !set->positions() || triangle < 0) return NO_GROUND_COLOUR;
  int32_t entries[3];
  // The flag shares the integer with the index and has to be masked off before the lookup.
  set->getTriangleEntries(int32_t(uint32_t(triangle) & ~SWAPPED_CORNERS), entries);
  if (uint32_t(triangle) & SWAPPED_CORNERS) std::swap(entries[1], entries[2]);
  const e3fXArray& positions = *set->positions();
  int v[3];
  for (int i = 0; i < 3; ++i) {
    if (entries[i] < 0 || entries[i] >= set->entryCount()) return NO_GROUND_COLOUR;
    v[i] = set->vertexAt(entries[i]);
    if (v[i] < 0 || v[i] >= positions.count()) return NO_GROUND_COLOUR;
  }
  const eTransform* parent = mesh->getParentTransform();
  const eSRP world = parent ? parent->world() : eSRP::identity();
  ePoint3 corners[3];
  for (int i = 0; i < 3; ++i) {
    const ePoint4& p = positions[v[i]];
    corners[i] = world.transformPoint(ePoint3{p.x, p.y, p.z});
  }
  float w[3];
  if (!barycentric(point, corners[0], corners[1], corners[2], w)) return NO_GROUND_COLOUR;
  Colour vertex{1, 1, 1, 1};
  if (const eColourArray* colours = set->colours(); colours && colours->count() > std::max({v[0], v[1], v[2]})) {
    vertex = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const ePoint4& c = (*colours)[v[i]];
      vertex.r += c.x * w[i], vertex.g += c.y * w[i], vertex.b += c.z * w[i], vertex.a += c.w * w[i];
    }
  }
  Colour tex{1, 1, 1, 1};
  const eMaterial* material = mesh->material();
  const eTexCoordArray* uv = set->texCoordSetCount() > 1 ? set->texCoords(1) : nullptr;
  if (material && material->layerCount() > 1 && material->layer(1) && uv &&
      uv->count() > std::max({v[0], v[1], v[2]})) {
    float u = 0, t = 0;
    for (int i = 0; i < 3; ++i) u += (*uv)[v[i]].x * w[i], t += (*uv)[v[i]].y * w[i];
    tex = texel(material->layer(1), u, t);
  }
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  // The texture is laid over white by its alpha before it tints the vertex colour: texture 0.4 at
  // alpha 0.5 gives 0.7, times vertex 0.8 gives 0.56.
  float rgb[3] = {lerp(1, tex.r, tex.a) * vertex.r, lerp(1, tex.g, tex.a) * vertex.g, lerp(1, tex.b, tex.a) * vertex.b};
  lighten(rgb);
  return packColour(rgb);
}

namespace {
// The direct children of a group that are proxies of the file; the scan of a group stops at an unresolved one.
class ProxyScan : public eTraverseAction {
 protected:
  // Keeps the pointer, not a copy, so the string must outlive the scan.
  explicit ProxyScan(const char* fileName) : m_fileName(fileName) {}

  bool matches(const eNode* node) const {
    return node->isKindOf<eProxy>() && static_cast<const eProxy*>(node)->targetFile().equals(m_fileName);
  }
  static bool isResolved(const eProxy* proxy) {
    return proxy->childCount() > 0 && proxy->hasFlags(eProxy::LOADED);
  }
  // False when an unresolved proxy of the file stops the group.
  bool checkProxy(const eProxy* proxy) {
    // More than one reference means something besides the group holds the proxy; that draws a
    // warning but does not stop the conversion. Callers must test this before taking their own
    // reference, which would raise the count.
    if (proxy->refCount() > 1) {
      if (!m_warned) printf("\n");
      m_warned = true;
      printf("WARNING: %s: %s: _refCount = %i.\n", m_fileName, proxy->name().c_str(), int(proxy->refCount()));
    }
    return isResolved(proxy);
  }
  static void moveChildren(eGroup* from, eGroup* to) {
    // Detaching shortens the list, so child 0 is the next one each time; the local reference keeps
    // the child alive while it has no parent.
    while (from->childCount() > 0) {
      eRefPtr<eNode> child(from->child(0));
      from->detachChild(child.get());
      to->attachChild(child.get());
    }
  }
  // The caller must hold a reference, as detaching may release the last other one.
  static void dropProxy(eProxy* proxy) {
    ePhyTriMesh::unrefPhysiqueBones(proxy);
    proxy->detach();
  }

  const char* m_fileName;
  int m_made = 0;
  bool m_warned = false;

 public:
  int converted = 0;
};

class ConvertProxyToPX_OCC : public ProxyScan {
 public:
  ConvertProxyToPX_OCC(const char* fileName, eALBox* probe) : ProxyScan(fileName), m_probe(probe) {}

  int visit(eNode* node) override {
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    auto* group = static_cast<eGroup*>(node);
    // Each round handles one visibility mask. The loop ends because a successful batch removes at
    // least one proxy.
    while (convertBatch(group)) {
    }
    return CONTINUE;
  }

 private:
  bool convertBatch(eGroup* group) {
    eArray<eRefPtr<eProxy>> batch;
    for (int i = 0; i < group->childCount(); ++i) {
      eNode* child = group->child(i);
      if (!matches(child)) continue;
      auto* proxy = static_cast<eProxy*>(child);
      // Every matching child is checked before anything changes, so one unresolved proxy leaves
      // the whole group as it was.
      if (!checkProxy(proxy)) return false;
      // The first proxy sets the mask: masks 1, 1, 2, 1 make a batch of three, then a batch of
      // one.
      if (batch.count() == 0 || proxy->visMask() == batch[0]->visMask()) batch.append(eRefPtr<eProxy>(proxy));
    }
    if (batch.count() == 0) return false;
    eProxy* first = batch[0].get();
    eRefPtr<eMultiTransform> mx(new eMultiTransform);
    mx->setVisMask(first->visMask());
    mx->setName(eString::format("%s%s/%i", GRASS_PREFIX, m_fileName, ++m_made));
    mx->setFadeDistance(first->degradationDist());
    mx->setInstanceCount(batch.count());
    group->attachChild(mx.get(), group->indexOfChild(first));
    // One copy of the model serves all instances, so just the first proxy's children are kept.
    moveChildren(first, mx.get());
    for (int k = 0; k < batch.count(); ++k) {
      eProxy* q = batch[k].get();
      // The new node is a sibling of the proxies, so their local matrices fit it, but the ground
      // trace needs world positions. Both are read before the proxy is dropped.
      mx->setMatrix(k, q->local().toMatrix());
      mx->setInstanceTag(k, m_probe ? groundColourAt(m_probe, q->world().pos) : NO_GROUND_COLOUR);
      dropProxy(q);
    }
    mx->rebuild();
    converted += batch.count();
    return true;
  }

  eALBox* m_probe;
};

// Adds the light's ambient part whatever its kind; a directional light with some diffuse colour
// also takes a slot, up to three. slots carries over from call to call, so lights met first win.
void addLight(eForest* forest, int& slots, eLight* light) {
  eBendLighting& lighting = forest->bendLighting();
  const float m = getStartAlpha(light);
  for (int c = 0; c < 4; ++c) lighting.ambient[c] += m * light->ambient[c];
  if (slots >= MAX_FOREST_LIGHTS || !light->isKindOf<eDirectionalLight>()) return;
  auto* directional = static_cast<eDirectionalLight*>(light);
  if (directional->diffuse[0] == 0 && directional->diffuse[1] == 0 && directional->diffuse[2] == 0 &&
      directional->diffuse[3] == 0)
    return;
  const eTransform* parent = light->getParentTransform();
  const eSRP world = parent ? parent->world() : eSRP::identity();
  ePoint3 direction = directional->target() ? world.pos - directional->target()->world().pos
                                            : world.rot.rotateVector(directional->direction);
  direction.normalize();
  // A normalised vector has squared length 1, so this rejects one that could not be normalised,
  // NaN included.
  if (!(direction.dot(direction) > MIN_DIRECTION_LENGTH2)) return;
  float* d = lighting.directions[slots];
  d[0] = direction.x, d[1] = direction.y, d[2] = direction.z, d[3] = 0;
  for (int c = 0; c < 4; ++c) lighting.colours[slots][c] = m * directional->diffuse[c];
  ++slots;
}

// Walks up the parents, so the forest must already be attached. The environments nearest to it
// fill the light slots first, and the walk stops at a scene, which adds its ambient colour.
void lightForest(eForest* forest) {
  eBendLighting& lighting = forest->bendLighting();
  lighting = eBendLighting{};
  for (float& c : lighting.ambient) c = 0;
  int slots = 0;
  eScene* scene = nullptr;
  for (eGroup* g = forest; g; g = g->parent()) {
    if (g->isKindOf<eScene>()) {
      scene = static_cast<eScene*>(g);
      break;
    }
    if (!g->isKindOf<eEnvironment>()) continue;
    auto* env = static_cast<eEnvironment*>(g);
    for (int i = 0; i < env->lightCount(); ++i) addLight(forest, slots, env->light(i));
  }
  if (scene)
    for (int c = 0; c < 3; ++c) lighting.ambient[c] += scene->ambientColor()[c];
  lighting.ambient[3] = 1;
}

// Replaces all matching proxies of a group with one forest, whatever their visibility masks. A
// first pass checks and counts them, since the forest is sized before trees are placed and an
// unresolved proxy must leave the group untouched.
class ConvertProxyToForest : public ProxyScan {
 public:
  explicit ConvertProxyToForest(const char* fileName) : ProxyScan(fileName) {}

  int visit(eNode* node) override {
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    auto* group = static_cast<eGroup*>(node);
    eProxy* first = nullptr;
    int count = 0;
    for (int i = 0; i < group->childCount(); ++i) {
      eNode* child = group->child(i);
      if (!matches(child)) continue;
      if (!checkProxy(static_cast<eProxy*>(child))) return CONTINUE;
      if (!first) first = static_cast<eProxy*>(child);
      ++count;
    }
    if (!first) return CONTINUE;
    eRefPtr<eForest> forest(new eForest);
    forest->setName(eString::format("%s%s/%i", FOREST_PREFIX, m_fileName, ++m_made));
    forest->setNumTrees(count);
    group->attachChild(forest.get(), group->indexOfChild(first));
    moveChildren(first, forest.get());
    int k = 0;
    // Dropping a proxy moves the next child to index i, so i advances past other nodes alone.
    for (int i = 0; i < group->childCount();) {
      eNode* child = group->child(i);
      if (!matches(child)) {
        ++i;
        continue;
      }
      eRefPtr<eProxy> proxy(static_cast<eProxy*>(child));
      placeTree(forest->getTree(k++), proxy.get());
      dropProxy(proxy.get());
    }
    lightForest(forest.get());
    forest->rebuild(false);
    converted += count;
    return CONTINUE;
  }

 private:
  // Unlike grass, trees take the world transform. A name such as pine#a: (10, 20, 30), d: (200,
  // 210, 220), usa: 1 also sets the colours; without a # they are not touched here.
  static void placeTree(eForestTree& tree, const eProxy* proxy) {
    const eSRP& world = proxy->world();
    tree.rotation = world.rot;
    tree.position = world.pos;
    tree.scale = world.scale;
    const char* hash = strchr(proxy->name().c_str(), '#');
    if (!hash) return;
    eTreeMaterialInfo info{};
    const int values = parseTreeMaterialInfo(hash + 1, &info);
    // The range is checked before the narrowing to bytes, where 256 would turn into 0.
    if (!isTreeMaterialInfoValid(values, info))
      forestFatal("%s: bad material info in the name (%i values read).", proxy->name().c_str(), values);
    for (int c = 0; c < 3; ++c) {
      tree.ambient[c] = uint8_t(info.ambient[c]);
      tree.diffuse[c] = uint8_t(info.diffuse[c]);
    }
    tree.ambient[3] = tree.diffuse[3] = 255;
  }
};

void readList(eArray<eString>& entries, const char* fileName) { readLinesFromFile(entries, fileName); }
}  // namespace

// Leaves out nodes flagged invisible, so that the colour comes from ground that is drawn.
bool eVerticalTraceNoCollisionOnly::admitsCollider(const eNode* node) const {
  return !node->hasFlags(COLLISION_ONLY) && eVerticalTrace::admitsCollider(node);
}

// Returns how many values were read, 0 for empty text, where sscanf gives a negative result. %i
// also accepts hex and octal, so 010 reads as 8.
int parseTreeMaterialInfo(const char* text, eTreeMaterialInfo* info) {
  const int n = sscanf(text, "a: (%i, %i, %i), d: (%i, %i, %i), usa: %i", &info->ambient[0], &info->ambient[1],
                       &info->ambient[2], &info->diffuse[0], &info->diffuse[1], &info->diffuse[2], &info->flag);
  return n < 0 ? 0 : n;
}

bool isTreeMaterialInfoValid(int valuesRead, const eTreeMaterialInfo& info) {
  if (valuesRead != TREE_MATERIAL_VALUES) return false;
  for (int c = 0; c < 3; ++c)
    if (info.ambient[c] < 0 || info.ambient[c] > 255 || info.diffuse[c] < 0 || info.diffuse[c] > 255) return false;
  return info.flag == 0 || info.flag == 1;
}

uint32_t groundColourAt(eALBox* probe, const ePoint3& point) {
  probe->setCenter(point);
  eVerticalTraceNoCollisionOnly trace;
  trace.setVerticalRange(point, -TRACE_REACH, TRACE_REACH, TRACE_SPLIT);
  trace.traverseColliders(*probe);
  eNode* node = nullptr;
  int32_t triangle = -1;
  ePoint3 hit{0, 0, 0};
  // The surface below is preferred; one above counts when nothing lies below, as for a plant sunk
  // into the ground.
  if (trace.belowCode() != eFreeDirTrace::NO_HIT) {
    node = trace.belowNode(), triangle = trace.belowTriangle(), hit = trace.belowPoint();
  } else if (trace.aboveCode() != eFreeDirTrace::NO_HIT) {
    node = trace.aboveNode(), triangle = trace.aboveTriangle(), hit = trace.abovePoint();
  }
  if (!node || !node->isKindOf<eTriMesh>()) return NO_GROUND_COLOUR;
  return groundColourOfHit(static_cast<eTriMesh*>(node), triangle, hit);
}

void convertProxyToPX_OCC(eGroup* group, eALBox* probe, const char* fileName) {
  ConvertProxyToPX_OCC convert(fileName, probe);
  group->accept(convert);
}

void convertProxyToForest(eGroup* group, eALBox*, const char* fileName) {
  ConvertProxyToForest convert(fileName);
  group->accept(convert);
}

// The probe box is bound to a helper actor, which is in the scene during the conversion and
// detached at the end. The same box is moved from proxy to proxy.
void convertProxiesToGrass(eScene* scene) {
  eArray<eString> entries;
  readList(entries, GRASS_LIST_FILE);
  eRefPtr<Actor> owner(new Actor);
  owner->setName("ALBoxOwner");
  scene->attachChild(owner.get());
  eRefPtr<eALBox> probe(new eALBox);
  probe->bindToNode(owner.get(), eALBoxCoords{{-PROBE_HALF_WIDTH, -PROBE_HALF_WIDTH, -PROBE_HALF_HEIGHT,
                                               PROBE_HALF_WIDTH, PROBE_HALF_WIDTH, PROBE_HALF_HEIGHT}});
  printf("convertProxiesToGrass:  [");
  fflush(stdout);
  for (const eString& entry : entries) {
    printf(".");
    fflush(stdout);
    // The joined name is a temporary that lives until the call returns, long enough for the
    // pointer the scan keeps.
    convertProxyToPX_OCC(scene, probe.get(), (entry + ARCHIVE_EXTENSION).c_str());
  }
  printf("]\n");
  fflush(stdout);
  owner->detach();
}

// Works like convertProxiesToGrass on the forest list, but without helper actor or probe, since
// trees get no ground colour.
void convertProxiesToForest(eScene* scene) {
  eArray<eString> entries;
  readList(entries, FOREST_LIST_FILE);
  printf("convertProxiesToForest: [");
  fflush(stdout);
  for (const eString& entry : entries) {
    printf(".");
    fflush(stdout);
    convertProxyToForest(scene, nullptr, (entry + ARCHIVE_EXTENSION).c_str());
  }
  printf("]\n");
  fflush(stdout);
}
