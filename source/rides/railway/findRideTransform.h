#pragma once
// The transform of a ride's actor that the ride alone moves: found by name below the actor, its animation
// controller dropped.
class Gadget;
class eGroup;
class eTransform;

// The gadget's error "xform '%s' not found." when there is none.
eTransform* findRideTransform(Gadget& gadget, eGroup* actor, const char* name);
