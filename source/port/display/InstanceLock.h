#pragma once
// One running game per user and display: a lock file for the display in the user's writable folder, locked for
// the life of the process (so a game that crashed leaves no stale claim), holding the title of the holder's window.
#include <cstddef>
#include <string>

constexpr const char* INSTANCE_LOCK_PREFIX = "running on ";
constexpr const char* INSTANCE_LOCK_EXTENSION = ".lock";

// The lock file's name for the X display: its name without the screen number.
std::string portInstanceLockName(const char* displayName);
// Claims the display of the window system for this process, writing `title` into the lock file. False when
// another process holds it; `holderTitle` then has what that process wrote, up to its first control character.
// Without a display, or where no lock file can be made or locked, the claim is granted, so the game is never kept
// from starting; a process claims only once.
bool portClaimDisplay(const char* folder, const char* title, std::string* holderTitle);
// The holder's title as a lock file's first bytes give it: up to the first control character, at most 256 bytes.
std::string portClaimTitleOf(const char* bytes, size_t n);
// Replaces the title in the held lock file.
void portRecordClaimTitle(const char* title);
