#include <cstring>

#include "MediaFiles.h"

namespace {
// Options ahead of the command line: a window of 800 x 600, so no video-mode dialog is needed. The launcher's
// argument files follow, so its choices win; until it has saved them the game starts without.
const char* const CONFIG_TEXT =
    "// Pammaro demo: options read ahead of the command line, which may repeat them to change them.\r\n"
    "/* The window: \"-w=\" and \"-h=\" give its size, \"-fs\" plays in full screen instead. */\r\n"
    "-w=800\r\n"
    "-h=600\r\n"
    "\r\n"
    "// Written by the launcher into the writable root: video mode, quality switches and the language.\r\n"
    "#include \"user.ini\"\r\n";
}  // namespace

void writeConfigFile() { writeMediaFile("gantrell2.ini", CONFIG_TEXT, int32_t(strlen(CONFIG_TEXT))); }
