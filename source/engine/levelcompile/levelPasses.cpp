/*
 * Turns warnings logged so far into a fatal error on request, and prints load times in aligned
 * columns.
 */
#include "engine/levelcompile/levelPasses.h"

#include <cstdio>

#include "core/platform/Log.h"

void notifyWarningReset(eNode*) {}

void notifyWarningFlush() {
  const int count = eLogf_WarningCount();
  if (count > 0) eFatal("Too many warnings, %i.", count);
}

void printTimeInfo(const char* name, int seconds) { printf("TIMEINFO: %30s: %4i s\n", name, seconds); }
