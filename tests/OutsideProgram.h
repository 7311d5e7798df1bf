// Outside programs that tests run as readers of what the game writes; scripts/deps.sh installs each of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline bool outsideProgramPresent(const std::string& name) {
  return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

// Fails the test at once, naming the program, when it is not on PATH: an empty answer would hide why.
#define REQUIRE_OUTSIDE_PROGRAM(name)                                                                       \
  do {                                                                                                      \
    if (!outsideProgramPresent(name))                                                                       \
      GTEST_FAIL() << "this test runs the program '" << (name)                                             \
                   << "', which is not installed (scripts/deps.sh installs it)";                            \
  } while (0)
