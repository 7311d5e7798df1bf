/*
 * Turns images and sizes into textured quads for the scene graph. A file name leads to a bitmap
 * requested from the shared resource storage, then to a material made new on each call; a
 * four-vertex strip and that material are joined in a mesh node. The icon builders differ in where
 * the material comes from and where the origin lies, and all end in iconNode.
 */
#include "engine/geometry/geometryBuilders.h"

#include "engine/material/ResourceStorage.h"

namespace {
constexpr const char* ICON_NAME = "icon";
constexpr uint8_t ICON_FLAGS_CLEARED = 0x4;
constexpr uint8_t ICON_FLAGS_SET = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT);

eRefPtr<eMaterial> materialOnFile(const eString& fileName) {
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(fileName, &loadBitmapResource);
  return eRefPtr<eMaterial>(new eMaterial(bitmap.get()));
}

eRefPtr<eMaterial> iconMaterial(const eString& fileName) {
  eRefPtr<eMaterial> material = materialOnFile(fileName);
  // Clearing comes before setting, so a bit named in both masks would end up set. The cast is
  // needed because the operators promote the flags to int.
  material->setFlags(uint8_t((material->flags() & ~ICON_FLAGS_CLEARED) | ICON_FLAGS_SET));
  if (eTexture* texture = material->layer(0)) {
    // The new bits are ORed in, so flags the texture already carries survive.
    texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS);
    if (eBitmap* bitmap = texture->bitmap()) bitmap->setNoMipmaps(true);
  }
  return material;
}

// Icons are overlay quads: they take part in no collision query and in no physics conversion.
eRefPtr<eTriMesh> iconNode(eMaterial* material, eGeoSet* set) {
  eRefPtr<eTriMesh> mesh = createTriMeshNode(material, ICON_NAME, set);
  mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  return mesh;
}
}  // namespace

eRefPtr<eGeoSet> createQuadGeoSet(float w, float h, const ePoint4& o, bool colours) {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->setNumVertices(4);
  set->setNumTexCoordSets(1);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | (colours ? eGeoSet::HAS_COLOURS : 0));
  // The zigzag order makes the strip's two triangles cover the quad; uv must list its corners in
  // the same order.
  const ePoint4 corners[4] = {{0, 0, 0, 1}, {w, 0, 0, 1}, {0, h, 0, 1}, {w, h, 0, 1}};
  const ePoint2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int v = 0; v < 4; ++v) {
    // The corners carry w = 1, so o needs w = 0. With w = h = 64 and o = (-32, -32, 0, 0) the quad
    // runs from (-32, -32) to (32, 32).
    set->positions()->set(v, o + corners[v]);
    set->texCoords(0)->set(v, uv[v]);
    if (colours) set->colours()->set(v, ePoint4{1, 1, 1, 1});
  }
  auto* strips = new eGeoArray<uint16_t>(1);
  strips->set(0, 4);
  set->setStripArray(strips);
  return set;
}

eRefPtr<eTriMesh> createTriMeshNode(eMaterial* material, const eString& name, eGeoSet* set) {
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set);
  mesh->setMaterial(material);
  mesh->setALBox(nullptr);
  mesh->setName(name);
  mesh->setFlags(eNode::BOX_DIRTY | eNode::BOUND_DIRTY | eNode::SHOWN | eNode::ENABLED);
  return mesh;
}

eRefPtr<eTriMesh> createIconFromFile(const eString& fileName, float size, bool centred) {
  ePoint4 o = centred ? ePoint4{-size / 2, -size / 2, 0, 0} : ePoint4{0, 0, 0, 0};
  eRefPtr<eMaterial> material = iconMaterial(fileName);
  // The temporary reference to the quad lives until the end of this statement, so the raw pointer
  // holds throughout iconNode.
  return iconNode(material.get(), createQuadGeoSet(size, size, o, true).get());
}

eRefPtr<eTriMesh> createCenteredIconFromFile(const eString& fileName, float w, float h) {
  eRefPtr<eMaterial> material = iconMaterial(fileName);
  return iconNode(material.get(), createQuadGeoSet(w, h, {-w / 2, -h / 2, 0, 0}, true).get());
}

eRefPtr<eTriMesh> createCenteredIconFromMaterial(eMaterial* material, float w, float h) {
  // The caller's material is used as it is, without the flags and clamping iconMaterial applies.
  return iconNode(material, createQuadGeoSet(w, h, {-w / 2, -h / 2, 0, 0}, true).get());
}

eRefPtr<eMaterial> createMaterialFromFile(const eString& fileName, int blendMode, bool repeat, bool deferUpload) {
  eRefPtr<eMaterial> material = materialOnFile(fileName);
  // The mask after the shift keeps an oversized blendMode from spilling into the other flags.
  int flags = (material->flags() & ~eMaterial::BLEND_MASK) |
              ((blendMode << eMaterial::BLEND_SHIFT) & eMaterial::BLEND_MASK) | eMaterial::TWO_SIDED;
  material->setFlags(uint8_t(flags));
  if (eTexture* texture = material->layer(0)) {
    int32_t clamp = eTexture::CLAMP_S | eTexture::CLAMP_T;
    texture->setFlags(repeat ? texture->flags() & ~clamp : texture->flags() | clamp);
  }
  auto* state = new eMaterialState;
  state->emissive = ePoint4{1, 1, 1, 1};
  material->setState(state);
  // The upload comes last, when the wrap flags are already set.
  if (!deferUpload) material->uploadTextures();
  return material;
}
