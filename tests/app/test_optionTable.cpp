/*
 * Runs parseConfigFile on command lines and on option files written by the tests, and compares the
 * table of arguments that comes out. The helper parse builds a writable argv and copies the
 * result, and errorOf gives the text of the engine exception instead. The last test runs the same
 * call in child processes to check their exit codes. Paths and the log name set by options are
 * global and outlast the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TestFiles.h"
#include "core/io/Paths.h"
#include "engine/app/Startup.h"

namespace {
using Options = std::vector<std::string>;

// The option table that parseConfigFile makes of a command line.
Options parse(const Options& commandLine, const char* fileName = nullptr) {
  // The parser takes writable char pointers, so the texts are copied. They are complete before the
  // first pointer is taken, as a growing vector could move them.
  std::vector<std::string> texts = commandLine;
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  int argc = int(argv.size());
  char** table = argv.data();
  // Count and table are both replaced by the call, so the result is read through them and not
  // through argv.
  parseConfigFile(argc, table, fileName);
  return Options(table, table + argc);
}

std::string errorOf(const Options& commandLine) {
  return engineErrorOf([&] { parse(commandLine); });
}

// A configuration file holding n options of one character after the dash.
std::string optionLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "-o\n";
  return text;
}
}  // namespace

TEST(OptionTable, FileOptionsStandBeforeTheCommandLine) {
  TestFiles files;
  // The block comment spans a line end and hides -y and -z; the line comment hides -h=1.
  files.write("gantrell2.ini", "// window\r\n-x /* no -y here\r\n -z */\r\n\t-w=800 //-h=1\r\n");
  EXPECT_EQ(parse({"game", "-fs", "level"}), (Options{"game", "-x", "-w=800", "-fs", "level"}));
}

TEST(OptionTable, TheBuiltConfigurationFileGivesTheWindowSize) {
  TestFiles files;
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  // Repeated options aren't merged: both widths stay, the one of the command line last.
  EXPECT_EQ(parse({"game", "-w=1024"}), (Options{"game", "-w=800", "-h=600", "-w=1024"}));
}

TEST(OptionTable, NopcfSkipsTheFileAndArrivesAsFluffy) {
  TestFiles files;
  // No gantrell2.ini exists here, so reading it would raise an error.
  EXPECT_EQ(parse({"game", "-a", "-nopcf"}), (Options{"game", "-a", "-fluffy"}));
}

TEST(OptionTable, IncludesAndAtFilesReadAtTheirPlace) {
  TestFiles files;
  // An included file may lie in the remote directory, and its options take the place of the
  // #include line.
  files.write("gantrell2.ini", "-a\n#include   \"more.ini\"\n-c\n");
  files.writeRemote("more.ini", "-b1 -b2");
  files.write("cl.ini", "-cl @sub.ini -cl2");
  files.write("sub.ini", "-sub");
  EXPECT_EQ(parse({"game", "-d", "@cl.ini", "-e"}),
            (Options{"game", "-a", "-b1", "-b2", "-c", "-d", "-cl", "-sub", "-cl2", "-e"}));
  // A file name passed in replaces gantrell2.ini, so -a is missing here.
  EXPECT_EQ(parse({"game"}, "cl.ini"), (Options{"game", "-cl", "-sub", "-cl2"}));
}

TEST(OptionTable, PathAndLogOptionsAreConsumed) {
  TestFiles files;
  // Options from the file are consumed as well: the log name is used and only -keep stays.
  files.write("gantrell2.ini", "-l=run.log -keep");
  testing::internal::CaptureStdout();
  const Options table = parse({"game", "-cpd", "-rcp=far/away", "-x"});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(table, (Options{"game", "-keep", "-x"}));
  EXPECT_EQ(out, "use log 'run.log' \n local common path is: 'd:/game/' \n remote common path is: 'far/away' \n");
  EXPECT_STREQ(getGameDirectory().c_str(), "d:/game/");
  EXPECT_STREQ(getRemoteCommonPath().c_str(), "far/away/");
  EXPECT_STREQ(eLogf_GetFileName(), "run.log");

  // The game directory now is d:/game/, so -nopcf avoids a search for gantrell2.ini there. One
  // letter after -rcp stands for a drive, giving q:/game/, while -cpxy and a bare -rcp match no
  // form and change no path.
  parse({"game", "-nopcf", "-cp=abc", "-rcpq", "-cpxy", "-rcp"});
  EXPECT_STREQ(getGameDirectory().c_str(), "abc/");
  EXPECT_STREQ(getRemoteCommonPath().c_str(), "q:/game/");
  EXPECT_EQ(parse({"game", "-nopcf", "-cpxy", "-rcp"}), (Options{"game", "-fluffy", "-cpxy", "-rcp"}));
}

