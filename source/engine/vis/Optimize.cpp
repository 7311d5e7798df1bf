/*
 * Flattens a scene subtree and merges its meshes. A run hangs a temporary group under the node,
 * walks the children depth first with an accumulated transform, and moves each mesh it can bake
 * into that group. The gathered meshes are then sorted, merged and attached directly to the node.
 * A group that can't be collapsed acts as a boundary: a nested eOptimize handles it as a root of
 * its own, so its meshes stay below it. Reference counts decide what may be removed or changed in
 * place, so an extra reference held during the walk changes the result.
 */
#include "engine/vis/Optimize.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "core/lang/Cloner.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"

namespace {
constexpr const char* RULE = " /================================================================ ";
constexpr const char* KEEP_PREFIX = "+";
constexpr const char* KEPT_PREFIXES[] = {"VS-", "#VS-", "SW:", "ZS:", "XS:"};
// Actors hold one more reference of their own.
constexpr int ACTOR_REFERENCES = 2;

bool startsWith(const eString& name, const char* prefix) { return strncmp(name.c_str(), prefix, strlen(prefix)) == 0; }

void banner(const char* line) { std::cerr << RULE << "\n" << line << "\n" << RULE << std::endl; }

// Compares the class itself: a derived class doesn't match, unlike with isKindOf.
bool exactly(const eNode* node, const eTypeInfo* type) { return node->getTypeInfo() == type; }

bool isBlended(const eMaterial* m) { return m && m->isTransparent(); }

bool layerHasAlpha(const eMaterial* m) {
  if (!m || !m->hasAlphaTest() || m->layerCount() < 1) return false;
  const eTexture* t = m->layer(0);
  return t && t->bitmap() && t->bitmap()->hasAlpha();
}

// Opaque first, then by transparent layer (larger first), materials kept together.
bool meshBefore(eNode* na, eNode* nb) {
  // The casts rely on processMesh putting nothing but eTriMesh nodes under m_root. A mesh without
  // a material sorts as opaque, in layer 0.
  const eMaterial* a = static_cast<eTriMesh*>(na)->material();
  const eMaterial* b = static_cast<eTriMesh*>(nb)->material();
  if (isBlended(a) != isBlended(b)) return !isBlended(a);
  const float la = a ? a->transparentLayer() : 0, lb = b ? b->transparentLayer() : 0;
  if (la != lb) return la > lb;
  // Equal materials must compare as not before each other for the sort to be valid; being stable,
  // it then leaves such meshes in their gathered order.
  if (a == b) return false;
  if (layerHasAlpha(a) != layerHasAlpha(b)) return !layerHasAlpha(a);
  // Address order carries no meaning; it serves to bring single-layer materials with the same
  // texture together.
  if (a && b && a->layerCount() == 1 && b->layerCount() == 1) return a->layer(0) < b->layer(0);
  return a < b;
}

eBox3 freshBoxBound(eTriMesh* mesh) {
  if (mesh->isBoxBoundDirty()) {
    mesh->computeBoxBound();
    mesh->clearFlags(eNode::BOX_DIRTY);
  }
  return mesh->boxBound();
}

bool sameArrays(const eGeoSet* a, const eGeoSet* b) {
  constexpr uint32_t ARRAYS = eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS |
                              eGeoSet::HAS_COLOURS | eGeoSet::KEEP_BOX_TREE;
  // Merging needs matching vertex arrays and strip kind on both sides, and a skinned set is never
  // merged.
  return a->getStripKind() == b->getStripKind() && (a->flags() & ARRAYS) == (b->flags() & ARRAYS) &&
         !a->skinVertices() && !b->skinVertices();
}
}  // namespace

void optimize(eNode* root, bool verbose, float sizeLimit, bool flattenAll, bool keepTransforms) {
  if (verbose) {
    printf("optimize version: 05-30.\n");
    banner(" //                     before optimize                            ");
  }
  eOptimize optimizer(verbose, sizeLimit, flattenAll, keepTransforms);
  optimizer.run(nullptr, root);
  if (flattenAll) {
    if (verbose) banner(" //           flattenAll: 2nd pass                                 ");
    optimizer.run(nullptr, root);
  }
  std::cerr << optimizer.groupsRemoved() << " groups removed" << std::endl;
  std::cerr << optimizer.meshesCombined() << " combined meshes" << std::endl;
  if (verbose) banner(" //                      after optimize                            ");
}

