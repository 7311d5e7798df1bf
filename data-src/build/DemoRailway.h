#pragma once
// The demo's railway level (writeDemoRailway.cpp): its name in the level list, the nodes the ride finds by name,
// the kestle brothers' cart and the player's mine cart with its script.
inline constexpr char DEMO_RAILWAY_LEVEL[] = "demo_railway";
// The same railway with the hand car, a player's cart that is no mining truck, as the level's hero.
inline constexpr char DEMO_HAND_CAR_LEVEL[] = "demo_handcar";
// And with the frobsel, a cart driven by shaking.
inline constexpr char DEMO_FROBSEL_LEVEL[] = "demo_frobsel";
inline constexpr char DEMO_RAILWAY_TRACK[] = "spline_wagonik";
inline constexpr char DEMO_RAILWAY_KESTLE_TRACK[] = "spline_kestles";
inline constexpr char DEMO_RAILWAY_HINTS[] = "spline_interface";
inline constexpr char DEMO_RAILWAY_RIGHT_RAIL[] = "spline_prawy";
inline constexpr char DEMO_RAILWAY_CAMERA_RAIL[] = "spline_kamera";
inline constexpr char DEMO_RAILWAY_KESTLE[] = "g_Wagonik_Kestle01";
inline constexpr char DEMO_RAILWAY_KESTLE_SCRIPT[] = "scripts/demo/Wagonik_Kestle.def";
inline constexpr char DEMO_RAILWAY_LOCOMOTIVE[] = "ParowozPolicyjny";
inline constexpr char DEMO_RAILWAY_LOCOMOTIVE_SCRIPT[] = "scripts/demo/ParowozPolicyjny.def";
#define DEMO_RAILWAY_CART_MESH "wagonik"
inline constexpr char DEMO_RAILWAY_CART_PATH[] = "build/actors/" DEMO_RAILWAY_CART_MESH ".ar";
inline constexpr char DEMO_RAILWAY_SCRIPT_FILE[] = "characters/quib/scripts/Wagonik.def";
inline constexpr char DEMO_RAILWAY_HAND_CAR_SCRIPT_FILE[] = "characters/quib/scripts/Drezyna.def";
inline constexpr char DEMO_RAILWAY_FROBSEL_SCRIPT_FILE[] = "characters/quib/scripts/Frobsel.def";

// Writes the level's archive and settings, the mine cart's actor and script and the hint icons.
void writeDemoRailway();
