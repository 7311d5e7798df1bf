#pragma once
// Pieces of the demo carts' scripts, as string literals to join into a script's text: the body each cart starts
// with, the rail carts' ride and camera, and the opening of the enter and update blocks they share.

// The cart's mesh, its history and its pad.
#define CART_BODY(MESH) "  prop misc.mesh = \"" MESH "\"\n  gadget eHistory history\n  gadget ePadGadget pad\n"

// A rail cart's ride, with the line of its kind's property (none for a plain cart), and the camera on its track.
#define RAIL_CART_RIDE(KIND)                                                                                    \
  "  gadget eRailwayTrackPhysics ride\n" KIND                                                                   \
  "  prop ride.collision = false\n  prop ride.maxVelocityXY = 34.0\n  prop ride.inertia = 1.6\n"                \
  "  gadget eRailwayTrackCameraCtrl camera\n  prop camera.targetDist = 1500.0\n"

// Entering, the cart takes its camera and says it is ready; the update then tells once that it rolls, when MOVING
// first holds: the script goes on with its own rolling line and closes that test and the update block.
#define CART_READY_THEN_ROLLING(NAME, MOVING)                                                                   \
  "  enter {\n    camera.makeCurrent()\n    println(\"" NAME ": ready\")\n  }\n"                                 \
  "  update {\n    if (_rolling < 1.0 && " MOVING ") {\n      _rolling = 1.0\n"
