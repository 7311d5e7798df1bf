/*
 * Works out the data root from the program's path and the writable root from the common
 * application-data folder, then makes the writable folder current. The data root is set first
 * because it also serves as the game directory when the change of folder fails.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Startup.h"
#include "port/dirs/Dirs.h"
#include "port/registry/Registry.h"

namespace {
constexpr int MAX_SHELL_FOLDER_PATH = PATH_MAX;
constexpr const char* COMMON_APP_DATA = "Common AppData";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

eString getPathDirectory(const eString& path) {
  // For "/bin/game" this returns "/bin/". In "/game" the only separator is at index 0, which the
  // loop leaves to the last line.
  for (int i = path.length() - 1; i >= 1; --i)
    if (isSeparator(path[i])) return path.left(i + 1);
  // A bare program name lies in the current folder; only a root separator is kept.
  return path.length() > 0 && isSeparator(path[0]) ? path.left(1) : eString();
}

eString readUserShellFolder(const char* valueName) {
  std::string value;
  if (!portRegistryRead(SHELL_FOLDERS_KEY, valueName, &value)) return eString();
  value = portExpandEnvironmentStrings(value);
  // An empty or overlong value counts as unreadable, and the caller sees the same empty string as
  // for a missing one.
  if (value.empty() || value.size() >= size_t(MAX_SHELL_FOLDER_PATH)) return eString();
  return addTrailingSlash(eString(value.c_str()));
}

eString getLocalAppDataDir() {
  const eString folder = readUserShellFolder(COMMON_APP_DATA);
  if (folder.isEmpty()) {
    eLogf_SetThrowExceptions(false);  // this step runs before main's guarded block
    eFatal("Registry key \"%s\" not found in\nHKLM '%s' tree.", COMMON_APP_DATA, SHELL_FOLDERS_KEY);
  }
  return folder;
}

void configureFinalWin32Directories(const char* programPath) {
  std::string file = portProgramPath();
  // The caller's path is a fallback for when the platform layer gives none.
  if (file.empty() && programPath) file = programPath;
  setRemoteCommonPath(getPathDirectory(file.c_str()) + DATA_FOLDER_NAME);

  const eString folder = getLocalAppDataDir() + WRITABLE_FOLDER_NAME;
  // The result is not looked at here: the change of folder below decides whether the folder is
  // usable.
  portMakeDirectories(folder.c_str());
  if (portChangeDirectory(folder.c_str())) {
    setGameDirectory("./");
  } else {
    printf("Unable to _wchdir: %s\n", folder.c_str());
    setGameDirectory(getRemoteCommonPath());
  }
}