// A limit of 0 is kept as given and lets only boxes without extent merge.
eOptimize::eOptimize(bool verbose, float sizeLimit, bool flattenAll, bool keepTransforms)
    : m_verbose(verbose),
      m_sizeLimit(sizeLimit < 0 ? OPTIMIZE_DEFAULT_SIZE_LIMIT : sizeLimit),
      m_flattenAll(flattenAll),
      m_keepTransforms(keepTransforms) {}

// The node must be a group, as the cast isn't checked. A null parent marks the outermost run; a
// nested run adds its counts to its parent at the end.
void eOptimize::run(eOptimize* parent, eNode* node) {
  m_groupsRemoved = m_meshesCombined = 0;
  auto* group = static_cast<eGroup*>(node);
  m_root = new eGroup(OPTIMIZER_ROOT_NAME, nullptr);
  group->attachChild(m_root.get());
  // Starting from identity leaves the node's own transform out of the baking: the meshes end up in
  // the node's space and stay attached below it.
  processChildren(group, eSRP::identity());
  if (m_verbose) {
    std::cerr << "_opRoot->dump" << std::endl;
    m_root->print(std::cerr, 0);
    std::cerr << "root->dump" << std::endl;
    node->print(std::cerr, 0);
  }
  combine(group);
  if (m_verbose) {
    std::cerr << "root->dump" << std::endl;
    node->print(std::cerr, 0);
  }
  // By now combine has emptied the temporary group, so no mesh goes with it.
  group->detachChild(m_root.get());
  m_root = nullptr;
  if (m_verbose) {
    std::cerr << "root->dump" << std::endl;
    node->print(std::cerr, 0);
  }
  if (parent) {
    parent->m_groupsRemoved += m_groupsRemoved;
    parent->m_meshesCombined += m_meshesCombined;
  }
}

void eOptimize::processChildren(eGroup* group, const eSRP& transform) {
  // A true result means that the child has left the group and the next one has moved into slot i,
  // so the index advances only when the child stayed.
  for (int i = 0; i < group->childCount();)
    if (!processNode(group->child(i), transform)) ++i;
}

bool eOptimize::processNode(eNode* node, const eSRP& transform) {
  // The temporary group is itself a child of the node being walked; entering it would process the
  // gathered meshes again.
  if (node == m_root.get()) return false;
  if (m_verbose) std::cerr << "processing " << node->getTypeInfo()->name << " / " << node->name().c_str() << std::endl;
  const bool proxyObject = exactly(node, eProxy::staticTypeInfo()) &&
                           static_cast<eProxy*>(node)->category() == eProxy::CATEGORY_OBJECT;
  // Pivots and environments are accepted with their derived classes, plain groups and transforms
  // only as the exact class. A proxy qualifies only in the object category.
  if (node->isKindOf<ePivot>() || node->isKindOf<eEnvironment>() || exactly(node, eGroup::staticTypeInfo()) ||
      exactly(node, eTransform::staticTypeInfo()) || proxyObject)
    return processGroup(node, transform);
  if (exactly(node, eTriMesh::staticTypeInfo())) return processMesh(static_cast<eTriMesh*>(node), transform);
  if (m_verbose)
    std::cerr << "unrecognized node [" << node->getTypeInfo()->name << "]: " << node->name().c_str() << std::endl;
  return false;
}

