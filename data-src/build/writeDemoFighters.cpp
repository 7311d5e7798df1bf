// The fighters' yard: a sandy square whose hero (scripts/fighters/FighterHero.def) starts in its middle facing the
// sparring dummy ahead, with the power-up pedestal on the way, the water targets beyond the dummy, the turret at the
// hero's right hand, the shaking bell at its left, the reacher's arm beyond the bell, and behind the hero the
// sparring post that throws gloves at its bag.
#include <cmath>
#include <string>

#include "DemoFighters.h"
#include "DemoLevel.h"
#include "DemoScene.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/material/MaterialState.h"
#include "engine/model/IKLimb.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr eDemoSky SKY = {{0.6f, 0.7f, 0.85f}, 0.25f, 0.9f, 0.35f};
constexpr float YARD_HALF_SIZE = 1200;
constexpr float FLOOR_HALF_SIZE = 2500;
constexpr int32_t SAND_TEXTURE_SIZE = 64;
constexpr int32_t SAND_TILE = 16;
constexpr ePoint3 HERO_START{0, 0, 0};
constexpr float DEGREES_TO_ANGLE16 = 65536.0f / 360.0f;

// The hero: the movement hero's tracks and a punch, a body box, a head, a fist that swings forward in the punch.
#define FIGHTER_MESH "fighter"
constexpr char HERO_MESH[] = FIGHTER_MESH;
constexpr char HERO_SCRIPT[] = R"(; The fighters' hero of the player: the fighter, placed at the level's start point.
actor Fighter extends scripts.fighters.FighterHero {
  prop misc.mesh = ")" FIGHTER_MESH R"("
  prop misc.sphere.radius = 40.0
}
)";
constexpr char HERO_SCRIPT_PATH[] = "characters/quib/scripts/Fighter.def";
// The dummy and the hero are partners: the dummy never counts the hero as an enemy.
constexpr char LEVEL_INI[] =
    "noTrackers = 1\nheroScript = Fighter\npartnerPair1First = Dummy\npartnerPair1Second = Fighter\n";
constexpr float HERO_HALF_WIDTH = 30;
constexpr float HERO_HEIGHT = 110;
// The fighter's skins, one picture each in the folder of its skin's number: orange (the archived one), green,
// violet and white. The skin button (Home) puts the next one on.
constexpr char FIGHTER_SKIN_FILE[] = "characters\\quib\\skin%i\\" FIGHTER_MESH ".tga";
constexpr uint8_t FIGHTER_SKINS[][3] = {{200, 90, 40}, {40, 200, 60}, {150, 60, 220}, {230, 230, 230}};
constexpr int32_t SKIN_PICTURE_SIZE = 4;
constexpr float HEAD_HALF = 18;
constexpr float FIST_HALF = 12;
constexpr float STAND_TICKS = 30;
constexpr float JUMP_TICKS = 15;
constexpr float JUMP_RISE = 120;
constexpr float EAR_WALK_TICKS = 30;
constexpr float PUNCH_TICKS = 14;
constexpr float PUNCH_REACH = 70;
constexpr ePoint3 FIST_REST{HERO_HALF_WIDTH + FIST_HALF, 0, HERO_HEIGHT * 0.6f};
enum HeroTrack { STAND, WALK, JUMP, EARWALK, PUNCH, HERO_TRACKS };

// The sparring dummy: a post that sways about its foot, a head on top, and a reel when punched.
constexpr ePoint3 DUMMY_AT{0, -380, 0};
constexpr float DUMMY_HALF = 30;
constexpr float DUMMY_HEIGHT = 140;
constexpr float SWAY_TICKS = 40;
constexpr float SWAY_DEGREES = 12;
constexpr float REEL_TICKS = 20;
constexpr float REEL_DEGREES = 35;
constexpr float ACTOR_MARGIN = 60;

