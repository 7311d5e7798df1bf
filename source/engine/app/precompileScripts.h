#pragma once
// The script-check entry: compiles the "-ps=" requests of the options without a window.
#include "core/lang/String.h"

class eApplication;

using eApplicationFactory = eApplication* (*)();

// True when the options hold a "-ps=" request (the prefix compared without case).
bool hasScriptCheckRequest(int argc, char** argv);
// Runs the requests in option order; answers the exit code once any ran (1 when one failed), else -1.
int precompileScripts(int argc, char** argv, eApplicationFactory createApplication);
// The program's run for a script check: banner, root directories, one-time start-up, the requests.
int runScriptCheck(int argc, char** argv, eApplicationFactory createApplication);
// The file named by a leading "//!" line of the class file (taken from the file's folder), or the file itself.
eString followRedirection(const eString& path);
// The folder of the path (up to its last separator) joined to the name with '/'.
eString joinToFileFolder(const eString& path, const eString& name);
