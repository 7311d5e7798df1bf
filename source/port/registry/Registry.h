#pragma once
// The registry values the program reads, kept in registry.ini in $XDG_CONFIG_HOME/Pammaro/: one
// section per key path ("[Software\Pammaro (demo)]"), "name=value" lines; key paths and value names
// match without regard to case. Shared with the launcher, which keeps its own values there.
#include <string>

// Values the file does not hold come from the stand-in's defaults: the shell folder
// "Common AppData" is the per-user data folder ($XDG_DATA_HOME).
bool portRegistryRead(const std::string& key, const std::string& name, std::string* value);
// Sets one value; the file is rewritten whole or left as it was. False when it cannot be written.
bool portRegistryWrite(const std::string& key, const std::string& name, const std::string& value);

// Expands a value as the registry expands its paths: %NAME% becomes the variable's value;
// unknown names and a lone '%' stay as they are.
std::string portExpandEnvironmentStrings(const std::string& text);

// The registry file's path (empty without a home folder).
std::string portRegistryFile();

constexpr const char* SHELL_FOLDERS_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