constexpr ePoint3 PEDESTAL_AT{0, -170, 0};
constexpr float PEDESTAL_HALF = 20;
constexpr float PEDESTAL_HEIGHT = 40;
constexpr float CHARM_HALF = 14;
constexpr ePoint3 TARGETS_AT[] = {{-260, -650, 0}, {260, -650, 0}};
constexpr float TARGET_HALF = 35;
constexpr ePoint3 TURRET_AT{-180, 0, 0};
constexpr ePoint3 BELL_AT{200, 0, 0};
// The sparring post faces west, at its bag.
constexpr ePoint3 GLOVE_POST_AT{450, 600, 0};
constexpr ePoint3 GLOVE_BAG_AT{150, 600, 0};
constexpr float GLOVE_POST_YAW = 90;
constexpr float GLOVE_BAG_HALF = 30;
constexpr float GLOVE_HALF = 14;
constexpr ePoint3 GLOVE_FIST{0, -40, 90};
constexpr float DROP_HALF = 10;

// The reacher: a post with an arm (upper arm, forearm, hand along each bone's x) whose IK chain bends it so that
// the hand holds the red goal, which hangs from the shoulder; its script's limb demo moves the goal.
constexpr ePoint3 REACHER_AT{430, -220, 0};
constexpr float REACHER_POST_HALF = 12;
constexpr float REACHER_SHOULDER_HEIGHT = 80;
constexpr float UPPER_ARM_LENGTH = 60;
constexpr float FOREARM_LENGTH = 50;
constexpr float ARM_HALF = 6;
constexpr float HAND_HALF = 9;
constexpr float GOAL_HALF = 5;
constexpr ePoint3 GOAL_AT{70, 0, 40};

// The HUD's pictures: the water counter's drop and the turret's sight.
constexpr char DROP_TEXTURE[] = "menu/UserInterface/fighters/drop.tga";
constexpr int32_t DROP_TEXTURE_SIZE = 32;
constexpr char SIGHT_TEXTURE[] = "menu/interfejs3/celownik.tga";
constexpr int32_t SIGHT_TEXTURE_SIZE = 32;
// The hero's portrait of the character selection, named after its model.
constexpr char PORTRAIT[] = "menu/uiMP/CharacterSel/" FIGHTER_MESH ".tga";
constexpr int32_t PORTRAIT_SIZE = 64;
// The power arrow's model, which the hero's power arrow loads by this name.
constexpr char POWER_ARROW_FILE[] = "pointer.ar";
// The sight over the target the hero's gun locks, and the frame of a target its cursor marks.
constexpr char LOCK_SIGHT_FILE[] = "fighters_lock_sight.ar";
constexpr char CURSOR_FRAME_TEXTURE[] = "menu/UserInterface/cannonCursor_frame.tga";
constexpr int32_t CURSOR_FRAME_TEXTURE_SIZE = 64;

eQuat rotationAbout(const ePoint3& axis, float degrees) {
  eQuat q;
  q.setAxisAngle16(axis, int32_t(degrees * DEGREES_TO_ANGLE16));
  return q;
}

// A transform's controller that holds it at one place in every track but the given one, which plays `moving`.
eRefPtr<eMultiSRPCtrl> trackCtrl(int tracks, const ePoint3& rest, int movingTrack, eSRPCombineCtrl* moving) {
  eRefPtr<eMultiSRPCtrl> ctrl = new eMultiSRPCtrl;
  for (int i = 0; i < tracks; ++i)
    ctrl->subCtrls.append(i == movingTrack ? moving : new eSRPCombineCtrl(nullptr, nullptr, new ePoint3LeafCtrl(rest)));
  return ctrl;
}

// Keys of a position through the points, spread evenly over the ticks.
eRefPtr<ePoint3LeafCtrl> pathThrough(std::initializer_list<ePoint3> points, float ticks) {
  eRefPtr<ePoint3LeafCtrl> ctrl = new ePoint3LeafCtrl;
  int i = 0;
  const float step = ticks / float(points.size() - 1);
  for (const ePoint3& p : points) {
    ePoint3Key key;
    key.time = step * float(i++);
    key.value = p;
    key.inT = key.outT = ePoint3{0, 0, 0};
    ctrl->addKey(key);
  }
  return ctrl;
}

