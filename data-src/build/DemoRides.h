#pragma once
// The demo's ride levels (writeDemoRides.cpp): the dog-cart race and the horse ride, their names in the level
// list, the nodes the rides find by name, and the heroes' actors and scripts.
inline constexpr char DEMO_DOGCART_LEVEL[] = "demo_dogcart";
inline constexpr char DEMO_DOGCART_TRACK[] = "spline";
inline constexpr char DEMO_DOGCART_DOG[] = "+piesek";
inline constexpr char DEMO_DOGCART_SECOND_DOG[] = "+piesek2";
inline constexpr char DEMO_DOGCART_DOG_SCRIPT[] = "scripts/demo/Piesek.def";
inline constexpr char DEMO_DOGCART_FINISH[] = "NaviPoint_end";
inline constexpr char DEMO_DOGCART_HERO[] = "DogCart";
#define DEMO_DOGCART_MESH "dogcart"
inline constexpr char DEMO_DOGCART_ACTOR_PATH[] = "build/actors/" DEMO_DOGCART_MESH ".ar";
inline constexpr char DEMO_DOGCART_SCRIPT_FILE[] = "characters/quib/scripts/DogCart.def";
inline constexpr char DEMO_DOGCART_LEASH_PATH[] = "build/fx/DogCartSmycz2.ar";
inline constexpr char DEMO_HORSE_LEVEL[] = "demo_horse";
inline constexpr char DEMO_HORSE_FINISH[] = "NaviPoint01";
inline constexpr char DEMO_HORSE_HERO[] = "Rumak";
#define DEMO_HORSE_MESH "rumak"
inline constexpr char DEMO_HORSE_ACTOR_PATH[] = "build/actors/" DEMO_HORSE_MESH ".ar";
inline constexpr char DEMO_HORSE_SCRIPT_FILE[] = "characters/quib/scripts/Rumak.def";

// Writes both levels' archives and settings, the cart, the leash's effect scene, the horse and their scripts.
void writeDemoRides();
