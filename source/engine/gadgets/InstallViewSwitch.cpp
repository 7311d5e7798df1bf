/*
 * Rearranges the subtree of the gadget's actor once, when the gadget begins. begin() first sends
 * InstallTA through the actor, which moves meshes into two groups by name prefix. If that walk
 * built no switch at all, a single CloneTA makes two walks, one to register transforms with its
 * cloner and one to move each candidate mesh and add its clone. Both visitors rely on
 * buildViewSwitch() putting the new switch at child 0 of the group.
 */
#include "engine/gadgets/InstallViewSwitch.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/LightControl.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eInstallViewSwitch, eInstallViewSwitch, &eInstallViewSwitch::classHandler)

namespace {
// Switch and its two children, inserted as child 0 of the group; answers the children.
void buildViewSwitch(eGroup* group, bool secondPlayer, eGroup** g1, eGroup** g2) {
  eViewSwitch* view = new eViewSwitch;
  view->setName("eViewSwitch");
  *g1 = new eGroup("g1", view);
  *g2 = new eGroup("g2", view);
  view->set(secondPlayer ? 1 : 0);
  group->attachChild(view, 0);
}

bool isTriMesh(const eNode* n) { return n->isKindOf<eTriMesh>(); }

class InstallTA : public eTraverseAction {
 public:
  InstallTA(const eString& prefix1, const eString& prefix2, bool secondPlayer)
      : m_prefix1(prefix1), m_prefix2(prefix2), m_secondPlayer(secondPlayer) {}

  int visit(eNode* node) override {
    // Meshes below a switch are already sorted. The check also stops the walk from entering a
    // switch that this same action has just inserted.
    if (node->isKindOf<eViewSwitch>()) return SKIP_CHILDREN;
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    eGroup* group = static_cast<eGroup*>(node);
    bool any = false;
    // Looking for a match first keeps groups without one from getting an empty switch.
    for (int i = 0; i < group->childCount() && !any; ++i) any = matches(group->child(i));
    if (!any) return CONTINUE;
    eGroup *g1, *g2;
    buildViewSwitch(group, m_secondPlayer, &g1, &g2);
    for (int i = 1; i < group->childCount(); ++i) {
      // The counted reference keeps the mesh alive between detachChild() and attachChild(), when
      // the group no longer holds it.
      eRefPtr<eNode> child = group->child(i);
      if (!isTriMesh(child.get())) continue;
      // The first prefix wins when both fit: with "a" and "ab", a mesh "ab_1" goes to g1.
      eGroup* to = child->name().startsWith(m_prefix1) ? g1 : (child->name().startsWith(m_prefix2) ? g2 : nullptr);
      if (!to) continue;
      group->detachChild(child.get());
      to->attachChild(child.get());
      // Detaching slides the next child into slot i. With switch, A, B, moving A from slot 1 puts
      // B there, so the index must step back or B would be missed.
      --i;
    }
    ++installed;
    return CONTINUE;
  }

  // Counts the groups that got a switch, not the meshes moved.
  int installed = 0;

 private:
  bool matches(const eNode* n) const {
    return isTriMesh(n) && (n->name().startsWith(m_prefix1) || n->name().startsWith(m_prefix2));
  }

  eString m_prefix1;
  eString m_prefix2;
  bool m_secondPlayer;
};

class CloneTA : public eTraverseAction {
 public:
  enum Mode : uint8_t { BUILD_SWITCHES = 0, REGISTER_TRANSFORMS = 1 };

  CloneTA(bool secondPlayer, const eString& ghostTexture) : m_ghostTexture(ghostTexture), m_secondPlayer(secondPlayer) {}

  int visit(eNode* node) override {
    if (mode == REGISTER_TRANSFORMS) {
      // Each transform is entered as its own counterpart, which has to happen before the first
      // mesh is cloned.
      if (node->isKindOf<eTransform>()) m_cloner.add(node, node);
      return CONTINUE;
    }
    if (node->isKindOf<eViewSwitch>()) return SKIP_CHILDREN;
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    eGroup* group = static_cast<eGroup*>(node);
    bool any = false;
    for (int i = 0; i < group->childCount() && !any; ++i) any = isGhostCandidate(group->child(i));
    if (!any) return CONTINUE;
    // Loaded only once a group needs it, then shared by the ghosts.
    if (!m_ghost) m_ghost = createMaterialFromFile(m_ghostTexture, 1, true, false);
    eGroup *g1, *g2;
    buildViewSwitch(group, m_secondPlayer, &g1, &g2);
    for (int i = 1; i < group->childCount(); ++i) {
      eRefPtr<eNode> child = group->child(i);
      if (!isGhostCandidate(child.get())) continue;
      eTriMesh* ghost = m_cloner.cloneAs(static_cast<eTriMesh*>(child.get()));
      // If cloning gives null, the original still moves to g1 and g2 simply gets nothing for it.
      if (ghost && m_ghost) ghost->setMaterial(m_ghost.get());
      group->detachChild(child.get());
      g1->attachChild(child.get());
      if (ghost) g2->attachChild(ghost);
      --i;
    }
    return CONTINUE;
  }

  uint8_t mode = REGISTER_TRANSFORMS;

 private:
  static bool isGhostCandidate(const eNode* n) {
    return isTriMesh(n) && !n->name().startsWith("+shadow") && !n->name().startsWith("+smycz_shadow");
  }

  Cloner m_cloner;
  eRefPtr<eMaterial> m_ghost;
  eString m_ghostTexture;
  bool m_secondPlayer;
};
}  // namespace

void eInstallViewSwitch::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor) return;
  const eString& name = actor->name();
  // Only the last character counts, so "hero2" and "hero12" both select the second player. The
  // length test guards the index on an empty name.
  const bool secondPlayer = name.length() > 0 && name[name.length() - 1] == '2';
  InstallTA install(m_prefix1, m_prefix2, secondPlayer);
  actor->accept(install);
  // One matching group anywhere in the actor is enough to rule out ghosts for the whole actor.
  if (install.installed > 0) return;
  CloneTA ghosts(secondPlayer, m_ghostTexture);
  ghosts.mode = CloneTA::REGISTER_TRANSFORMS;
  actor->accept(ghosts);
  // The same object must make both walks, because the registered transforms live in its cloner.
  ghosts.mode = CloneTA::BUILD_SWITCHES;
  actor->accept(ghosts);
}

int eInstallViewSwitch::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("prefix1", offsetof(eInstallViewSwitch, m_prefix1), "<unspecified prop eInstallViewSwitch.prefix1>");
    e->enumStringProp("prefix2", offsetof(eInstallViewSwitch, m_prefix2), "<unspecified prop eInstallViewSwitch.prefix2>");
    e->enumStringProp("defaultGhostTextureName", offsetof(eInstallViewSwitch, m_ghostTexture),
                      "gpObjects\\vavered_2\\textures\\mp_ghost.tga");
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
