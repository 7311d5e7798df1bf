#pragma once
// The game's module link functions, above the engine's (engine/app/EngineModule.h): each runs once, pulls its
// module's classes in and enters its static gadgets.
#include <cstdint>

uint32_t linkGameplayModule();
uint32_t linkGameModule();
uint32_t linkTitleModule();
uint32_t linkUIModule();
uint32_t linkEffectsModule();
