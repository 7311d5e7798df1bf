#pragma once
// The demo level: a small lit scene built in code and written through the engine's own serialisers, with the
// settings, objects and packed stream a real level ships with.
#include <string>
#include <vector>

#include "core/lang/Object.h"

class eScene;

// The level's name: its stream group, its folder of settings and its archive are named after it.
inline constexpr char DEMO_LEVEL_NAME[] = "demo";
// The level archive, relative to the media folder (the build directory + "levels/psp/" + name + ".ar").
inline constexpr char DEMO_LEVEL_PATH[] = "build/levels/psp/demo.ar";
// The packed stream of the level, relative to the media folder: the group name + ".PAK".
inline constexpr char DEMO_STREAM_PATH[] = "demo.PAK";
inline constexpr char DEMO_MISC_INI[] = "levels/demo/misc.ini";
// The name of the observer node that looks at the level.
inline constexpr char DEMO_OBSERVER_NAME[] = "observer";
// Geoproxy targets, loaded from DEMO_OBJECT_FOLDER.
inline constexpr char DEMO_OBJECT_FOLDER[] = "build/objects/";
inline constexpr char DEMO_TREE_OBJECT[] = "demo_tree.ar";
inline constexpr char DEMO_ROCK_OBJECT[] = "demo_rock.ar";
// Grass tufts become one instanced node each group, tinted by the ground; bushes become a forest.
inline constexpr char DEMO_GRASS_OBJECT[] = "demo_grass.ar";
inline constexpr char DEMO_BUSH_OBJECT[] = "demo_bush.ar";
inline constexpr char DEMO_GRASS_LIST_TEXT[] = "demo_grass\n";
inline constexpr char DEMO_FOREST_LIST_TEXT[] = "demo_bush\n";
// The skinned character: a model file in the actors folder, worn by the actors of its script class.
inline constexpr char DEMO_CHARACTER_MODEL[] = "walker";
inline constexpr char DEMO_CHARACTER_PATH[] = "actors/walker.ar";
inline constexpr char DEMO_CHARACTER_SCRIPT[] = "scripts/demo/Walker.def";
// The character's second model, which the walker's model set holds after the first.
inline constexpr char DEMO_CHARACTER_MODEL_B[] = "walker_b";
// The name a model's shadow mesh goes by.
inline constexpr char DEMO_CHARACTER_SHADOW_MESH[] = "Quib-shadow";
inline constexpr char DEMO_CHARACTER_PATH_B[] = "actors/walker_b.ar";
// The actor the player steers, at the origin.
inline constexpr char DEMO_HERO_NAME[] = "hero";
inline constexpr char DEMO_HERO_SCRIPT[] = "scripts/demo/SoloHero.def";
// The scene that the level places twice through one external reference.
inline constexpr char DEMO_WELL_PATH[] = "build/objects/demo_well.ar";

// Only keys that the level start reads, so that no unreferenced key is reported.
inline constexpr char DEMO_MISC_INI_TEXT[] =
    "gamma = 1.1\n"
    "useBothSticksAsOneStick = 0\n"
    "useWaterModifier = 1\n"
    "midi1 = theme\n";
// Trees fade out far away, anything else sooner.
inline constexpr char DEMO_DEGRADATION_TEXT[] =
    "2500 demo_tree*\n"
    "1700 *\n";

// The language blocks of the stream, one per language of the demo data; the level start opens no language files.
inline constexpr const char* DEMO_STREAM_LANGUAGES[] = {"pl", "en", "de", "es", "it", "fr", "nl"};

// The half size of the demo level's square ground.
inline constexpr float DEMO_GROUND_HALF_SIZE = 1500;

