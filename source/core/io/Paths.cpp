/*
 * Holds the game directory and the remote common path as process-wide strings, and rewrites path
 * text without touching the disk. Both directories start as ./media/, and the setters store them
 * with a closing separator unless they are empty.
 */
#include "core/io/Paths.h"

#include <cctype>

namespace {
const char* const DEFAULT_COMMON_PATH = "./media/";
const char* const BUILD_DIRECTORY = "build/";

// Built on first use, so static initialisers elsewhere may already ask for them.
eString& gameDirectory() {
  static eString directory = DEFAULT_COMMON_PATH;
  return directory;
}
eString& remoteCommonPath() {
  static eString directory = DEFAULT_COMMON_PATH;
  return directory;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char convertCase(char c, int caseMode) {
  // toupper and tolower are undefined for most negative values, which a plain char above 127 can
  // have.
  const unsigned char u = static_cast<unsigned char>(c);
  if (caseMode == PATH_UPPER) return char(toupper(u));
  if (caseMode == PATH_LOWER) return char(tolower(u));
  return c;
}
}  // namespace

eString getGameDirectory() { return gameDirectory(); }
eString getGameDirectoryCopy() { return gameDirectory(); }
eString getRemoteCommonPath() { return remoteCommonPath(); }
eString getBuildDirectory() { return BUILD_DIRECTORY; }
void setGameDirectory(const eString& path) { gameDirectory() = addTrailingSlash(path); }
void setRemoteCommonPath(const eString& path) { remoteCommonPath() = addTrailingSlash(path); }

eString addTrailingSlash(const eString& path) {
  if (path.isEmpty() || isSeparator(path[path.length() - 1])) return path;
  return path + '/';
}

eString changeExtension(const eString& path, const char* extension) {
  // Looking only behind the last separator keeps dots in folder names out of it: 'a.b/c.tar.gz'
  // with 'pak' gives 'a.b/c.pak'.
  int lastStart = 0;
  for (int i = 0; i < path.length(); ++i)
    if (isSeparator(path[i])) lastStart = i + 1;
  const int dot = path.find('.', lastStart);
  if (dot < 0) return path + extension;
  return path.left(dot + 1) + extension;
}

eString normalizePath(const eString& path, int caseMode) {
  if (path.length() > 0 && path[0] == '?') return path;
  const int query = path.find('?', 1);
  eString last;
  if (query < 0) return splitPath(path, caseMode, &last);
  // The part from '?' on keeps its case and separators: 'Dir/File?Arg/B' in lower case gives
  // 'dir\file?Arg/B'.
  return splitPath(path.left(query), caseMode, &last) + path.mid(query, path.length() - query);
}

eString splitPath(const eString& path, int caseMode, eString* lastComponent) {
  eString result;
  eString component;
  for (int i = 0; i < path.length(); ++i) {
    const char c = path[i];
    if (!isSeparator(c)) {
      component += convertCase(c, caseMode);
    } else if (!component.isEmpty()) {
      // Reached only for a non-empty component, so leading and doubled separators vanish: '/a//b/'
      // gives 'a\b\' with an empty last component.
      result += component;
      result += '\\';
      component.clear();
    }
  }
  result += component;
  *lastComponent = component;
  return result;
}
