#pragma once
// The entries of one folder, sorted by name (byte order), so every system lists them alike.
#include <cstdint>
#include <string>
#include <vector>

struct portFolderEntry {
  std::string name;
  bool isFolder = false;
  int64_t size = 0;
  int64_t created = 0;  // seconds since 1970: status change, last access, last write
  int64_t accessed = 0;
  int64_t written = 0;
};

// False when the folder cannot be read; "." and ".." are left out.
bool portListFolder(const std::string& path, std::vector<portFolderEntry>* entries);
