#pragma once
// The mesh passes a scene runs over itself after loading, and the fix-up that runs them in order.
#include "engine/scene/Node.h"

class eScene;

// Splits a stripified mesh of more than MAX_STRIPS strips into pieces of about equal strip counts.
class eRandomMeshSplitter : public eTraverseAction {
 public:
  static constexpr int32_t MAX_STRIPS = 1024;
  static constexpr int MAX_PRINTED_NAME = 120;

  int visit(eNode* node) override;
};

// Sets the vertex alpha of lit meshes to 1.
class eClearVertexAlpha : public eTraverseAction {
 public:
  int visit(eNode* node) override;
};

// Sorts the vertices of skinned meshes by bone count, then by their bones.
class eBoneReorder : public eTraverseAction {
 public:
  int visit(eNode* node) override;
};

// Splitting, alpha clearing, IK slave collection, stripifying and bone reordering, in that order.
void fixupLoadedScene(eNode* root);
