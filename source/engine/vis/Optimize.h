#pragma once
// eOptimize: flattens a subtree (plain groups and transforms dissolved, their transforms baked into the meshes),
// gathers its meshes, sorts them by material and merges neighbours of one material within a size limit.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eGroup;
class eNode;
class eTriMesh;

// A negative size limit given by the caller becomes this.
constexpr float OPTIMIZE_DEFAULT_SIZE_LIMIT = 1024.0f;
constexpr const char* OPTIMIZER_ROOT_NAME = "$$$.optimizer-root.$$$";

void optimize(eNode* root, bool verbose, float sizeLimit, bool flattenAll, bool keepTransforms);

class eOptimize {
 public:
  eOptimize(bool verbose, float sizeLimit, bool flattenAll, bool keepTransforms);
  void run(eOptimize* parent, eNode* node);
  int groupsRemoved() const { return m_groupsRemoved; }
  int meshesCombined() const { return m_meshesCombined; }

 private:
  void processChildren(eGroup* group, const eSRP& transform);
  bool processNode(eNode* node, const eSRP& transform);
  bool processGroup(eNode* node, const eSRP& transform);
  bool processMesh(eTriMesh* mesh, const eSRP& transform);
  bool canCollapse(eNode* node) const;
  bool canMerge(eTriMesh* a, eTriMesh* b) const;
  void combine(eGroup* node);

  eRefPtr<eGroup> m_root;
  bool m_verbose;
  int32_t m_groupsRemoved = 0;
  int32_t m_meshesCombined = 0;
  float m_sizeLimit;
  bool m_flattenAll;
  bool m_keepTransforms;
};
