#pragma once
// The texture reload pass: every named bitmap without pixels reached from the scene, the actors' gadgets, the
// cached models and the mesh instances is read again from its image file.
#include "core/lang/Array.h"
#include "engine/scene/TraverseAction2.h"

class eBitmap;

class eReloadTextures : public eTraverseAction2, public eMaterialProcessor {
 public:
  // skipActors: actors and their subtrees are not visited.
  explicit eReloadTextures(bool skipActors) : m_skipActors(skipActors) {}

  int visit(eNode* node) override;
  eMaterial* process(eMaterial* material) override;

 private:
  eArray<eBitmap*> m_processed;  // not counted
  bool m_skipActors;
};

// The pass over the current scene, the model cache and the mesh instances.
void reloadSceneTextures(bool skipActors);
// The pass over one node and its subtree, actors included; the model cache and the mesh instances stay as they are.
void reloadTextures(eNode* node);
// Reads the bitmap's image file into it; without force only a bitmap without pixels. True when it was read.
bool reloadBitmap(eBitmap* bitmap, bool force);
