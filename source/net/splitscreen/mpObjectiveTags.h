#pragma once
// The multiplayer objective text tags that the mission objectives display shows: two tables of one tag per
// multiplayer game type.
#include "core/lang/String.h"

constexpr int MP_OBJECTIVE_TABLES = 2;
constexpr int MP_OBJECTIVE_TAGS = 10;

// The language tag of game type index in table (0 or 1); both are in range by the caller's check.
const eString& mpObjectiveTag(int table, int index);
