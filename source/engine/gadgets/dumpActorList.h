#pragma once
// The census of the level's actors: model, the first gadget's animation prefix and class, equal lines counted.
void dumpActorList();
