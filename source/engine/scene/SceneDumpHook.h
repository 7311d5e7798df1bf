#pragma once
// The scene dump as error paths below the level compile library reach it.
#include <iosfwd>

class eNode;

// Writes the scene dump of a subtree to a stream, for error paths that show the scene before they stop; installed
// by the level compile library.
inline void (*dumpSceneHook)(eNode* root, std::ostream& os) = nullptr;
