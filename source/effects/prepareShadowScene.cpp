// The level's reordering for the shadow pass: receivers before the manager node, the caster branches after it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "effects/Shadows.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "port/files/Files.h"

// The comma expression stores the calling line first and then reports. It stays a single
// statement, so it can stand under an if without braces.
#define shadowsFatal(...) (eLogf_SetLocation("shadows", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr const char* LEVEL_CONTAINER = "global_env";
constexpr const char* XREF_CONSTANT = "xref";
// The state a twin shares with the group it was split from.
constexpr uint32_t BASIC_FLAGS = eNode::SHOWN | eNode::ENABLED | eNode::UPDATABLE;
constexpr uint32_t ENVIRONMENT_INHERIT_FLAG = 0x1000;
constexpr uint32_t PROXY_FLAG = 0x10000;
// Written to the writable folder, the current one.
constexpr const char* DEAD_LOG_FILE = "sv_dead_log.esd";

// Compares addresses, not contents; -1 means the item is absent.
template <class T>
int indexIn(const eArray<T*>& list, const T* item) {
  for (int i = 0; i < list.count(); ++i)
    if (list[i] == item) return i;
  return -1;
}

void copyTransformBasics(eTransform* to, const eTransform* from) {
  to->setSRP(from->local());
  to->setCtrl(from->getCtrl());
  to->invalidateBound();
}

// Types are matched by identity, so a group of a derived class fits none of the four branches and
// ends in the last one, which writes the scene to the log file before it reports the error.
eGroup* makeTwinGroup(eGroup* group, Actor* actor) {
  eGroup* twin = nullptr;
  const eTypeInfo* type = group->getTypeInfo();
  if (type == eEnvironment::staticTypeInfo()) {
    auto* source = static_cast<eEnvironment*>(group);
    auto* env = new eEnvironment("UntitledEnvironment");
    env->setFlags(group->flags() & ENVIRONMENT_INHERIT_FLAG);
    env->setFog(source->fog());
    // Receivers moved out of the environment still need its fog and lights, so the twin gets them
    // too.
    for (int i = 0; i < source->lightCount(); ++i) env->addLight(source->light(i));
    twin = env;
  } else if (type == eGroup::staticTypeInfo()) {
    twin = new eGroup;
  } else if (type == eTransform::staticTypeInfo()) {
    auto* xform = new eTransform;
    copyTransformBasics(xform, static_cast<eTransform*>(group));
    twin = xform;
  } else if (type == eProxy::staticTypeInfo()) {
    auto* source = static_cast<eProxy*>(group);
    auto* proxy = new eProxy;
    proxy->setDefinitionPath(source->targetFile());
    proxy->setFlags(group->flags() & PROXY_FLAG);
    copyTransformBasics(proxy, source);
    twin = proxy;
  } else {
    const eString line = eString::format("self shadowing problem. actor: %s (node: %s %s).", actor->name().c_str(),
                                         type->name, group->name().c_str());
    if (FILE* log = portCreateFile(DEAD_LOG_FILE)) {
      fprintf(log, "%s\n", line.c_str());
      if (eScene* scene = eScene::current()) fprintf(log, "%s\n", scene->toString().c_str());
      fclose(log);
    }
    errno = 0;
    shadowsFatal("%s", line.c_str());
  }
  copyNodeBasics(twin, group);
  return twin;
}

// Moves the pass-1 receivers among the group's children (except the one on the caster's path) into a twin.
bool splitShadowReceivers(Actor* actor, eGroup* group, eArray<Actor*>& pending, eNode* pathChild) {
  if (group->childCount() == 0) return true;
  eArray<eNode*> marked;
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    if (child == pathChild) continue;
    // A pending caster found here stays in its group and leaves the list: the climb that met it
    // already splits the groups around it, so prepareScene need not climb from it again.
    if (child->isKindOf<Actor>() && indexIn(pending, static_cast<Actor*>(child)) >= 0) {
      pending.removeOrdered(indexIn(pending, static_cast<Actor*>(child)));
    } else if (child->isKindOf<eGroup>() && containsCaster(static_cast<eGroup*>(child), pending)) {
      // The path child passed down is group itself, which is not among the subgroup's children, so
      // nothing is skipped there.
      splitShadowReceivers(actor, static_cast<eGroup*>(child), pending, group);
    } else if (child->hasFlags(eNode::DRAW_PASS_D1)) {
      marked.append(child);
    }
  }
  bool moved = true;
  // If all children are marked, a twin would only leave an empty group behind, so they stay where
  // they are.
  if (marked.count() == group->childCount()) {
    moved = false;
  } else if (marked.count() > 0) {
    eGroup* twin = makeTwinGroup(group, actor);
    attachAfterSibling(twin, group);
    // The moves wait until the scan is over, since detaching during it would shift the indices it
    // runs on.
    for (eNode* child : marked) {
      eRefPtr<eNode> keep(child);
      child->detach();
      twin->attachChild(child, -1);
    }
  }
  marked.freeStorage();
  return moved;
}
}  // namespace

// Returns the nearest ancestor with one of the two name prefixes, else the topmost node. The
// node's own name is not tested, and a node without a parent is returned itself.
eNode* findVisibilityAncestor(eNode* node) {
  eNode* top = node;
  for (eNode* n = node->parent(); n; n = n->parent()) {
    const char* name = n->name().c_str();
    if (strncmp(name, "VS-", 3) == 0 || strncmp(name, "#vs", 3) == 0) return n;
    top = n;
  }
  return top;
}

