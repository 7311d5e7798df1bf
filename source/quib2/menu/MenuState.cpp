/*
 * Gives the global object theMenuState its one definition and storage.
 */
#include "quib2/menu/MenuState.h"

eMenuState theMenuState;
