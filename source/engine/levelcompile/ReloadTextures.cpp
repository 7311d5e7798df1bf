/*
 * Walks nodes, materials and texture layers down to the bitmaps and reloads those that have a name
 * but no pixels. One eReloadTextures object serves a whole pass, so its list of processed bitmaps
 * spans the scene, the model cache and the mesh instances.
 */
#include "engine/levelcompile/ReloadTextures.h"

#include <cstdio>

#include "engine/gadgets/MeshInstance.h"
#include "engine/geometry/Geometry.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/script/runtime/Actor.h"

int eReloadTextures::visit(eNode* node) {
  if (node->isKindOf<Actor>()) {
    if (m_skipActors) return SKIP_CHILDREN;
    walkActorStates(node);
  } else if (node->isKindOf<eGeometry>()) {
    process(static_cast<eGeometry*>(node)->material());
  } else if (node->isKindOf<eXRefManager>()) {
    auto* manager = static_cast<eXRefManager*>(node);
    // The target scenes are walked from here, with the same list of processed bitmaps.
    for (int i = 0; i < manager->targetCount(); ++i)
      if (eScene* root = manager->target(i)->root()) root->accept(*this);
  }
  return CONTINUE;
}

eMaterial* eReloadTextures::process(eMaterial* material) {
  if (!material) return nullptr;
  for (int i = 0; i < material->layerCount(); ++i) {
    eTexture* texture = material->layer(i);
    eBitmap* bitmap = texture ? texture->bitmap() : nullptr;
    if (!bitmap) continue;
    bool seen = false;
    for (eBitmap* b : m_processed) seen = seen || b == bitmap;
    if (seen) continue;
    // Noted before the load, so a bitmap shared by many materials is tried once per pass even if
    // its file cannot be read.
    m_processed.append(bitmap);
    if (bitmap->name().length() > 0) reloadBitmap(bitmap, false);
  }
  return material;
}

bool reloadBitmap(eBitmap* bitmap, bool force) {
  if (!force && bitmap->width() > 0 && bitmap->height() > 0) return false;
  if (force) printf("reloadBitmap: %s\n", bitmap->toString().c_str());
  bitmap->releaseTexture();
  eRefPtr<eBitmap> loaded = eBitmap::load(bitmap->name());
  if (!loaded) return false;
  // Copied into the existing object, so the textures that point to it need no change.
  bitmap->copy(*loaded);
  return true;
}

void reloadSceneTextures(bool skipActors) {
  eReloadTextures reload(skipActors);
  if (eScene* scene = eScene::current()) scene->accept(reload);
  // The hook may be unset, and then the cached models are left out.
  if (remapCachedModelMaterials) remapCachedModelMaterials(reload);
  if (eMeshInstanceMgr* instances = theMeshInstanceMgr()) instances->remapMaterials(reload);
}

void reloadTextures(eNode* node) {
  eReloadTextures reload(false);
  node->accept(reload);
}
