#pragma once
// The drawing of one player's view of a scene: its passes, steered by the debug keys, and the one-frame draw trace.
#include <cstdint>

class eDrawContext;
class eObserver;
class eOrtho2D;
class eScene;

// The scene in pass 1, then pass 2 (with debug key '"' in one pass of every node; with 'v' disabled nodes too;
// with 'w' also pass 3, back faces culled). A node is drawn in a pass when its flags hold every bit of the mask.
void drawScenePasses(eDrawContext& ctx, eScene* scene);
// The frame of one view: ambient colour, the observer's frame, the passes, the registered debug boxes.
void drawSceneView(eDrawContext& ctx, eScene* scene, eObserver* observer);
// One view's 2D overlay drawn on its own, over what the frame holds: the observer's frame, then the overlay in
// the passes of the scene (never culled).
void drawSceneOverlay(eDrawContext& ctx, eOrtho2D* overlay, eObserver* observer);
