#pragma once
// The game directory, the remote common path and the build directory, and path helpers.
#include "core/lang/String.h"

enum ePathCase { PATH_UPPER = 0, PATH_LOWER = 1, PATH_KEEP = 2 };

eString getGameDirectory();
eString getGameDirectoryCopy();
eString getRemoteCommonPath();
eString getBuildDirectory();
void setGameDirectory(const eString& path);
void setRemoteCommonPath(const eString& path);

// The path followed by "/", unless it is empty or already ends with a separator.
eString addTrailingSlash(const eString& path);
// Replaces everything after the first '.' of the last component by the extension (given
// without a dot); a last component without a '.' gets the extension appended directly.
eString changeExtension(const eString& path, const char* extension);
// splitPath's path, leaving a leading '?' path, and the part from a later '?' on, unchanged.
eString normalizePath(const eString& path, int caseMode);
// The path with '\' between its non-empty components, in the case mode; the last component
// (empty when the path ends in a separator) goes to *lastComponent.
eString splitPath(const eString& path, int caseMode, eString* lastComponent);
