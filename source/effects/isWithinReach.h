#pragma once
// The reach test of the weapon effects: a target near enough, at about the same height and in front.
class Actor;

bool isWithinReach(const Actor* self, const Actor* target, float reach);
