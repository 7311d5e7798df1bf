/*
 * Holds small steps of the program's runs: banner, closing line, one-time engine set-up, fatal
 * exception report and path rewriting.
 */
#include <cerrno>
#include <cstdio>

#include "core/math/Maths.h"
#include "core/platform/Log.h"
#include "engine/app/EngineModule.h"
#include "engine/app/Startup.h"

void printStartBanner() { printf("starting velm:gantrell\n"); }

void printTheEnd() {
  printf("the End.\n");
  fflush(stdout);
}

void initEngineOnce() {
  static bool s_firstCall = true;
  if (!s_firstCall) return;
  s_firstCall = false;
  linkEngineModule();
  initSineTable4096();
}

void reportStartupException(const eException& exception) {
  // With throwing still on, eFatal would raise another exception instead of ending the program.
  eLogf_SetThrowExceptions(false);
  errno = 0;  // whatever the C library last failed at is not this exception's cause
  eFatal("%s", exception.getMessage().c_str());
}

eString writablePathFor(const char* fixedPath) {
  const char* p = fixedPath;
  // "c:\save\a.txt" becomes "save/a.txt".
  if (p[0] && p[1] == ':') p += 2;
  while (*p == '\\' || *p == '/') ++p;
  eString relative = p;
  relative.replaceChar('\\', '/');
  return relative;
}