TEST(OptionTable, LimitsOfTheTableAndTheBuffer) {
  TestFiles files;
  // 62 file options, the program name and -last fill the 64 places exactly; one more argument
  // fails.
  files.write("gantrell2.ini", optionLines(MAX_PTRS - 2));
  EXPECT_EQ(parse({"game", "-last"}).size(), size_t(MAX_PTRS));
  EXPECT_EQ(errorOf({"game", "-last", "-one-too-many"}),
            "parseConfigFile: buffer overrun (\"ptrs\"). incease MAX_PTRS(64)");

  // 1023 bytes with their terminators fit; one more reaches OPTS_SIZE.
  const std::string long1 = "-" + std::string(OPTS_SIZE / 2 - 2, 'a');
  const std::string long2 = "-" + std::string(OPTS_SIZE / 2 - 3, 'b');
  files.write("gantrell2.ini", long1 + "\n" + long2);
  EXPECT_EQ(parse({"game"}).size(), 3u);
  files.write("gantrell2.ini", long1 + "\n" + long2 + "c");
  EXPECT_EQ(errorOf({"game"}), "parseConfigFile: buffer overrun (\"opts\"). incease OPTS_SIZE(1024)");
}

TEST(OptionTable, FileErrorsNameTheFileAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // An open comment is reported at the line where the file ends, 4 in the first case, and not
  // where it began. A bad #include quotes the rest of the file, line ends included. A file that
  // includes itself is stopped by the depth limit.
  const Case cases[] = {
      {"-a\n/* open\n\n", "gantrell2.ini(4): open comment '/*'."},
      {"-a /* open */ /*", "gantrell2.ini(1): open comment '/*'."},
      {"#include more.ini\n-b", "Bad #include \"xxx\" format: ('more.ini\n-b')."},
      {"#include \"more.ini", "Bad #include \"xxx\" format: ('\"more.ini')."},
      {"#include", "Bad #include \"xxx\" format: ('')."},
      {"#include \"absent.ini\"", "File not found: absent.ini"},
      {"#include \"gantrell2.ini\"",
       "parseConfigFile: option file 'gantrell2.ini' nested too deep. increase MAX_OPTION_FILE_DEPTH(16)"},
  };
  for (const Case& c : cases) {
    TestFiles files;
    files.write("gantrell2.ini", c.text);
    EXPECT_EQ(errorOf({"game"}), c.message) << c.text;
  }
  TestFiles files;
  EXPECT_EQ(errorOf({"game"}), "File not found: gantrell2.ini");
  // An empty file is an error of its own, distinct from an absent one.
  files.write("gantrell2.ini", "");
  EXPECT_EQ(errorOf({"game"}), "file 'gantrell2.ini' was null - not reading");
  files.write("loop.ini", "@loop.ini");
  EXPECT_EQ(errorOf({"game", "-nopcf", "@loop.ini"}),
            "parseConfigFile: option file 'loop.ini' nested too deep. increase MAX_OPTION_FILE_DEPTH(16)");
}

// What main does with an engine exception from the guarded block: report it and end with code 1.
static void runStartup(const Options& commandLine) {
  try {
    parse(commandLine);
  } catch (const eException& e) {
    // This call has to end the process with code 1; if it returned, the exit(0) below would fail
    // the test.
    reportStartupException(e);
  }
  exit(0);
}

TEST(OptionTableDeathTest, StartupErrorsEndTheRunWithExitCodeOne) {
  TestFiles files;
  EXPECT_EXIT(runStartup({"game"}), testing::ExitedWithCode(1), "File not found: gantrell2\\.ini");
  EXPECT_EXIT(runStartup({"game", "-nopcf"}), testing::ExitedWithCode(0), "");
  files.write("gantrell2.ini", "-a /*");
  EXPECT_EXIT(runStartup({"game"}), testing::ExitedWithCode(1), "gantrell2\\.ini\\(1\\): open comment '/\\*'\\.");
  files.write("gantrell2.ini", optionLines(MAX_PTRS));
  EXPECT_EXIT(runStartup({"game"}), testing::ExitedWithCode(1), "incease MAX_PTRS\\(64\\)");
}
