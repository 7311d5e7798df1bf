#pragma once
// Program start-up before the window exists: banner, root directories, one-time engine set-up,
// and the option table built from the configuration file and the command line.
#include "core/lang/String.h"

class eException;

constexpr int MAX_PTRS = 64;                // entries of the option table, the program path included
constexpr int OPTS_SIZE = 1024;             // bytes of option text read from option files
constexpr int MAX_OPTION_FILE_DEPTH = 16;   // option files open at once through #include and "@"
constexpr const char* CONFIG_FILE_NAME = "gantrell2.ini";
constexpr const char* WRITABLE_FOLDER_NAME = "Pammaro";
constexpr const char* DATA_FOLDER_NAME = "media/";

// The neutral token written over an option that its taker consumed.
extern char FLUFFY_OPTION[];

void printStartBanner();
// "the End.", flushed: the last words of a normal run.
void printTheEnd();

// Data root := the program's folder + "media/"; writable root := the common application-data
// folder + "Pammaro", created and made current (the game directory is then "./").
void configureFinalWin32Directories(const char* programPath);
// The common application-data folder with a trailing '/'; ends the process when it is unknown.
eString getLocalAppDataDir();
// A shell-folder value with its %VARIABLES% expanded and a trailing '/'; empty when unreadable.
eString readUserShellFolder(const char* valueName);
// The path up to and including its last separator (searched down to the second character).
eString getPathDirectory(const eString& path);
// A fixed path of the original platform ("c:\scene_dump.esd") as the same file name relative to
// the game directory (the writable root), the form writeFile takes.
eString writablePathFor(const char* fixedPath);

// The engine's one-time set-up: class registrations, sine and CRC-32 tables. Later calls do nothing.
void initEngineOnce();

// Replaces argc/argv by the option table: the program path, the options of the configuration
// file (CONFIG_FILE_NAME unless fileName is given; skipped with "-nopcf"), the real arguments.
void parseConfigFile(int& argc, char**& argv, const char* fileName = nullptr);
void readOptionFile(int& count, const char* fileName);
void addOption(int& count, char* text, bool copy);
void echoOptions(int argc, char** argv);

// The start-up handler of an engine exception: reports its message through the fatal reporter,
// switched to ending the process, so the run ends with exit code 1.
[[noreturn]] void reportStartupException(const eException& exception);