bool eOptimize::processGroup(eNode* node, const eSRP& transform) {
  auto* group = static_cast<eGroup*>(node);
  // A proxy that is empty or not yet loaded is left as it is.
  if (node->isKindOf<eProxy>() && (group->childCount() == 0 || !node->hasFlags(eProxy::LOADED))) return false;
  if (canCollapse(node)) {
    eSRP inner = transform;
    if (node->isKindOf<eTransform>()) {
      eSRP local = static_cast<eTransform*>(node)->local();
      // The local transform goes on the left and the accumulated one on the right, so inner takes
      // this node's children into the space of the run's root.
      inner = local.multiply(transform);
    }
    processChildren(group, inner);
    // The parent accounts for one reference. The actor case matters under flattenAll, since
    // canCollapse otherwise demands a count of exactly 1.
    const int references = isActor(node) ? ACTOR_REFERENCES : 1;
    // A node that still has children stays, because they were not baked and still need its
    // transform. The prefix is tested again since flattenAll skips the name checks in canCollapse.
    if (group->childCount() == 0 && node->refCount() == references && !startsWith(node->name(), KEEP_PREFIX)) {
      ++m_groupsRemoved;
      // The parent may hold the last reference, so node must not be used after this.
      node->detach();
      return true;
    }
    return false;
  }
  if (m_verbose) std::cerr << " group cannot be collapsed: " << node->name().c_str() << " spawning new eOptimize." << std::endl;
  // The nested run starts with a temporary group and an identity transform of its own; the group
  // keeps its place and its transform, hence the false result.
  eOptimize nested(m_verbose, m_sizeLimit, m_flattenAll, m_keepTransforms);
  nested.run(this, node);
  return false;
}

bool eOptimize::canCollapse(eNode* node) const {
  // This overrides every check below, including those for animation, outside references and kept
  // names.
  if (m_flattenAll) return true;
  const char* name = node->name().c_str();
  if (!exactly(node, eGroup::staticTypeInfo()) && !exactly(node, eTransform::staticTypeInfo())) {
    if (m_verbose) std::cerr << name << " - rejected - not the group/xform." << std::endl;
    return false;
  }
  if (node->visibilityCtrl() && node->visibilityCtrl()->isAnimated()) {
    if (m_verbose) std::cerr << name << " - rejected - vis track animated." << std::endl;
    return false;
  }
  // A count above 1 means that something besides the parent holds the node and may depend on it.
  if (node->refCount() != 1) {
    if (m_verbose) std::cerr << name << " - rejected - refCount = " << node->refCount() << std::endl;
    return false;
  }
  if (startsWith(node->name(), KEEP_PREFIX)) {
    if (m_verbose) std::cerr << name << " - rejected" << std::endl;
    return false;
  }
  if (node->isKindOf<eTransform>()) {
    if (m_keepTransforms) return false;
    if (m_verbose) std::cerr << "asking xform: " << name << std::endl;
    const eSRPCtrl* ctrl = static_cast<eTransform*>(node)->getCtrl();
    // Baking would freeze an animated transform in a single pose.
    if (ctrl && ctrl->isAnimated()) {
      if (m_verbose) std::cerr << name << " - ctrl has animation." << std::endl << name << " - rejected - ctrl animated" << std::endl;
      return false;
    }
  }
  for (const char* prefix : KEPT_PREFIXES)
    if (startsWith(node->name(), prefix)) return false;
  if (m_verbose) std::cerr << "passed: " << name << std::endl;
  return true;
}

bool eOptimize::processMesh(eTriMesh* mesh, const eSRP& transform) {
  if (mesh->modifier()) {
    // Baking needs a draw context: without one the mesh keeps its modifier where it is.
    if (!m_flattenAll || !eDrawContext::global()) return false;
    if (mesh->geoSet()) mesh->modifier()->apply(mesh->geoSet(), *eDrawContext::global());
    // The modifier's effect is now in the geometry; leaving it attached would apply it a second
    // time.
    mesh->setModifier(nullptr);
  }
  if (!transform.isIdentity() && mesh->geoSet()) {
    eRefPtr<eGeoSet> set(mesh->geoSet());
    // The local set and the mesh account for two references. A third means that another user
    // shares the geometry, which must not move with this mesh, so a copy is transformed instead.
    if (set->refCount() > 2) {
      Cloner cloner;
      set = cloner.cloneAs(set.get());
    }
    set->transform(transform);
    // The tree was built from the positions before the transform and has to follow them.
    if (set->boxTree()) set->rebuildAABBTree();
    mesh->setGeoSet(set.get());
    mesh->setFlags(eNode::WORLD_CHANGED);
    mesh->invalidateBoxBound();
  }
  // Detaching may drop the last reference; this one keeps the mesh alive until m_root takes it.
  eRefPtr<eNode> hold(mesh);
  mesh->detach();
  m_root->attachChild(mesh);
  return true;
}