void copyNodeBasics(eNode* to, const eNode* from) {
  to->setName(from->name());
  to->setVisibilityCtrl(from->visibilityCtrl());
  // Only the basic bits are replaced, so a flag that makeTwinGroup set before, such as PROXY_FLAG,
  // survives.
  to->assignFlags((to->flags() & ~BASIC_FLAGS) | (from->flags() & BASIC_FLAGS));
  to->setCollisionMask(from->collisionMask());
}

// Searches depth first below the group; the group itself is not tested.
bool containsCaster(eGroup* group, const eArray<Actor*>& pending) {
  for (int i = 0; i < group->childCount(); ++i) {
    eNode* child = group->child(i);
    if (child->isKindOf<Actor>() && indexIn(pending, static_cast<const Actor*>(child)) >= 0) return true;
    if (child->isKindOf<eGroup>() && containsCaster(static_cast<eGroup*>(child), pending)) return true;
  }
  return false;
}

void eShadowManager::prepareScene() {
  eScene* scene = eScene::current();
  if (!scene) return;
  eGroup* container = scene;
  if (eNode* env = scene->findChild(LEVEL_CONTAINER); env && env->isKindOf<eGroup>())
    container = static_cast<eGroup*>(env);

  eArray<Actor*> pending;
  for (int i = 0; i < m_casters.count(); ++i) {
    eShadowCaster* caster = m_casters[i].get();
    if (caster->isPrepared()) continue;
    // Set before the filters below, so a caster without an owner or with the xref constant is not
    // examined again on later calls.
    caster->setPrepared(true);
    Actor* actor = caster->owner();
    if (!actor || indexIn(pending, actor) >= 0) continue;
    if (actor->script() && actor->script()->getBoolConst(XREF_CONSTANT, false)) continue;
    pending.append(actor);
  }

  eArray<eNode*> branches;
  if (pending.count() > 0) {
    while (pending.count() > 0) {
      Actor* actor = pending[0];
      // Takes the first entry by putting the last one in its place: A, B, C becomes C, B. The
      // order does not matter, since the branches are sorted later.
      pending[0] = pending[pending.count() - 1];
      pending.removeOrdered(pending.count() - 1);
      eNode* pathChild = actor;
      eGroup* group = actor->parent();
      // Climbs to the container, splitting each group on the way. Afterwards pathChild is the
      // container's direct child that holds the actor, or the actor itself if it sits right below
      // the container.
      while (group && group != container) {
        splitShadowReceivers(actor, group, pending, pathChild);
        pathChild = group;
        group = group->parent();
      }
      if (!group)
        shadowsFatal("%s: shadow caster <%s> located outside hierarchy <%s>.", name().c_str(), actor->name().c_str(),
                     container->name().c_str());
      // A caster below another caster's branch names the same branch: it is listed once.
      if (indexIn(branches, pathChild) < 0) branches.append(pathChild);
    }

    // Insertion sort by place in the container. The moves below rely on it: the last entry must be
    // the rearmost branch.
    for (int i = 1; i < branches.count(); ++i)
      for (int k = i; k > 0 && container->indexOfChild(branches[k]) < container->indexOfChild(branches[k - 1]); --k) {
        eNode* swap = branches[k];
        branches[k] = branches[k - 1];
        branches[k - 1] = swap;
      }
    eNode* last = branches[branches.count() - 1];
    const int b = container->indexOfChild(last);
    int j = b;
    // Looks from the end for the rearmost pass-1 child behind the last branch. Detaching the
    // branch shifts that child down by one, so index j is the slot right after it: with b = 2 and
    // j = 5 the receiver drops to 4 and the branch lands at 5.
    for (int k = container->childCount() - 1; k > b; --k)
      if (container->child(k)->hasFlags(DRAW_PASS_D1)) {
        j = k;
        break;
      }
    if (j != b) {
      eRefPtr<eNode> keep(last);
      last->detach();
      container->attachChild(last, j);
    }
    // Packs the other branches directly in front of their successors. With receivers R and
    // branches A, B, the order R0 A R1 B R2 becomes R0 A R1 R2 B, then R0 R1 R2 A B, and finally
    // the manager goes in before A.
    for (int i = branches.count() - 2; i >= 0; --i) {
      eRefPtr<eNode> keep(branches[i]);
      branches[i]->detach();
      container->attachChild(branches[i], container->indexOfChild(branches[i + 1]));
    }
    eRefPtr<eNode> self(this);
    // The manager leaves its old place before the index is read, as its removal could shift the
    // branches.
    if (parent()) detach();
    container->attachChild(this, container->indexOfChild(branches[0]));
    if (!m_begin) m_begin = new eShadowCtrl(true);
    if (!m_end) m_end = new eShadowCtrl(false);
  }
  // Runs for all casters, also when nothing was pending, and only after the moves, so that the
  // ancestors are taken from the final tree.
  for (int i = 0; i < m_casters.count(); ++i)
    if (Actor* actor = m_casters[i]->owner()) m_casters[i]->setVisibilityAncestor(findVisibilityAncestor(actor));
  pending.freeStorage();
  branches.freeStorage();
}