// A textured ground with boxes on it, two of them moved by script classes, the hero on its course, trees and
// a rock through geoproxies and two wells through one external reference, under an environment with a sun, a sky and a lamp, and an observer.
eRefPtr<eScene> buildDemoLevel();
// A material lit by the scene's lights over the picture.
eRefPtr<class eMaterial> litMaterial(const char* name, class eBitmap* bitmap);
// A lit material of one opaque colour.
eRefPtr<class eMaterial> solidMaterial(const char* name, int r, int g, int b);
// The fire with its smoke and sparks, and the snow and the rain, below the group.
void addDemoEffects(class eGroup* parent);
// The rain's drop object and splash emitter, which the rain loads when the level begins.
void writeDemoEffectObjects();
// The effect corner (pond, splashing box, bursting crate, electric fence, stone with a trail), below the group.
void addDemoFx(class eGroup* parent);
// The splash model and particles, the trail's image and the hum and splash waves the effect corner loads.
void writeDemoFxObjects();
// The balls, the thrown stone, the pushable crate and the spline walker, below the group.
void addDemoPhysics(class eGroup* parent);
// The enemy that hurts on touch, the gems, and the egg cannon with its targets, below the group.
void addDemoCombat(class eGroup* parent);
// The duel level's weapon pick-ups (writeDemoMatch.cpp).
void addDuelPickups(class eGroup* parent);
// mp_garden's two flags, each shown green to its own player and red to the other.
void addViewFlags(class eGroup* parent);
// Takes the enemies out of a duel level's environment.
void removeDuelEnemies(class eGroup* environment);
// A group of the walkable ground as a navigation source mesh and the enemies that walk over it, below the level's
// group.
void addDemoNaviSources(class eGroup* parent);
// The talking head that speaks the HUD's dialogue line, below the group.
void addDemoHudActors(class eGroup* parent);
// The start level's own actors, after its start points: the first well's water (an actor "wellWater" whose box
// emitter is DEMO_WELL_WATER_EMITTER), and north of the hero's start a checkpoint pad and the movie post.
inline constexpr char DEMO_WELL_WATER_EMITTER[] = "wellEcho";
void addGardenShellActors(class eGroup* parent);
// The pillar's camera deflector, the path camera with its rail, the snow slope and the camera zone, below the group.
void addDemoCameras(class eGroup* parent);
// The hero's binocular overlay, an archive of that name with ".ar" among the objects (the name its binoculars gadget
// is given; a macro, so that the hero's script text can hold it).
#define DEMO_BINOCULARS_NAME "misc/binoculars"
void writeBinocularsOverlay();
inline constexpr char DEMO_PATH_CAMERA[] = "pathCam";
inline constexpr char DEMO_PATH_CAMERA_RAIL[] = "pathCamRail";
inline constexpr char DEMO_SNOW_SLOPE[] = "snowSlope";
// The camera zone's frame; its zone reacts to the heroes of this script class.
inline constexpr char DEMO_CAMERA_ZONE[] = "cameraZone";
inline constexpr char DEMO_CAMERA_ZONE_CLASS[] = "HeroMoves";
// The visibility switch's layer, start zone and switch (their names as level makers give them).
inline constexpr char DEMO_SWITCH_LAYER[] = "VS-orchard";
inline constexpr char DEMO_START_ZONE[] = "ZS:orchard";
inline constexpr char DEMO_SWITCH_ZONE[] = "SW:orchard";
// Starts the level once with rebuilding on, which generates and writes its navigation file.
void writeDemoNavi(const char* level);
// Writes the demo level, its objects and settings below the media folder.
void writeDemoLevel();
// Writes the skinned, animated character models to DEMO_CHARACTER_PATH and DEMO_CHARACTER_PATH_B.
void writeDemoCharacter();
// The hero on the movement gadgets, and the course it walks: a collision ground, slopes, a swamp floor, ledges,
// a whip point and an ear-walk ceiling, below the group.
void addDemoHero(class eGroup* parent, class eMaterial* material);
// Opens the course floor of the hero below the level's environment over a pit, whose mouth a precipice surface
// marks, with spikes at its bottom.
void addPrecipicePit(class eGroup* environment);
// The demo hero's four tracks ("stand", "walk", "jump", "earwalk", each name after the prefix) and their root motion,
// one entry a track.
void addHeroTracks(class Actor* hero, const char* prefix);
// The left hand's transform ("+IK_leftArm") of a hero's actor of the demo hero's size, and its collision box, which
// the probes and the collision action visit the colliders through.
void addHeroHandAndReach(class Actor* hero);
// Writes the hero's actor alone, as the level start loads it for the player, to the archive at the path.
void writeDemoHeroActor(const char* path);
// Packs the written files, in the order given (the order in which the level start opens them), into
// DEMO_STREAM_PATH.
void writeDemoStream(const std::vector<std::string>& order, const char* level);