bool eOptimize::canMerge(eTriMesh* a, eTriMesh* b) const {
  auto plain = [](eTriMesh* m) {
    // Meshes with a locked material, a modifier, the invisible flag or one of these name patterns
    // stay separate, whichever side of the pair they are on.
    return !m->hasFlags(eGeometry::MATERIAL_LOCKED) && !m->modifier() && !startsWith(m->name(), "naviMesh") &&
           !strstr(m->name().c_str(), "deb") && !m->hasFlags(eTriMesh::INVISIBLE);
  };
  if ((a->flags() & eNode::SHOWN) != (b->flags() & eNode::SHOWN) || a->collisionMask() != b->collisionMask() ||
      a->visMask() != b->visMask() || !plain(a) || !plain(b))
    return false;
  // The limit applies to each axis of the joint box: at 1024, two boxes 600 wide standing side by
  // side span 1200 and are refused. A mesh already over the limit is kept, just never merged.
  eBox3 ba = freshBoxBound(a);
  ba.extend(freshBoxBound(b));
  const ePoint3 size = ba.max - ba.min;
  return size.x <= m_sizeLimit && size.y <= m_sizeLimit && size.z <= m_sizeLimit;
}

void eOptimize::combine(eGroup* node) {
  eArray<eNode*> meshes;
  for (int i = 0; i < m_root->childCount(); ++i) meshes.append(m_root->child(i));
  std::stable_sort(meshes.begin(), meshes.end(), meshBefore);
  eArray<eRefPtr<eNode>> ordered;
  // These references must be taken before the detaching below, which would otherwise release the
  // meshes. Attaching them again in sorted order makes equal materials neighbours.
  for (eNode* m : meshes) ordered.append(eRefPtr<eNode>(m));
  for (eRefPtr<eNode>& m : ordered) m_root->detachChild(m.get());
  for (eRefPtr<eNode>& m : ordered) m_root->attachChild(m.get());
  eArray<eRefPtr<eNode>> setAside;
  while (m_root->childCount() > 0) {
    const eMaterial* material = static_cast<eTriMesh*>(m_root->child(0))->material();
    int run = 0;
    while (run < m_root->childCount() && static_cast<eTriMesh*>(m_root->child(run))->material() == material) ++run;
    if (m_verbose) std::cerr << run << "nodes with material " << material << std::endl;
    // The first mesh of the run absorbs each later one that fits, then is set aside, and the next
    // one left takes the lead. For A B C D where only C doesn't fit A: B and D are merged, run
    // falls from 4 to 2, A is set aside, and C forms the last round alone.
    while (run > 0) {
      auto* d = static_cast<eTriMesh*>(m_root->child(0));
      for (int i = 1; i < run;) {
        auto* f = static_cast<eTriMesh*>(m_root->child(i));
        if (!d->geoSet() || !f->geoSet() || !canMerge(d, f) || !sameArrays(d->geoSet(), f->geoSet())) {
          ++i;
          continue;
        }
        if (m_verbose) {
          std::cerr << "combining " << f->name().c_str() << " and " << d->name().c_str() << std::endl;
          f->geoSet()->print(std::cerr, 0);
          d->geoSet()->print(std::cerr, 0);
        }
        // Merging writes into the geometry of d, so a shared set is copied first. The threshold is
        // 1 here, not 2 as in processMesh, because no local reference is held.
        if (d->geoSet()->refCount() > 1) {
          if (m_verbose) printf("clonning geoset\n");
          Cloner cloner;
          d->setGeoSet(cloner.cloneAs(d->geoSet()));
        }
        d->geoSet()->merge(*f->geoSet());
        if (d->geoSet()->boxTree()) d->geoSet()->rebuildAABBTree();
        d->setName(d->name() + " + " + f->name());
        ++m_meshesCombined;
        // The name and geometry of f had to be read before this, as detaching may destroy it. The
        // next mesh moves into slot i, so i stays while run shrinks.
        m_root->detachChild(f);
        // The box has grown; the next canMerge has to measure the merged mesh, not the old extent.
        d->invalidateBoxBound();
        --run;
      }
      // The reference is stored before m_root lets go of the mesh.
      setAside.append(eRefPtr<eNode>(d));
      m_root->detachChild(d);
      --run;
    }
  }
  // The survivors go back under the node in whose space they were baked, the last one set aside
  // first.
  for (int i = setAside.count() - 1; i >= 0; --i) node->attachChild(setAside[i].get());
}