// Keys of a turn about the axis through the angles, spread evenly over the ticks.
eRefPtr<eRotationLeafCtrl> turnThrough(const ePoint3& axis, std::initializer_list<float> degrees, float ticks) {
  eRefPtr<eRotationLeafCtrl> ctrl = new eRotationLeafCtrl;
  int i = 0;
  const float step = ticks / float(degrees.size() - 1);
  for (float d : degrees) {
    eRotationKey key;
    key.time = step * float(i++);
    key.value = key.inT = key.outT = rotationAbout(axis, d);
    ctrl->addKey(key);
  }
  return ctrl;
}

eRefPtr<eMultiSRPCtrl> heroRootMotion() {
  eRefPtr<eMultiSRPCtrl> ctrl = trackCtrl(HERO_TRACKS, {0, 0, 0}, JUMP,
                                          new eSRPCombineCtrl(nullptr, nullptr,
                                                              pathThrough({{0, 0, 0}, {0, 0, JUMP_RISE}}, JUMP_TICKS).get()));
  return ctrl;
}

Actor* newFighterActor(eGroup* parent) {
  auto* hero = new Actor(DEMO_HERO_NAME, parent);
  hero->anim().addTrack(new eTrack("stand", 0, STAND_TICKS, LOOP_REPEAT));
  hero->anim().addTrack(new eTrack("walk", 0, STAND_TICKS, LOOP_REPEAT));
  hero->anim().addTrack(new eTrack("jump", 0, JUMP_TICKS, LOOP_SINGLE));
  hero->anim().addTrack(new eTrack("earwalk", 0, EAR_WALK_TICKS, LOOP_REPEAT));
  hero->anim().addTrack(new eTrack("punch", 0, PUNCH_TICKS, LOOP_SINGLE));
  hero->setCtrl(heroRootMotion().get());
  const uint8_t* own = FIGHTER_SKINS[0];
  eRefPtr<eMaterial> skin = solidMaterial("fighter_skin", own[0], own[1], own[2]);
  skin->layer(0)->bitmap()->setName(eString::format(FIGHTER_SKIN_FILE, 1));
  eRefPtr<eMaterial> glove = solidMaterial("fighter_glove", 240, 240, 240);
  addBoxMesh(hero, "fighter_body", skin.get(),
             eBox3{{-HERO_HALF_WIDTH, -HERO_HALF_WIDTH, 0}, {HERO_HALF_WIDTH, HERO_HALF_WIDTH, HERO_HEIGHT}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  auto* head = new eTransform("head", hero);
  head->setPositionXYZ(0, 0, HERO_HEIGHT);
  addBoxMesh(head, "fighter_head", skin.get(),
             eBox3{{-HEAD_HALF, -HEAD_HALF, 0}, {HEAD_HALF, HEAD_HALF, 2 * HEAD_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  // The fist swings out ahead (the actor faces -y) and back.
  auto* fist = new eTransform("fist", hero);
  fist->setPosition(FIST_REST);
  const ePoint3 out = FIST_REST + ePoint3{-FIST_HALF, -PUNCH_REACH, 0};
  fist->setCtrl(trackCtrl(HERO_TRACKS, FIST_REST, PUNCH,
                          new eSRPCombineCtrl(nullptr, nullptr, pathThrough({FIST_REST, out, FIST_REST}, PUNCH_TICKS).get()))
                    .get());
  addBoxMesh(fist, "fighter_fist", glove.get(),
             eBox3{{-FIST_HALF, -FIST_HALF, -FIST_HALF}, {FIST_HALF, FIST_HALF, FIST_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  addHeroHandAndReach(hero);
  return hero;
}

Actor* addActor(eGroup* parent, const char* name, const char* script, const ePoint3& at, float half, float height) {
  Actor* actor = addScriptActor(parent, name, script, at);
  setBodyReach(actor, at, half, height, ACTOR_MARGIN);
  return actor;
}

void addDummy(eGroup* parent) {
  Actor* dummy = addActor(parent, "dummy", "scripts/fighters/Dummy.def", DUMMY_AT, DUMMY_HALF, DUMMY_HEIGHT);
  // It faces the hero's start: actors face -y.
  dummy->setSRP(eSRP{rotationAbout({0, 0, 1}, 180), DUMMY_AT, 1});
  dummy->anim().addTrack(new eTrack("sway", 0, SWAY_TICKS, LOOP_REPEAT));
  dummy->anim().addTrack(new eTrack("reel", 0, REEL_TICKS, LOOP_SINGLE));
  auto* post = new eTransform("post", dummy);
  eRefPtr<eMultiSRPCtrl> motion = new eMultiSRPCtrl;
  const ePoint3 across{0, 1, 0}, back{1, 0, 0};
  motion->subCtrls.append(new eSRPCombineCtrl(
      nullptr, turnThrough(across, {0, -SWAY_DEGREES, 0, SWAY_DEGREES, 0}, SWAY_TICKS).get(),
      new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
  motion->subCtrls.append(new eSRPCombineCtrl(nullptr, turnThrough(back, {0, REEL_DEGREES, 0}, REEL_TICKS).get(),
                                              new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
  post->setCtrl(motion.get());
  eRefPtr<eMaterial> straw = solidMaterial("fighters_dummy", 220, 190, 90);
  eRefPtr<eMaterial> sack = solidMaterial("fighters_dummy_head", 150, 60, 40);
  addBoxMesh(post, "dummy_post", straw.get(),
             eBox3{{-DUMMY_HALF, -DUMMY_HALF, 0}, {DUMMY_HALF, DUMMY_HALF, DUMMY_HEIGHT}});
  auto* head = new eTransform("head", post);
  head->setPositionXYZ(0, 0, DUMMY_HEIGHT);
  addBoxMesh(head, "dummy_head", sack.get(), eBox3{{-25, -25, 0}, {25, 25, 50}});
  addBoxMesh(head, "dummy_nose", sack.get(), eBox3{{-6, -40, 20}, {6, -25, 32}});
}

void addPedestal(eGroup* parent) {
  Actor* pedestal = addActor(parent, "pedestal", "scripts/fighters/Pedestal.def", PEDESTAL_AT, PEDESTAL_HALF,
                             PEDESTAL_HEIGHT);
  eRefPtr<eMaterial> stone = solidMaterial("fighters_pedestal", 150, 150, 160);
  // The hero walks through it to take the charm.
  addBoxMesh(pedestal, "pedestal_mesh", stone.get(),
             eBox3{{-PEDESTAL_HALF, -PEDESTAL_HALF, 0}, {PEDESTAL_HALF, PEDESTAL_HALF, PEDESTAL_HEIGHT}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  (new eTransform("top", pedestal))->setPositionXYZ(0, 0, PEDESTAL_HEIGHT + CHARM_HALF);
}

void addTurret(eGroup* parent) {
  Actor* turret = addActor(parent, "turret", "scripts/fighters/Turret.def", TURRET_AT, 30, 80);
  eRefPtr<eMaterial> iron = solidMaterial("fighters_turret", 70, 80, 110);
  addBoxMesh(turret, "turret_base", iron.get(), eBox3{{-30, -30, 0}, {30, 30, 50}});
  auto* barrel = new eTransform("barrel", turret);
  barrel->setPositionXYZ(0, 0, 60);
  addBoxMesh(barrel, "turret_barrel", iron.get(), eBox3{{-8, -90, -8}, {8, 0, 8}});
}

void addBell(eGroup* parent) {
  Actor* bell = addActor(parent, "bell", "scripts/fighters/ShakeBell.def", BELL_AT, 30, 120);
  eRefPtr<eMaterial> wood = solidMaterial("fighters_bell_post", 120, 80, 40);
  eRefPtr<eMaterial> brass = solidMaterial("fighters_bell", 230, 190, 40);
  addBoxMesh(bell, "bell_post", wood.get(), eBox3{{-8, -8, 0}, {8, 8, 120}});
  addBoxMesh(bell, "bell_cup", brass.get(), eBox3{{-25, -25, 80}, {25, 25, 120}});
}

void addReacher(eGroup* parent) {
  Actor* reacher = addActor(parent, "reacher", "scripts/fighters/Reacher.def", REACHER_AT, REACHER_POST_HALF,
                            REACHER_SHOULDER_HEIGHT);
  eRefPtr<eMaterial> wood = solidMaterial("fighters_reacher_post", 120, 80, 40);
  eRefPtr<eMaterial> arm = solidMaterial("fighters_reacher_arm", 200, 90, 40);
  eRefPtr<eMaterial> glove = solidMaterial("fighters_reacher_hand", 240, 240, 240);
  eRefPtr<eMaterial> red = solidMaterial("fighters_reacher_goal", 230, 30, 30);
  addBoxMesh(reacher, "reacher_post", wood.get(),
             eBox3{{-REACHER_POST_HALF, -REACHER_POST_HALF, 0}, {REACHER_POST_HALF, REACHER_POST_HALF, REACHER_SHOULDER_HEIGHT}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  auto* shoulder = new eTransform("reacher_shoulder", reacher);
  shoulder->setPositionXYZ(0, 0, REACHER_SHOULDER_HEIGHT);
  addBoxMesh(shoulder, "reacher_upper_arm", arm.get(), eBox3{{0, -ARM_HALF, -ARM_HALF}, {UPPER_ARM_LENGTH, ARM_HALF, ARM_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  auto* elbow = new eTransform("reacher_elbow", shoulder);
  elbow->setPositionXYZ(UPPER_ARM_LENGTH, 0, 0);
  addBoxMesh(elbow, "reacher_forearm", arm.get(), eBox3{{0, -ARM_HALF, -ARM_HALF}, {FOREARM_LENGTH, ARM_HALF, ARM_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  auto* hand = new eTransform("reacher_hand", elbow);
  hand->setPositionXYZ(FOREARM_LENGTH, 0, 0);
  addBoxMesh(hand, "reacher_hand_mesh", glove.get(),
             eBox3{{-HAND_HALF, -HAND_HALF, -HAND_HALF}, {HAND_HALF, HAND_HALF, HAND_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  // The goal comes after the arm: the level load moves it in front, so that it is placed before the arm solves.
  auto* aim = new eTransform("reacher_aim", reacher);
  aim->setPositionXYZ(0, 0, REACHER_SHOULDER_HEIGHT);
  auto* goal = new eTransform("reacher_goal", aim);
  goal->setPosition(GOAL_AT);
  addBoxMesh(goal, "reacher_goal_mesh", red.get(), eBox3{{-GOAL_HALF, -GOAL_HALF, -GOAL_HALF}, {GOAL_HALF, GOAL_HALF, GOAL_HALF}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  eRefPtr<eIKLimbChainProxy> chain = new eIKLimbChainProxy;
  chain->limb.lengthA = UPPER_ARM_LENGTH;
  chain->limb.lengthB = FOREARM_LENGTH;
  chain->limb.deriveFrame();
  chain->endBone = hand;
  goal->setVisibilityCtrl(chain.get());
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
}

void addSparring(eGroup* parent) {
  Actor* post = addActor(parent, "glove_post", "scripts/fighters/GlovePost.def", GLOVE_POST_AT, 25, 120);
  post->setSRP(eSRP{rotationAbout({0, 0, 1}, GLOVE_POST_YAW), GLOVE_POST_AT, 1});
  eRefPtr<eMaterial> wood = solidMaterial("fighters_glove_post", 120, 80, 40);
  addBoxMesh(post, "glove_post_mesh", wood.get(), eBox3{{-25, -25, 0}, {25, 25, 120}});
  (new eTransform("fist", post))->setPositionXYZ(GLOVE_FIST.x, GLOVE_FIST.y, GLOVE_FIST.z);
  Actor* bag = addActor(parent, "glove_bag", "scripts/fighters/GloveBag.def", GLOVE_BAG_AT, GLOVE_BAG_HALF, 140);
  eRefPtr<eMaterial> leather = solidMaterial("fighters_glove_bag", 140, 40, 40);
  addBoxMesh(bag, "glove_bag_mesh", leather.get(),
             eBox3{{-GLOVE_BAG_HALF, -GLOVE_BAG_HALF, 0}, {GLOVE_BAG_HALF, GLOVE_BAG_HALF, 140}});
}

eRefPtr<eScene> buildYard() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_FIGHTERS_LEVEL, SKY);
  eRefPtr<eBitmap> sand = checkeredBitmap(SAND_TEXTURE_SIZE, SAND_TILE, 0xFF70A8C8u, 0xFF78B0D0u);
  addGround(env, "fighters_sand", YARD_HALF_SIZE, litMaterial("fighters_sand", sand.get()).get());
  addCollisionFloor(env, "fighters_floor", FLOOR_HALF_SIZE, solidMaterial("fighters_floor", 0, 0, 0).get());

  addDummy(env);
  addPedestal(env);
  addTurret(env);
  addBell(env);
  addReacher(env);
  addSparring(env);
  eRefPtr<eMaterial> white = solidMaterial("fighters_target", 240, 240, 240);
  int i = 0;
  for (const ePoint3& at : TARGETS_AT) {
    const std::string name = "water_target" + std::to_string(++i);
    Actor* target = addActor(env, name.c_str(), "scripts/fighters/WaterTarget.def", at, TARGET_HALF, 2 * TARGET_HALF);
    addBoxMesh(target, name + "_mesh", white.get(), eBox3{{-TARGET_HALF, -10, 0}, {TARGET_HALF, 10, 2 * TARGET_HALF}});
  }

  addHeroStarts(env, HERO_START);
  addObserver(scene.get(), {0, 700, 500}, DUMMY_AT);
  return scene;
}

// A model file of the actors folder: one actor holding one box, with a collision box around it for its queries.
// A solid box is met by the hero's queries, which tell the actor of the touch.
void writeBoxActor(const char* name, eMaterial* material, float half, bool solid) {
  eRefPtr<eScene> scene = new eScene;
  auto* actor = new Actor(name, scene.get());
  eTriMesh* box =
      addBoxMesh(actor, std::string(name) + "_mesh", material, eBox3{{-half, -half, -half}, {half, half, half}});
  if (!solid) box->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  const float reach = half + ACTOR_MARGIN;
  actor->setALBox(new eALBox(actor, eALBoxCoords{{-reach, -reach, -reach, reach, reach, reach}}));
  writeArchiveFile((std::string("build/actors/") + name + ".ar").c_str(), scene.get());
}

// The power arrow: a flat yellow dart lying ahead of the hero (-y), wider than the hero so that it shows beside it.
// It hangs in an environment of its own without lights: it glows. It follows the hero, so it collides with nothing.
void writePowerArrow() {
  eRefPtr<eScene> scene = new eScene;
  auto* pivot = new eTransform("xref-pivot", scene.get());
  eRefPtr<eMaterial> yellow = solidMaterial("fighters_power_arrow", 250, 220, 30);
  auto* glow = new eMaterialState;
  glow->emissive = {1, 1, 1, 1};
  yellow->setState(glow);
  addBoxMesh(pivot, "power_arrow_shaft", yellow.get(), eBox3{{-12, -220, 2}, {12, -40, 8}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  addBoxMesh(pivot, "power_arrow_head", yellow.get(), eBox3{{-80, -300, 2}, {80, -220, 8}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  writeArchiveFile(POWER_ARROW_FILE, scene.get());
}

// The lock sight: a cyan block hovering over the locked target's aim point. Like the power arrow it hangs where
// no light reaches, so it glows. It collides with nothing: hidden, it waits at the origin where the hero starts.
void writeLockSight() {
  eRefPtr<eScene> scene = new eScene;
  auto* pivot = new eTransform("xref-pivot", scene.get());
  eRefPtr<eMaterial> cyan = solidMaterial("fighters_lock_sight", 20, 240, 240);
  auto* glow = new eMaterialState;
  glow->emissive = {1, 1, 1, 1};
  cyan->setState(glow);
  addBoxMesh(pivot, "lock_sight", cyan.get(), eBox3{{-25, -25, 60}, {25, 25, 120}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  writeArchiveFile(LOCK_SIGHT_FILE, scene.get());
}

void writeHudPictures() {
  // A white square outline.
  writeSquareTga(CURSOR_FRAME_TEXTURE, CURSOR_FRAME_TEXTURE_SIZE, [](int x, int y) {
    const bool edge = x < 4 || y < 4 || x >= CURSOR_FRAME_TEXTURE_SIZE - 4 || y >= CURSOR_FRAME_TEXTURE_SIZE - 4;
    return edge ? 0xFFFFFFFFu : 0x00000000u;
  });
  writeSquareTga(DROP_TEXTURE, DROP_TEXTURE_SIZE, [](int x, int y) {
    const float dx = float(x) - DROP_TEXTURE_SIZE / 2.0f, dy = float(y) - DROP_TEXTURE_SIZE / 2.0f;
    return dx * dx + dy * dy < DROP_TEXTURE_SIZE * DROP_TEXTURE_SIZE / 5.0f ? 0xFF2080FFu : 0x00000000u;
  });
  // A magenta ring with a gap at each side.
  writeSquareTga(SIGHT_TEXTURE, SIGHT_TEXTURE_SIZE, [](int x, int y) {
    const float dx = float(x) - SIGHT_TEXTURE_SIZE / 2.0f, dy = float(y) - SIGHT_TEXTURE_SIZE / 2.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const bool ring = r > SIGHT_TEXTURE_SIZE * 0.3f && r < SIGHT_TEXTURE_SIZE * 0.45f;
    const bool gap = std::fabs(dx) < 2 || std::fabs(dy) < 2;
    return ring && !gap ? 0xFFFF20FFu : 0x00000000u;
  });
  writeSquareTga(PORTRAIT, PORTRAIT_SIZE, [](int, int y) { return y > PORTRAIT_SIZE * 2 / 3 ? 0xFFF0F0F0u : 0xFF285AC8u; });
}
}  // namespace

const LanguageText FIGHTERS_TEXTS[] = {
    {"reload", 0,
     {u"Prze\u0142aduj", u"Reload", u"Nachladen", u"Recarga", u"Ricarica", u"Recharge", u"Herladen"}},
};
const int FIGHTERS_TEXT_COUNT = int(sizeof FIGHTERS_TEXTS / sizeof FIGHTERS_TEXTS[0]);

void writeDemoFighters() {
  writeLevelFiles(DEMO_FIGHTERS_LEVEL, buildYard().get(), LEVEL_INI);
  writeMediaFile(HERO_SCRIPT_PATH, HERO_SCRIPT, int32_t(sizeof HERO_SCRIPT - 1));
  {
    eRefPtr<eScene> scene = new eScene;
    newFighterActor(scene.get());
    writeArchiveFile((std::string("build/actors/") + HERO_MESH + ".ar").c_str(), scene.get());
  }
  for (int i = 0; i < int(std::size(FIGHTER_SKINS)); ++i) {
    const uint8_t* c = FIGHTER_SKINS[i];
    const uint32_t argb = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    std::string file = eString::format(FIGHTER_SKIN_FILE, i + 1).c_str();
    for (char& ch : file)
      if (ch == '\\') ch = '/';
    writeSquareTga(file, SKIN_PICTURE_SIZE, [argb](int32_t, int32_t) { return argb; });
  }
  eRefPtr<eMaterial> water = solidMaterial("fighters_water", 40, 130, 255);
  writeBoxActor("water_drop", water.get(), DROP_HALF, false);
  eRefPtr<eMaterial> gold = solidMaterial("fighters_charm", 255, 200, 40);
  writeBoxActor("charm", gold.get(), CHARM_HALF, true);
  eRefPtr<eMaterial> red = solidMaterial("fighters_glove", 200, 30, 30);
  writeBoxActor("glove", red.get(), GLOVE_HALF, false);
  writePowerArrow();
  writeLockSight();
  writeHudPictures();
}
