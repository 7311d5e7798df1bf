#pragma once
// The link passes after code generation: property completion, shadow links and property sharing.
class Script;

// Gives declaring states default assignments for the properties their sub-states assign, and for every
// property delivered by message.
void completeProperties(Script* script);
// Links each state property to the property of an enclosing state that it overrides.
void linkShadowedProperties(Script* script);
// Replaces state properties equal to the extends-base's property at the same position by that one object.
void optimizeProperties(Script* script);
