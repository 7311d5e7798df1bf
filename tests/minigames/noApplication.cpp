// The game's libraries start no application of their own in these tests.
#include "engine/app/Application.h"

eApplication* createGameApplication() { return nullptr; }
