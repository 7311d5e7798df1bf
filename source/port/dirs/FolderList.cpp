/*
 * Reads one folder with a stat of each entry and sorts the result by name, because readdir
 * promises no order.
 */
#include "port/dirs/FolderList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

bool portListFolder(const std::string& path, std::vector<portFolderEntry>* entries) {
  entries->clear();
  DIR* d = opendir(path.empty() ? "." : path.c_str());
  if (!d) return false;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // Resolved against the open folder, so no path is joined. Flags of 0 follow links: a link to a
    // folder counts as a folder, and a dangling link is skipped.
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
    portFolderEntry entry;
    entry.name = name;
    entry.isFolder = S_ISDIR(st.st_mode);
    entry.size = st.st_size;
    entry.created = st.st_ctime;
    entry.accessed = st.st_atime;
    entry.written = st.st_mtime;
    entries->push_back(entry);
  }
  closedir(d);
  std::sort(entries->begin(), entries->end(),
            [](const portFolderEntry& a, const portFolderEntry& b) { return a.name < b.name; });
  return true;
}
