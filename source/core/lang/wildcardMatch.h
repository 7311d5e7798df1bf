#pragma once
// Wildcard matching of names: '*' any run of characters (also none), '?' any one character, case-sensitive.

bool wildcardMatch(const char* text, const char* pattern);
// The same match; the flag is accepted for callers that pass one and changes nothing.
bool wildcardMatch(const char* text, const char* pattern, bool flag);
