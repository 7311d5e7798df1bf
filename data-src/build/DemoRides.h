#pragma once
// The demo's ride levels (writeDemoRides.cpp): the dog-cart race, the horse ride and the chariot ride, their names
// in the level list, the nodes the rides find by name, and the heroes' actors and scripts.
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
// The same course with the dog cart steered by a Wii remote.
inline constexpr char DEMO_DOGCART_WII_LEVEL[] = "demo_dogcart_wii";
inline constexpr char DEMO_DOGCART_WII_HERO[] = "DogCartWii";
inline constexpr char DEMO_DOGCART_WII_SCRIPT_FILE[] = "characters/quib/scripts/DogCartWii.def";
inline constexpr char DEMO_DOGCART_LEASH_PATH[] = "build/fx/DogCartSmycz2.ar";
inline constexpr char DEMO_HORSE_LEVEL[] = "demo_horse";
inline constexpr char DEMO_HORSE_FINISH[] = "NaviPoint01";
inline constexpr char DEMO_HORSE_HERO[] = "Rumak";
#define DEMO_HORSE_MESH "rumak"
inline constexpr char DEMO_HORSE_ACTOR_PATH[] = "build/actors/" DEMO_HORSE_MESH ".ar";
inline constexpr char DEMO_HORSE_SCRIPT_FILE[] = "characters/quib/scripts/Rumak.def";
// The same meadow ridden on a bull.
inline constexpr char DEMO_BULL_LEVEL[] = "demo_bull";
inline constexpr char DEMO_BULL_HERO[] = "Byk";
inline constexpr char DEMO_BULL_SCRIPT_FILE[] = "characters/quib/scripts/Byk.def";
inline constexpr char DEMO_CHARIOT_LEVEL[] = "demo_chariot";
inline constexpr char DEMO_CHARIOT_HERO[] = "Chariot";
#define DEMO_CHARIOT_MESH "chariot"
inline constexpr char DEMO_CHARIOT_ACTOR_PATH[] = "build/actors/" DEMO_CHARIOT_MESH ".ar";
inline constexpr char DEMO_CHARIOT_SCRIPT_FILE[] = "characters/quib/scripts/Chariot.def";

class eGroup;
// The chariot (writeDemoRide.cpp): writes its actor, the three models with the hitch and the two horses.
void writeDemoChariot();
// Adds the chariot's course round the field it starts on, the spline it respawns on after a crash.
void addDemoChariotCourse(eGroup* level);

// Writes the three levels' archives and settings, the cart, the leash's effect scene, the horse, the chariot
// and their scripts.
void writeDemoRides();
