#pragma once
// The resource combiners: walks that keep one bitmap, texture, material state and material per equality class
// and point every user at it, bitmaps first so that each later comparison by identity profits.
#include "engine/scene/TraverseAction2.h"

class eBitmap;
class eMaterialState;
class eTexture;

// Visits the geometry of a subtree and replaces each material by what the processor answers; nodes of class
// eDepthless keep theirs.
class eCombineAction : public eTraverseAction2, public eMaterialProcessor {
 public:
  static constexpr uint32_t DEPTHLESS_UID = 0x443322EE;

  int visit(eNode* node) override;
};

// Each answers the replacements made.
int runImageCombiner(eNode* node, bool verbose);
int runTextureCombiner(eNode* node, bool verbose);
int runMaterialStateCombiner(eNode* node, bool verbose);
int runMaterialCombiner(eNode* node, bool verbose);
void combineSceneResources(eNode* node, bool verbose);

// The equality rules of the combiners; verbose writes the match to the log.
bool bitmapsCombine(const eBitmap* a, const eBitmap* b, bool verbose);
bool texturesCombine(const eTexture* a, const eTexture* b, bool verbose);
bool materialStatesCombine(const eMaterialState* a, const eMaterialState* b, bool verbose);
bool materialsCombine(const eMaterial* a, const eMaterial* b, bool verbose);
