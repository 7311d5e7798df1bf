// The demo level's fighting corner: an enemy that hurts the hero on touch, gems to pick up, and a cannon that throws
// eggs from its pool at two targets.
#include "DemoLevel.h"

#include "DemoScene.h"
#include "MediaFiles.h"

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr ePoint3 BRAWLER_POSITION{-600, -450, 0};
constexpr float BRAWLER_HALF = 40;
constexpr ePoint3 GEM_POSITIONS[] = {{-350, -300, 30}, {-250, -300, 30}, {-150, -300, 30}};
constexpr float GEM_HALF = 12;
constexpr ePoint3 CANNON_POSITION{-700, 300, 0};
constexpr float CANNON_HALF = 35;
constexpr ePoint3 MUZZLE_OFFSET{0, -40, 60};
// The second cannon throws rigid stones at the same targets.
constexpr ePoint3 STONE_CANNON_POSITION{-550, 300, 0};
constexpr ePoint3 TARGET_POSITIONS[] = {{-700, -200, 0}, {-550, -250, 0}};
constexpr float TARGET_HALF = 30;
// Room around a body's box, so that its overlaps are known before it touches.
constexpr float BOX_MARGIN = 60;

Actor* addActorBox(eGroup* parent, const char* name, const char* script, eMaterial* material, const ePoint3& position,
                   float half) {
  return addBoxBodyActor(parent, name, script, position, material, half, BOX_MARGIN);
}
}  // namespace

void addDemoCombat(eGroup* level) {
  auto* parent = new eGroup("combat", level);
  eRefPtr<eMaterial> red = solidMaterial("combat_brawler", 200, 40, 40);
  eRefPtr<eMaterial> gold = solidMaterial("combat_gem", 240, 200, 40);
  eRefPtr<eMaterial> iron = solidMaterial("combat_cannon", 70, 70, 80);
  eRefPtr<eMaterial> white = solidMaterial("combat_target", 230, 230, 230);
  addActorBox(parent, "brawler", "scripts/demo/Brawler.def", red.get(), BRAWLER_POSITION, BRAWLER_HALF);
  int i = 0;
  for (const ePoint3& p : GEM_POSITIONS)
    addActorBox(parent, (eString("gem") + char('1' + i++)).c_str(), "scripts/demo/Gem.def", gold.get(), p, GEM_HALF);
  Actor* cannon = addActorBox(parent, "cannon", "scripts/demo/Cannon.def", iron.get(), CANNON_POSITION, CANNON_HALF);
  Actor* stoneCannon = addActorBox(parent, "stone_cannon", "scripts/demo/StoneCannon.def", iron.get(),
                                   STONE_CANNON_POSITION, CANNON_HALF);
  for (Actor* thrower : {cannon, stoneCannon}) {
    auto* muzzle = new eTransform("muzzle", thrower);
    muzzle->setPositionXYZ(MUZZLE_OFFSET.x, MUZZLE_OFFSET.y, MUZZLE_OFFSET.z);
  }
  i = 0;
  for (const ePoint3& p : TARGET_POSITIONS)
    addActorBox(parent, (eString("egg_target") + char('1' + i++)).c_str(), "scripts/demo/EggTarget.def", white.get(), p,
                TARGET_HALF);
}
