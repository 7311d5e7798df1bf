/*
 * Builds the program's option list from argv[0], the options of a text file and then the command
 * line, so path options on the command line are applied last. readOptionFile cuts the text into
 * options and hands each to addOption, which carries out path, log and '@' options at once and
 * stores the others. Both sources and nested files share one static table, and argc and argv end
 * up describing that table. Its strings and pointers stay valid until parseConfigFile runs again
 * and reuses them.
 */
#include <cstdio>
#include <cstring>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Startup.h"

namespace {
// The drive form of "-cp" and "-rcp": the option's letter replaces the first character.
constexpr const char* DRIVE_PATH_TEMPLATE = "p:/game/";

struct OptionTable {
  char* ptrs[MAX_PTRS];
  char opts[OPTS_SIZE];
  int optsUsed = 0;
  int fileDepth = 0;
};
OptionTable s_table;

// Frees a loaded option file also when a fatal error leaves through it.
struct LoadedText {
  uint8_t* bytes;
  ~LoadedText() { eFS::freeBuffer(bytes); }
};

// Counts both #include and '@' nesting, so a file that names itself ends in a fatal error instead
// of endless recursion. The check precedes the increment: if the constructor throws, no destructor
// runs and the count is still balanced.
struct FileDepth {
  FileDepth(const char* fileName) {
    if (s_table.fileDepth >= MAX_OPTION_FILE_DEPTH)
      eFatal("%s: option file '%s' nested too deep. increase MAX_OPTION_FILE_DEPTH(%i)", "parseConfigFile", fileName,
             MAX_OPTION_FILE_DEPTH);
    ++s_table.fileDepth;
  }
  ~FileDepth() { --s_table.fileDepth; }
};

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

eString drivePath(char letter) {
  eString path = DRIVE_PATH_TEMPLATE;
  // Letter 'd' gives "d:/game/".
  return letter + path.mid(1, path.length() - 1);
}

void setLocalCommonPath(const eString& path) {
  setGameDirectory(path);
  printf(" local common path is: '%s' \n", path.c_str());
}

void setRemotePath(const eString& path) {
  setRemoteCommonPath(path);
  printf(" remote common path is: '%s' \n", path.c_str());
}

// copy is true for text from a file, whose buffer is freed when readOptionFile returns;
// command-line strings are kept by pointer.
void appendOption(int& count, char* text, bool copy) {
  if (copy) {
    const int n = int(strlen(text));
    // The >= leaves the last byte of opts unused: with 10 bytes left, a text of 8 characters needs
    // 9 and fits, one of 9 is refused.
    if (s_table.optsUsed + n + 1 >= OPTS_SIZE)
      eFatal("%s: buffer overrun (\"opts\"). incease OPTS_SIZE(%i)", "parseConfigFile", OPTS_SIZE);
    char* kept = s_table.opts + s_table.optsUsed;
    memcpy(kept, text, size_t(n) + 1);
    s_table.optsUsed += n + 1;
    text = kept;
  }
  if (count >= MAX_PTRS) eFatal("%s: buffer overrun (\"ptrs\"). incease MAX_PTRS(%i)", "parseConfigFile", MAX_PTRS);
  s_table.ptrs[count++] = text;
}
}  // namespace

char FLUFFY_OPTION[] = "-fluffy";

void addOption(int& count, char* text, bool copy) {
  const size_t n = strlen(text);
  // The '=' forms are tested first, since "-cp=" alone also has four characters and would
  // otherwise name a drive '='.
  if (strncmp(text, "-cp=", 4) == 0) {
    setLocalCommonPath(text + 4);
  } else if (n == 4 && strncmp(text, "-cp", 3) == 0) {
    setLocalCommonPath(drivePath(text[3]));
  } else if (strncmp(text, "-rcp=", 5) == 0) {
    setRemotePath(text + 5);
  } else if (n == 5 && strncmp(text, "-rcp", 4) == 0) {
    setRemotePath(drivePath(text[4]));
  } else if (text[0] == '@') {
    readOptionFile(count, text + 1);
  } else if (strncmp(text, "-l=", 3) == 0) {
    printf("use log '%s' \n", text + 3);
    eLogf_SetFileName(text + 3);
  } else {
    appendOption(count, text, copy);
  }
}

namespace {
// The launcher writes the included argument files on its first save: until then the game starts without them.
void readIncludedFile(int& count, const char* fileName) {
  try {
    readOptionFile(count, fileName);
  } catch (const eFileNotFoundException& missing) {
    // A missing file that the included one names with '@' arrives here too; its different name
    // sends it on to the caller.
    if (!missing.fileName().equals(fileName)) throw;
    printf("option file '%s' not found, skipped\n", fileName);
  }
}
}  // namespace

void readOptionFile(int& count, const char* fileName) {
  FileDepth depth(fileName);
  const LoadedText file{eFS::loadFile(fileName, nullptr, true)};
  char* p = reinterpret_cast<char*>(file.bytes);
  int line = 1;
  while (*p) {
    if (isWhite(*p)) {
      if (*p++ == '\n') ++line;
    } else if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      // Starting past both opening characters keeps the opening '*' from also counting as part of
      // the close.
      for (p += 2; !(p[0] == '*' && p[1] == '/'); ++p) {
        if (!*p) eFatal("%s(%i): open comment '/*'.", fileName, line);
        if (*p == '\n') ++line;
      }
      p += 2;
    } else if (strncmp(p, "#include", 8) == 0) {
      for (p += 8; isWhite(*p); ++p)
        if (*p == '\n') ++line;
      char* name = p + 1;
      char* close = *p == '"' ? strchr(name, '"') : nullptr;
      if (!close) eFatal("Bad #include \"xxx\" format: ('%s').", p);
      *close = 0;
      readIncludedFile(count, name);
      p = close + 1;
    } else {
      // An option runs to the next white space, so comment marks inside it are kept: -a//b is one
      // option.
      char* option = p;
      while (*p && !isWhite(*p)) ++p;
      if (*p) {
        if (*p == '\n') ++line;
        *p++ = 0;
      }
      addOption(count, option, true);
    }
  }
}

void parseConfigFile(int& argc, char**& argv, const char* fileName) {
  bool readConfigFile = true;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-nopcf") == 0) {
      argv[i] = FLUFFY_OPTION;
      readConfigFile = false;
    }
  }
  int count = 0;
  if (argc >= 1) s_table.ptrs[count++] = argv[0];
  s_table.optsUsed = 0;
  s_table.fileDepth = 0;
  if (readConfigFile) readOptionFile(count, fileName ? fileName : CONFIG_FILE_NAME);
  for (int i = 1; i < argc; ++i) addOption(count, argv[i], false);
  argc = count;
  argv = s_table.ptrs;
}

void echoOptions(int argc, char** argv) {
  if (argc >= 1) eLogf_Trace("program: %s\n", argv[0]);
  for (int i = 1; i < argc; ++i) eLogf_Trace(argv[i][0] == '-' ? "switch: %s\n" : "name: %s\n", argv[i]);
}
