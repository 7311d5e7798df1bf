#pragma once
// Files and folders of the launcher: its own folder, the per-user folders, case-insensitive names, whole writes.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

// The folder of the running program, with a trailing '/'.
std::string programFolder();

// $XDG_CONFIG_HOME/Pammaro/ (default ~/.config/Pammaro/): the per-user settings; empty without a home folder.
std::string userSettingsFolder();
// $XDG_DATA_HOME/Pammaro/ (default ~/.local/share/Pammaro/): the writable root the game reads; empty without a home
// folder, as the game then has none.
std::string writableRoot();

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
bool makeFolders(const std::string& path);

// folder (with trailing '/') + a name written with '\' or '/' in any letter case; each part missing
// under its exact name is looked up without regard to case.
std::string resolveName(const std::string& folder, std::string_view name);

// The folder part of a path, with a trailing '/'; empty for a bare name.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
// An absolute path without "." and ".." parts; a relative path is taken from base.
std::string absolutePath(const std::string& base, const std::string& path);

// Reads a whole file of at most limit bytes; false when it can't be read or is larger.
bool readFile(const std::string& path, std::string& out, std::size_t limit);
// Writes through a temporary file in the same folder and a rename: the file is whole or untouched.
bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error = nullptr);

}  // namespace launcher
