#include "port/console/Console.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// ANSI sequences for the console text attributes 0-15.
const char* const ANSI_BY_ATTRIBUTE[16] = {
    "\033[30m", "\033[34m", "\033[32m", "\033[36m", "\033[31m", "\033[35m", "\033[33m", "\033[37m",
    "\033[90m", "\033[94m", "\033[92m", "\033[96m", "\033[91m", "\033[95m", "\033[93m", "\033[97m",
};

bool stdoutIsTerminal() {
  static const bool terminal = [] {
    int saved = errno;  // a probe, not a failure a later report should name
    bool yes = isatty(fileno(stdout)) == 1;
    errno = saved;
    return yes;
  }();
  return terminal;
}
}  // namespace

void portConsoleSetColor(int attribute) {
  if (!stdoutIsTerminal()) return;
  fflush(stdout);
  if (attribute < 0 || attribute > 15)
    fputs("\033[0m", stdout);
  else
    fputs(ANSI_BY_ATTRIBUTE[attribute], stdout);
}

void portDebugOutput(const char* text) {
  fputs(text, stderr);
  fputc('\n', stderr);
}
