#pragma once
// The demo's visibility level (writeDemoVis.cpp): two rooms joined by a doorway, with the hull meshes that the
// offline compile turns into two cells and one portal.

inline constexpr char DEMO_VIS_LEVEL[] = "demo_vis";
// The source the offline compile reads, below the media folder; the compiled level is the level's archive.
inline constexpr char DEMO_VIS_SOURCE_PATH[] = "build/levels/demo_vis.ar";
// A marker box in each room; the draw trace names them when their room is drawn.
inline constexpr char DEMO_VIS_ROOM_A_BOX[] = "roomA_box";
inline constexpr char DEMO_VIS_ROOM_B_BOX[] = "roomB_box";

// Writes the source level, compiles it offline as "-rebuildlevel" does and writes the compiled level.
void writeDemoVis();
