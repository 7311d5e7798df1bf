/*
 * Looks a tag up in a constant table whose strings live until the program exits, so a caller may
 * keep the returned reference.
 */
#include "net/splitscreen/mpObjectiveTags.h"

namespace {
// Built before main, with the other start-up objects.
const eString s_tags[MP_OBJECTIVE_TABLES][MP_OBJECTIVE_TAGS] = {
    {"time_battle_vivev", "objective_mp2_vivev", "time_battle_vivev", "time_battle_vivev", "objective_mp5_vivev",
     "objective_mp6_vivev", "objective_mp7_vivev", "objective_mp8_vivev", "objective_mp9_vivev", "time_battle_vivev"},
    {"time_battle_romanians", "objective_mp2_romans", "time_battle_romanians", "time_battle_romanians",
     "objective_mp5_romans", "objective_mp6_romans", "objective_mp7_pirates", "objective_mp8_pirates",
     "objective_mp9_romans", "time_battle_romanians"},
};
}  // namespace

// The index counts from 0: table 1 with index 6 gives "objective_mp7_pirates".
const eString& mpObjectiveTag(int table, int index) { return s_tags[table][index]; }
