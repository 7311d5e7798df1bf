#pragma once
// The demo's visibility level (writeDemoVis.cpp): three rooms in a row joined by doorways, with the hull meshes that
// the offline compile turns into three cells and three portals, a red occluder and an exclude mesh that keep the
// far room out of sight from the first.

inline constexpr char DEMO_VIS_LEVEL[] = "demo_vis";
// The source the offline compile reads, below the media folder; the compiled level is the level's archive.
inline constexpr char DEMO_VIS_SOURCE_PATH[] = "build/levels/demo_vis.ar";
// A marker box in each room; the draw trace names them when their room is drawn.
inline constexpr char DEMO_VIS_ROOM_A_BOX[] = "roomA_box";
inline constexpr char DEMO_VIS_ROOM_B_BOX[] = "roomB_box";
inline constexpr char DEMO_VIS_ROOM_C_BOX[] = "roomC_box";
// The actor that paces through the first doorway (scripts/demo/VisWalker.def) and its body.
inline constexpr char DEMO_VIS_WALKER[] = "vis_walker";
inline constexpr char DEMO_VIS_WALKER_BODY[] = "vis_walker_body";

// Writes the source level, compiles it offline as "-rebuildlevel" does and writes the compiled level.
void writeDemoVis();
