// The script check of the real program ("-ps="): no display, the compile line, the banner and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace fs = std::filesystem;

// The exit code stays at -1 when the program could not be started or did not end by a normal exit.
struct CheckRun {
  std::string output;
  int exitCode = -1;
};

// Runs the program with the options under a fresh writable root holding the files.
class ScriptCheck : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. A folder left behind
    // under the same id is removed first, so each test starts empty.
    m_home = fs::temp_directory_path() / ("compiler_tests." + std::to_string(getpid()));
    fs::remove_all(m_home);
    fs::create_directories(writableRoot() / "scripts");
  }
  void TearDown() override { fs::remove_all(m_home); }

  fs::path writableRoot() const { return m_home / "data" / "Pammaro"; }
  void writeScript(const std::string& relative, const std::string& text) const {
    std::ofstream(writableRoot() / relative, std::ios::binary) << text;
  }

  CheckRun run(const std::string& options) const {
    // The options are not quoted, so the shell splits them and one string can carry several.
    // Removing DISPLAY makes sure that no display is needed, the XDG variables move the data and
    // configuration folders below the test's own folder, and 2>&1 puts error output into the same
    // pipe.
    const std::string command = "env -u DISPLAY XDG_DATA_HOME='" + (m_home / "data").string() + "' XDG_CONFIG_HOME='" +
                                (m_home / "config").string() + "' '" PAMMARO_GAME_PROGRAM "' " + options + " 2>&1";
    CheckRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // The pipe is read to its end before this call, so a long output cannot block the program
    // while it is being waited for. The result is a wait status and has to be decoded; an end by a
    // signal gives -1.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

 private:
  fs::path m_home;
};

constexpr const char* OKAY_BANNER = "\n --------------------\n         OKAY        \n --------------------\n";

TEST_F(ScriptCheck, AGoodClassPrintsTheCompileLineAndTheBannerAndExitsWithZero) {
  writeScript("scripts/good.def", "actor Good {\n  enter {\n    println(\"hello\")\n  }\n}\n");
  const CheckRun r = run("-ps=./scripts/good.def");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("compiling ./scripts/good.def\n"));
  EXPECT_THAT(r.output, testing::HasSubstr(OKAY_BANNER));
}

TEST_F(ScriptCheck, TheCapitalSFormWritesTheStateDumpBesideTheScript) {
  writeScript("scripts/dumped.def", "actor Dumped {\n  default state idle {\n  }\n}\n");
  const CheckRun r = run("-pS=./scripts/dumped.def");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The dump takes the name of the script with the extension .log and lands in the writable root.
  std::ifstream log(writableRoot() / "scripts" / "dumped.log");
  const std::string text{std::istreambuf_iterator<char>(log), {}};
  EXPECT_THAT(text, testing::HasSubstr("actor Dumped"));
  EXPECT_THAT(text, testing::HasSubstr("idle"));
}

TEST_F(ScriptCheck, AClassWithErrorsPrintsTheDiagnosticAndExitsWithOne) {
  writeScript("scripts/bad.def", "actor Bad {\n}\n}\n");
  const CheckRun r = run("-ps=./scripts/bad.def");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("scripts\\bad.def(3,1):  junk at the end of file."));
  EXPECT_THAT(r.output, testing::HasSubstr("1 error(s) in parse\n"));
  EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("OKAY")));
}

TEST_F(ScriptCheck, AFatalFindingAfterTheStagesStillEndsWithOneUnlessLenient) {
  // The only state is neither default nor the target of a shift, so the class has no way into it.
  // The option -lps lets the same script pass with code 0 and the banner.
  writeScript("scripts/stuck.def", "actor Stuck {\n  state a {\n  }\n}\n");
  const CheckRun strict = run("-msdev -ps=./scripts/stuck.def");
  EXPECT_EQ(strict.exitCode, 1) << strict.output;
  EXPECT_THAT(strict.output, testing::HasSubstr("Possible deadlock in state 'Stuck'."));
  const CheckRun lenient = run("-lps -ps=./scripts/stuck.def");
  EXPECT_EQ(lenient.exitCode, 0) << lenient.output;
  EXPECT_THAT(lenient.output, testing::HasSubstr(OKAY_BANNER));
}

TEST_F(ScriptCheck, TheTokenDumpShowsTimeSuffixesAndANegativeFloatDefine) {
  // Times are turned into frames at 30 per second: 2s becomes 2 * 30 = 60 and 1m becomes 60 * 30 =
  // 1800. The define keeps its minus sign and is printed with six decimals.
  writeScript("scripts/tokens.def",
              "#define DROP -1.5\nactor Tokens {\n  float _t = 2s\n  float _d = DROP\n  int _m = 1m\n}\n");
  const CheckRun r = run("-pp -ps=./scripts/tokens.def");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("actor Tokens\n{\n    float _t=60 float _d=-1.500000 int _m=1800\n}\n"));
}

TEST_F(ScriptCheck, TheDemoPacerTakesItsConstantsFromTheGardensIncludedFile) {
  // No script is written here, so the class is found outside the fresh writable root. A PACER_
  // name left in the dump would mean that a constant of the included file was not replaced.
  const CheckRun r = run("-pp -ps=./scripts/demo/Pacer.def");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("setLocalPos(600.000000,-150.000000,_h)"));
  EXPECT_THAT(r.output, testing::HasSubstr("if(_h > 240.000000)shift sinking"));
  EXPECT_THAT(r.output, testing::HasSubstr("_h=_h+dt*3.000000"));
  EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("PACER_")));
  EXPECT_THAT(r.output, testing::HasSubstr(OKAY_BANNER));
}
}  // namespace
