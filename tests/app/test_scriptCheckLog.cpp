/*
 * Checks that a script file that can't be found makes precompileScripts return 1, with the error
 * on standard output and in the log.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "core/TestFiles.h"
#include "engine/app/Application.h"
#include "engine/app/precompileScripts.h"

// The script check is handed its factory; the game's own is not linked here.
eApplication* createGameApplication() { return nullptr; }

TEST(ScriptCheck, ACompileExceptionReachesStandardOutputAndTheLog) {
  TestFiles files;
  std::ostringstream log;
  // std::clog now writes into a local stream, so its old buffer must be back before that stream is
  // destroyed.
  std::streambuf* oldLog = std::clog.rdbuf(log.rdbuf());
  std::string option = "-ps=missing.def", program = "game";
  char* argv[] = {program.data(), option.data()};
  testing::internal::CaptureStdout();
  const int code = precompileScripts(2, argv, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  std::clog.rdbuf(oldLog);

  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("compiling missing.def\n"), std::string::npos) << out;
  EXPECT_NE(out.find("File not found: missing.def\n"), std::string::npos) << out;
  EXPECT_EQ(log.str(), "File not found: missing.def\n");
}
