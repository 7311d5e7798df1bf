#pragma once
// The deadlock check: every composite state needs a default child or a child that some code shifts to.
class Script;

// States a class may have for the check.
constexpr int MAX_DEADLOCK_STATES = 1024;

// Fatal when a composite state has no way into any of its children.
void checkDeadlocks(Script* script);
