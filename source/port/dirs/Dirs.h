#pragma once
// The program's own path, the per-user data and settings folders (XDG), and folder operations.
#include <string>

// The absolute path of the running program (/proc/self/exe), or an empty text.
std::string portProgramPath();
// $XDG_DATA_HOME, or $HOME/.local/share when it is unset or not absolute; empty without either.
std::string portDataHome();
// $XDG_CONFIG_HOME, or $HOME/.config likewise.
std::string portConfigHome();

// Creates the folder and its missing parents; an existing folder is fine.
bool portMakeDirectories(const std::string& path);
// Creates the one folder, its parent being there; an existing folder is fine.
bool portMakeDirectory(const std::string& path);
bool portChangeDirectory(const std::string& path);
