/*
 * Defines the one state record that the header declares extern.
 */
#include "framework/menu/MenuState.h"

eMenuState theMenuState;
